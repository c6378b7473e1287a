/*
 * Converts preferences to and from the typed JSON dump. PrefsToJson turns each entry into a type
 * and value pair, with special spellings for floats that JSON cannot hold. PrefsMergeJson goes the
 * other way in two passes: it parses and checks every entry into a list, then writes that list to
 * the store through the typed setters. The split is what keeps a bad file from being half applied.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/store/pref_store.h"

namespace eng {

using nlohmann::json;

namespace {
// JSON has no literal for NaN or the infinities, so they become strings; PrefsMergeJson accepts
// exactly these three spellings.
json FloatToJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as the same float, so 0.1f dumps as 0.1.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  // Going through text matters: 0.1f widened straight to double would dump as 0.10000000149011612,
  // while parsing "0.1" gives the double 0.1.
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;  // a JSON float even when whole, and -0 keeps its sign
}

// Quotes and escapes a key for messages. The replace handler keeps invalid UTF-8 from throwing
// while an error is being reported.
std::string Quote(const std::string& key) { return json(key).dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

std::string PrefsToJson(const IPrefStore& store, int indent) { return PrefsToJson(store.Entries(), indent); }

std::string PrefsToJson(const std::vector<PrefEntry>& entries, int indent) {
  json out = json::object();
  for (const PrefEntry& e : entries) {
    json v;
    switch (e.type()) {
      case PrefType::Int: v = std::get<int32_t>(e.value); break;
      case PrefType::Float: v = FloatToJson(std::get<float>(e.value)); break;
      case PrefType::String: v = std::get<std::string>(e.value); break;
    }
    // Entries sharing a key would overwrite each other here; the last one stays.
    out[e.key] = {{"type", PrefTypeName(e.type())}, {"value", std::move(v)}};
  }
  // Bytes that are not UTF-8 (only a damaged file holds them) dump as U+FFFD
  // rather than failing the whole dump.
  return out.dump(indent, ' ', false, json::error_handler_t::replace);
}

bool PrefsMergeJson(IPrefStore& store, std::string_view text, std::string* error) {
  // Returns false so that callers can write return fail(...); a null error just drops the message.
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers beyond a double (1e400) alike.
    return fail(std::string("store file is not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) return fail("store file must be one JSON object of key -> {\"type\", \"value\"}");

  // Holds the checked values until the whole document has passed. Nothing before the final loop
  // touches the store.
  std::vector<std::pair<std::string, PrefValue>> parsed;
  parsed.reserve(doc.size());
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const json& entry = it.value();
    auto bad = [&](const std::string& why) { return fail("key " + Quote(key) + ": " + why); };
    if (!entry.is_object()) return bad("entry must be an object {\"type\": ..., \"value\": ...}");
    // Extra members are refused, so a misspelt name is reported instead of silently ignored.
    for (auto m = entry.begin(); m != entry.end(); ++m)
      if (m.key() != "type" && m.key() != "value") return bad("unexpected member " + Quote(m.key()));
    auto t = entry.find("type");
    auto v = entry.find("value");
    if (t == entry.end() || !t->is_string()) return bad("missing \"type\" (\"int\", \"float\" or \"string\")");
    if (v == entry.end()) return bad("missing \"value\"");
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "int") {
      // Goes by how the number is written: 5 passes, while 5.0 and 5e0 parse as floats and are
      // refused.
      if (!v->is_number_integer()) return bad("int value must be a whole number");
      // The parser stores non-negative integers as unsigned and negative ones as signed, so each
      // is compared in its own type. 2147483648 fails the first test and -2147483648 passes the
      // second. Reading a huge unsigned value as int64_t before this check could wrap it into
      // range.
      bool fits = v->is_number_unsigned()
                      ? v->get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                      : v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                            v->get<int64_t>() <= std::numeric_limits<int32_t>::max();
      if (!fits) return bad("int value " + v->dump() + " is outside the 32-bit range");
      parsed.emplace_back(key, int32_t(v->get<int64_t>()));
    } else if (type == "float") {
      if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (s == "NaN")
          parsed.emplace_back(key, std::numeric_limits<float>::quiet_NaN());
        else if (s == "Infinity")
          parsed.emplace_back(key, std::numeric_limits<float>::infinity());
        else if (s == "-Infinity")
          parsed.emplace_back(key, -std::numeric_limits<float>::infinity());
        else
          return bad("float value must be a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
      } else if (v->is_number()) {
        // Integers are welcome here too, so a hand-written 3 becomes 3.0f.
        double d = v->get<double>();
        // From half an ulp above the largest float on, the value would round to infinity.
        if (std::fabs(d) >= 3.4028235677973366e38)
          return bad("float value " + v->dump() + " is outside the 32-bit float range");
        // Rounds to the nearest float: 3.4028235e38 is under the limit and becomes the largest
        // float, and 1e-50 becomes 0.
        parsed.emplace_back(key, float(d));
      } else {
        return bad("float value must be a number");
      }
    } else if (type == "string") {
      if (!v->is_string()) return bad("string value must be a JSON string");
      parsed.emplace_back(key, v->get<std::string>());
    } else {
      return bad("unknown type " + Quote(type) + " (expected \"int\", \"float\" or \"string\")");
    }
  }
  // Each setter replaces an existing value even of another type, so a merge can change a key's
  // type.
  for (auto& [key, value] : parsed) {
    switch (PrefType(value.index())) {
      case PrefType::Int: store.SetInt(key, std::get<int32_t>(value)); break;
      case PrefType::Float: store.SetFloat(key, std::get<float>(value)); break;
      case PrefType::String: store.SetString(key, std::get<std::string>(value)); break;
    }
  }
  // Clears any message left from an earlier call, so an empty error goes with success.
  if (error) error->clear();
  return true;
}

}  // namespace eng
