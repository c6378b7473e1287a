/*
 * Turns a save record into marked JSON text and back. Saving goes from GameSaveStruct through
 * ToDto to the DTO, whose members JsonWriter puts into an ordered object; loading runs the same
 * path backwards through JsonReader and FromDto. The member lists come from the detail::ForEach
 * helpers, and the overload for a member's type decides its JSON form. JsonReader reports a wrong
 * type by throwing BadJson, which TryDeserializeJson turns into false.
 */
#include "persistence/ios_cloud_save_serializer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "persistence/persistence_log.h"
#include "persistence/save_members.h"

namespace offroad {
namespace {

using Dto = IosCloudSaveSerializer::GameSaveStructIosDto;
using Pair = IosCloudSaveSerializer::IntIntPairDto;
using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

// The shortest decimal that reads back as the same float, so 0.1f is written
// as 0.1 and not as the double nearest to it.
double ShortestDouble(float f) {
  if (!std::isfinite(f)) return f;  // the writer turns these into null
  // The shortest form of a float is far below 32 characters, so there is room for the terminator
  // that strtod needs.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

// ---------------------------------------------------------------- writing

ordered_json CarJson(const Car& car) {
  // An ordered object keeps the members in the order they are visited.
  ordered_json j = ordered_json::object();
  detail::ForEachCarMember(car, [&](const char* n, const auto& m) {
    if constexpr (std::is_same_v<std::decay_t<decltype(m)>, float>)
      j[n] = ShortestDouble(m);
    else
      j[n] = m;
  });
  return j;
}

// Called with a name and a value for each member; the overload picks the form. An unset optional
// is written as null, so the name is present even without a value.
struct JsonWriter {
  ordered_json& j;
  void operator()(const char* n, int32_t v) { j[n] = v; }
  void operator()(const char* n, float v) { j[n] = ShortestDouble(v); }
  void operator()(const char* n, const std::optional<std::string>& v) {
    j[n] = v ? ordered_json(*v) : ordered_json(nullptr);
  }
  void operator()(const char* n, const std::optional<CarArray>& cars) {
    if (!cars) {
      j[n] = nullptr;
      return;
    }
    ordered_json a = ordered_json::array();
    // An empty car slot is written as null rather than dropped, so the cars after it keep their
    // positions.
    for (const auto& c : *cars) a.push_back(c ? CarJson(*c) : ordered_json(nullptr));
    j[n] = std::move(a);
  }
  void operator()(const char* n, const std::vector<Pair>& pairs) {
    ordered_json a = ordered_json::array();
    // The braces make an object: key 7 with value 2 becomes {"key":7,"value":2}.
    for (const auto& p : pairs) a.push_back(ordered_json{{"key", p.key}, {"value", p.value}});
    j[n] = std::move(a);
  }
  void operator()(const char* n, const std::optional<std::vector<int32_t>>& v) {
    j[n] = v ? ordered_json(*v) : ordered_json(nullptr);
  }
};

// ---------------------------------------------------------------- reading

struct BadJson {};

int32_t ReadInt(const json& v) {
  // The library counts unsigned numbers as integers too, so they are excluded here and get their
  // own range check. A number with a fraction part, such as 3.0, matches neither branch and is
  // refused.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    auto i = v.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(i);
  } else if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
  }
  throw BadJson{};  // no wrapping, no truncation
}

// Non-finite values (null is how they were written) become 0, as in the
// binary codec: they would otherwise reach the physics world.
float ReadFloat(const json& v, const char* name) {
  if (!v.is_null() && !v.is_number()) throw BadJson{};
  // Null becomes NaN so that it takes the same replacement path as an out-of-range number.
  double d = v.is_null() ? std::numeric_limits<double>::quiet_NaN() : v.get<double>();
  // The shortest text of the largest float reads back a little above it as a
  // double; anything under half a float step past the largest float still
  // rounds to it, so only values beyond that are out of range.
  static const double kFloatLimit =
      double(std::numeric_limits<float>::max()) + std::ldexp(1.0, std::numeric_limits<float>::max_exponent - 25);
  // The limit is the largest float plus 2^103, half the step at that size. Equality is refused as
  // well, because the exact midpoint rounds to infinity.
  if (!std::isfinite(d) || std::fabs(d) >= kFloatLimit) {
    PersistenceLog(std::string("Save record: ") + name + " is not a finite number, replaced by 0");
    return 0;
  }
  return static_cast<float>(d);
}

// Fills members from one JSON object. A missing name leaves the member's default, so text lacking
// a member still loads. Null is accepted for floats, optionals and pair lists, but not for a plain
// integer.
struct JsonReader {
  const json& j;
  const json* Find(const char* n) const {
    auto it = j.find(n);
    return it == j.end() ? nullptr : &*it;
  }
  void operator()(const char* n, int32_t& m) {
    if (const json* v = Find(n)) m = ReadInt(*v);
  }
  void operator()(const char* n, float& m) {
    if (const json* v = Find(n)) m = ReadFloat(*v, n);
  }
  void operator()(const char* n, std::optional<std::string>& m) {
    const json* v = Find(n);
    if (!v || v->is_null()) return;
    if (!v->is_string()) throw BadJson{};
    m = v->get<std::string>();
  }
  void operator()(const char* n, std::optional<CarArray>& m) {
    const json* v = Find(n);
    if (!v || v->is_null()) return;
    if (!v->is_array()) throw BadJson{};
    CarArray cars;
    for (const json& e : *v) {
      if (e.is_null()) {
        // Keeps the empty slot, so car indices match those that were written.
        cars.emplace_back();
        continue;
      }
      if (!e.is_object()) throw BadJson{};
      Car car;
      // The same reader works on the element, which makes a bad member inside a car fail the whole
      // load.
      JsonReader inner{e};
      detail::ForEachCarMember(car, inner);
      cars.push_back(car);
    }
    m = std::move(cars);
  }
  void operator()(const char* n, std::vector<Pair>& m) {
    const json* v = Find(n);
    if (!v || v->is_null()) return;
    if (!v->is_array()) throw BadJson{};
    for (const json& e : *v) {
      // Null pairs are skipped. In an object, a missing key or value stays 0.
      if (e.is_null()) continue;
      if (!e.is_object()) throw BadJson{};
      Pair p;
      JsonReader inner{e};
      inner("key", p.key);
      inner("value", p.value);
      m.push_back(p);
    }
  }
  void operator()(const char* n, std::optional<std::vector<int32_t>>& m) {
    const json* v = Find(n);
    if (!v || v->is_null()) return;
    if (!v->is_array()) throw BadJson{};
    std::vector<int32_t> out;
    out.reserve(v->size());
    // A null or non-integer element throws: unlike in a car list, it is not taken as an empty
    // slot.
    for (const json& e : *v) out.push_back(ReadInt(e));
    m = std::move(out);
  }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::vector<Pair> IosCloudSaveSerializer::FromDictionary(const IntDictionary& dictionary) {
  std::vector<Pair> pairs;
  pairs.reserve(dictionary.size());
  for (const auto& [k, v] : dictionary) pairs.push_back({k, v});
  return pairs;
}

IntDictionary IosCloudSaveSerializer::ToDictionary(const std::vector<Pair>& pairs) {
  IntDictionary d;
  for (const auto& p : pairs) d.Set(p.key, p.value);
  return d;
}

Dto IosCloudSaveSerializer::ToDto(const GameSaveStruct& data) {
  Dto dto;
  dto.formatMarker = FormatMarker;
  // Visits the same member of both structs; only the dictionaries need converting, the rest are
  // assigned directly.
  detail::ForEachSaveMemberPair(dto, data, [](const char*, auto& to, const auto& from) {
    if constexpr (std::is_same_v<std::decay_t<decltype(from)>, IntDictionary>)
      to = FromDictionary(from);
    else
      to = from;
  });
  return dto;
}

// Does not look at formatMarker; TryDeserializeJson has checked it before calling.
GameSaveStruct IosCloudSaveSerializer::FromDto(const Dto& dto) {
  GameSaveStruct data;
  detail::ForEachSaveMemberPair(data, dto, [](const char*, auto& to, const auto& from) {
    if constexpr (std::is_same_v<std::decay_t<decltype(to)>, IntDictionary>)
      to = ToDictionary(from);
    else
      to = from;
  });
  // A record without cars comes back with an empty list, so a null list does not survive a round
  // trip as null.
  if (!data.cars) data.cars.emplace();
  return data;
}

std::string IosCloudSaveSerializer::SerializeToJson(const GameSaveStruct& data) {
  Dto dto = ToDto(data);
  ordered_json j = ordered_json::object();
  j["formatMarker"] = dto.formatMarker;
  JsonWriter w{j};
  detail::ForEachSaveMember(std::as_const(dto), w);
  // Names come from players; a broken byte sequence must not stop the save.
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

bool IosCloudSaveSerializer::TryDeserializeJson(std::string_view text, std::optional<GameSaveStruct>& data) {
  // Cleared first, so a false return leaves no old record behind.
  data.reset();
  std::size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  // Empty text and text that does not open an object are turned away before the parser runs.
  if (start == text.size() || text[start] != '{') return false;
  // With exceptions off, malformed text yields a discarded value, which the next line tests.
  json j = json::parse(text.substr(start), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return false;
  auto marker = j.find("formatMarker");
  if (marker == j.end() || !marker->is_string() || marker->get_ref<const std::string&>() != FormatMarker)
    return false;
  Dto dto;
  dto.formatMarker = FormatMarker;
  try {
    JsonReader r{j};
    detail::ForEachSaveMember(dto, r);
  } catch (const BadJson&) {
    // The half-filled DTO is dropped here; data is still empty.
    return false;
  }
  data = FromDto(dto);
  return true;
}

}  // namespace offroad
