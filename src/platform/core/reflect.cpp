/*
 * Keeps the registry of component types and turns JSON into typed field values. Types register
 * under a name and optionally a C++ type id, and are then found by either. During a load, the
 * readers report errors by throwing through LoadContext::Fail(), which prefixes the place in the
 * file. References to objects and checks that depend on them are queued in the context and run
 * later by Resolve(), when the objects exist.
 */
#include "platform/core/reflect.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/core/json_read.h"
#include "platform/core/scene_loader.h"

namespace eng {
namespace {
std::map<std::string, TypeInfo, std::less<>>& Types() {
  // Local to the function, so it is built on first use and registrations made before main find it
  // ready. A map keeps its entries in place, so the TypeInfo pointers handed out stay valid as
  // more types are added.
  static std::map<std::string, TypeInfo, std::less<>> types;
  return types;
}
}  // namespace

void RegisterType(TypeInfo info) {
  // Inserts an empty entry first and moves `info` in only once the name proves new, so the message
  // below can still print both sources.
  auto [it, fresh] = Types().try_emplace(info.name);
  if (!fresh) {
    // Before main: nothing else is up to report it.
    std::fprintf(stderr, "component type '%s' is registered twice, in %s and in %s\n", info.name.c_str(),
                 it->second.source, info.source);
    std::_Exit(EXIT_FAILURE);
  }
  it->second = std::move(info);
}

namespace {
std::map<std::type_index, std::string>& TypeIds() {
  static std::map<std::type_index, std::string> ids;
  return ids;
}
}  // namespace

void RegisterTypeId(std::type_index id, std::string_view name) { TypeIds()[id] = std::string(name); }

// Goes from id to name to entry; null if either step finds nothing.
const TypeInfo* FindType(std::type_index id) {
  auto& ids = TypeIds();
  auto it = ids.find(id);
  return it == ids.end() ? nullptr : FindType(it->second);
}

const TypeInfo* FindType(std::string_view name) {
  auto& t = Types();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

// A null jsonArg means no argument, while the text "null" passes an argument holding JSON null.
// Returns false with `error` set when the component has no type or the text does not parse;
// otherwise the type's own invoke decides.
bool InvokeMethod(Component* c, std::string_view method, const std::string* jsonArg, std::string& error) {
  const TypeInfo* t = c ? c->type() : nullptr;
  if (!t || !t->invoke) {
    error = "the component has no registered type";
    return false;
  }
  json arg;
  if (jsonArg) {
    arg = json::parse(*jsonArg, nullptr, false);
    if (arg.is_discarded()) {
      error = "the argument is not JSON: " + *jsonArg;
      return false;
    }
  }
  return t->invoke(c, method, jsonArg ? &arg : nullptr, error);
}

std::vector<const TypeInfo*> AllTypes() {
  std::vector<const TypeInfo*> out;
  // The map is sorted, so the types come out in name order.
  for (auto& [k, v] : Types()) out.push_back(&v);
  return out;
}


// --- LoadContext ---

std::string LoadContext::Where() const {
  // Builds a path such as "a.json: object 'Door' (id 7): component 'Lock': field 'items[2].name'".
  // Parts that are not set are left out, and a negative id counts as not set.
  std::string w = file_;
  if (objectId_ >= 0 || !objectName_.empty()) {
    w += ": object '" + objectName_ + "'";
    if (objectId_ >= 0) w += " (id " + std::to_string(objectId_) + ")";
  }
  if (!component_.empty()) w += ": component '" + component_ + "'";
  if (!fields_.empty()) {
    w += ": field '";
    for (size_t i = 0; i < fields_.size(); ++i) {
      // An index such as "[2]" is joined directly to the field before it; other names get a dot.
      if (i && fields_[i][0] != '[') w += '.';
      w += fields_[i];
    }
    w += "'";
  }
  return w;
}

// Never returns. The readers below rely on that and go on as if their checks had passed.
void LoadContext::Fail(const std::string& message) const { throw std::runtime_error(Where() + ": " + message); }

// Parses "@id" or "@id/child/path" and queues it. For "@12/Arm/Hand" the slash is at index 3, so
// the id text is "12" and the path "Arm/Hand". `apply` returns false if the object lacks what the
// field needs.
void LoadContext::DeferRef(const json& v, std::function<bool(GameObject*)> apply, const char* wanted) {
  if (!v.is_string()) Fail("expected a reference \"@id\"");
  const std::string s = v.get<std::string>();
  if (s.size() < 2 || s[0] != '@') Fail("expected a reference \"@id\", got \"" + s + "\"");
  size_t slash = s.find('/');
  std::string idText = s.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  long long id = 0;
  try {
    size_t used = 0;
    id = std::stoll(idText, &used);
    // stoll stops at the first character it cannot use, so "12x" would pass as 12; comparing the
    // length rejects it.
    if (used != idText.size()) throw std::invalid_argument("id");
  } catch (const std::exception&) {
    Fail("bad reference \"" + s + "\"");
  }
  // Where() is stored as text now, because by the time of Resolve() the context has moved on to
  // other fields.
  deferred_.push_back({id, slash == std::string::npos ? "" : s.substr(slash + 1), std::move(apply), Where(), wanted, scope});
}

void LoadContext::DeferCheck(std::function<void()> check) { checks_.push_back({Where(), std::move(check)}); }

// Applies the references first and runs the checks afterwards, since a check may read a target
// that a reference has just filled in. The first failure throws and abandons the rest.
void LoadContext::Resolve() {
  // Moved to a local list, so a callback that defers another reference does not disturb this loop;
  // that reference waits for the next call.
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (auto& d : deferred) {
    GameObject* go = ScopeLookup(d.scope, d.id);
    if (!go) throw std::runtime_error(d.where + ": no object with id " + std::to_string(d.id));
    // With a path, the object found by id is only the starting point and the child becomes the
    // target.
    if (!d.path.empty()) {
      Transform* t = go->transform()->Find(d.path);
      if (!t) throw std::runtime_error(d.where + ": object " + std::to_string(d.id) + " has no child '" + d.path + "'");
      go = t->gameObject();
    }
    if (!d.apply(go))
      throw std::runtime_error(d.where + ": object '" + go->name + "' (id " + std::to_string(d.id) +
                               ") has no component of the field's type");
  }
  auto checks = std::move(checks_);
  checks_.clear();
  for (auto& [where, c] : checks) {
    try {
      c();
    } catch (const std::exception& e) {
      // Checks throw bare messages; the place recorded when the check was queued is added here.
      throw std::runtime_error(where + ": " + e.what());
    }
  }
}

// Returns null in two ways: with `error` untouched if the file cannot be read, and with `error`
// set if it is not a JSON object or `build` throws. The caller can thus tell a missing resource
// from a broken one.
std::shared_ptr<Resource> LoadJsonResource(
    const std::string& path, const char* suffix, std::string& error,
    const std::function<std::shared_ptr<Resource>(const json& doc, LoadContext& ctx)>& build) {
  const std::string file = Assets::Path("resources/" + path + suffix);
  std::string bytes;
  if (!ReadFileBytes(file, bytes)) return nullptr;
  json j = json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return nullptr;
  }
  LoadContext ctx(file);
  try {
    return build(j, ctx);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

// --- value readers ---

namespace detail {

const json* FindMember(const json& obj, std::string_view name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

// Fails on a key that is neither in `seen` nor reserved, so a misspelt field is reported and not
// silently ignored.
void CheckKeys(const json& obj, const std::vector<std::string_view>& seen,
               std::initializer_list<std::string_view> reserved, LoadContext& ctx) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string& k = it.key();
    bool ok = false;
    for (auto s : seen) ok = ok || s == k;
    for (auto s : reserved) ok = ok || s == k;
    if (!ok) ctx.Fail("unknown field '" + k + "'");
  }
}

bool ReadBool(const json& j, LoadContext& ctx) {
  if (j.is_boolean()) return j.get<bool>();
  // Besides true and false, accepts the numbers 0 and 1.
  return ReadInteger(j, ctx, 0, 1) != 0;
}

void ReadString(const json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a string");
  out = j.get<std::string>();
}

bool IsNull(const json& j) { return j.is_null(); }

size_t ListSize(const json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list");
  return j.size();
}

// The const operator[] does no range check, so `i` must be below ListSize().
const json& Element(const json& j, size_t i) { return j[i]; }

void ReadRecord(const json& j, LoadContext& ctx, void* record, void (*visit)(void* record, JsonReader& r)) {
  if (!j.is_object()) ctx.Fail("expected an object");
  JsonReader r(j, ctx);
  visit(record, r);
  // Has to follow visit(), which is what reads the fields. If visit() throws, this is skipped.
  r.Finish();
}

float ReadFloat(const json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  double d = j.get<double>();
  if (!std::isfinite(d)) ctx.Fail("expected a finite number");
  return float(d);
}

long long ReadInteger(const json& j, LoadContext& ctx, long long lo, long long hi) {
  long long v = 0;
  // Tested before is_number_integer(), which is true for unsigned values as well.
  if (j.is_number_unsigned()) {
    // Above the signed range it would wrap to a negative value that passes.
    const unsigned long long u = j.get<unsigned long long>();
    if (u > (unsigned long long)std::numeric_limits<long long>::max())
      ctx.Fail("value " + std::to_string(u) + " is out of range");
    v = (long long)u;
  } else if (j.is_number_integer()) {
    v = j.get<long long>();
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    // NaN fails here because it equals nothing. An infinity equals its own floor and is caught by
    // the range test that follows.
    if (d != std::floor(d)) ctx.Fail("expected a whole number");
    // Converting a double beyond the range is undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) ctx.Fail("value " + j.dump() + " is out of range");
    v = (long long)d;
  } else if (j.is_boolean()) {
    v = j.get<bool>() ? 1 : 0;
  } else {
    ctx.Fail("expected a whole number");
  }
  if (v < lo || v > hi) ctx.Fail("value " + std::to_string(v) + " is out of range");
  return v;
}

// A list must have exactly n numbers. An object may name just some components, and those it leaves
// out keep the caller's values: with n = 3, {"y": 2} changes only out[1], while "w" is an error.
// There are four names, so n must not exceed 4.
void ReadFloats(const json& j, float* out, int n, LoadContext& ctx) {
  static const char* kNames[] = {"x", "y", "z", "w"};
  if (j.is_array()) {
    if (int(j.size()) != n) ctx.Fail("expected " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) out[i] = ReadFloat(j[size_t(i)], ctx);
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      int i = 0;
      while (i < n && it.key() != kNames[i]) ++i;
      if (i == n) ctx.Fail("unknown component '" + it.key() + "'");
      out[i] = ReadFloat(*it, ctx);
    }
  } else {
    ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
  }
}

void ReadQuaternion(const json& j, Quaternion& q, LoadContext& ctx) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected Euler angles [x,y,z] or a quaternion [x,y,z,w]");
  float v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < j.size(); ++i) v[i] = ReadFloat(j[i], ctx);
  if (j.size() == 3) {
    // Three numbers are Euler angles, four a quaternion.
    q = Quat::Euler(v[0], v[1], v[2]);
  } else {
    // The file has w last, but the constructor takes it first.
    q = Quaternion(v[3], v[0], v[1], v[2]);
    float len = glm::length(q);
    // Dividing by a length near zero would give useless values. Other lengths are normalised:
    // [0,0,0,2] has length 2 and becomes [0,0,0,1].
    if (len < 1e-6f) ctx.Fail("a zero quaternion");
    q = q / len;
  }
}

void ReadColor(const json& j, Color& c, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The leading '#' is optional.
    if (s.size() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    // stoul alone would also take a sign, a 0x prefix and leading blanks.
    if (s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      ctx.Fail("bad colour \"" + j.get<std::string>() + "\"");
    unsigned long v = 0;
    try {
      size_t used = 0;
      v = std::stoul(s, &used, 16);
      if (used != s.size()) throw std::invalid_argument("hex");
    } catch (const std::exception&) {
      ctx.Fail("bad colour \"" + j.get<std::string>() + "\"");
    }
    // Six digits mean an opaque colour: FF8000 becomes FF8000FF, which gives red 1, green 128/255,
    // blue 0 and alpha 1.
    if (s.size() == 6) v = (v << 8) | 0xFF;
    c = Color(float((v >> 24) & 0xFF) / 255.f, float((v >> 16) & 0xFF) / 255.f, float((v >> 8) & 0xFF) / 255.f,
              float(v & 0xFF) / 255.f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected a colour [r,g,b] or [r,g,b,a]");
  // With three numbers alpha stays 1. Values are taken as they are, without limiting them to 0..1.
  float v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < j.size(); ++i) v[i] = ReadFloat(j[i], ctx);
  c = Color(v[0], v[1], v[2], v[3]);
}

// [[t, v], [t, v, in, out], {"time", "value", "in", "out"}] or {"keys": [...]}.
// Keys without tangents get the automatic ones.
void ReadCurve(const json& j, AnimationCurve& c, LoadContext& ctx) {
  // Binds to the inner list or to the value itself, so both forms share the loop below without
  // copying.
  const json& keys = j.is_object() && j.contains("keys") ? j["keys"] : j;
  if (!keys.is_array()) ctx.Fail("expected a curve: a list of keys [time, value(, in, out)]");
  std::vector<Keyframe> ks;
  for (const json& k : keys) {
    if (k.is_array()) {
      if (k.size() != 2 && k.size() != 4) ctx.Fail("a curve key is [time, value] or [time, value, in, out]");
      if (k.size() == 2)
        ks.emplace_back(ReadFloat(k[0], ctx), ReadFloat(k[1], ctx));
      else
        ks.emplace_back(ReadFloat(k[0], ctx), ReadFloat(k[1], ctx), ReadFloat(k[2], ctx), ReadFloat(k[3], ctx));
    } else if (k.is_object() && k.contains("time") && k.contains("value")) {
      if (k.contains("in") || k.contains("out")) {
        float in = k.contains("in") ? ReadFloat(k["in"], ctx) : 0.f;
        // A lone "in" is used for both sides, while a lone "out" leaves the incoming tangent at 0.
        float out = k.contains("out") ? ReadFloat(k["out"], ctx) : in;
        ks.emplace_back(ReadFloat(k["time"], ctx), ReadFloat(k["value"], ctx), in, out);
      } else {
        ks.emplace_back(ReadFloat(k["time"], ctx), ReadFloat(k["value"], ctx));
      }
    } else {
      ctx.Fail("a curve key is [time, value] or {time, value, in, out}");
    }
  }
  // Assigned only after all keys were read, so a failure leaves the old curve in place.
  c = AnimationCurve(std::move(ks));
}

// A list of names is combined into bits; with the built-in names ["Default", "UI"] gives 1 | 32 =
// 33. Unlike LayerMask::GetMask(), an unknown name is an error.
void ReadLayerMask(const json& j, LayerMask& m, LoadContext& ctx) {
  if (j.is_array()) {
    int32_t v = 0;
    for (auto& e : j) {
      if (!e.is_string()) ctx.Fail("expected layer names");
      int l = LayerMask::NameToLayer(e.get<std::string>());
      if (l < 0) ctx.Fail("unknown layer '" + e.get<std::string>() + "'");
      v |= int32_t(1u << l);
    }
    m.value = v;
  } else {
    // The range covers signed and unsigned spellings of 32 bits, so -1 and 4294967295 both select
    // all layers.
    m.value = int32_t(ReadInteger(j, ctx, std::numeric_limits<int32_t>::min(), 0xFFFFFFFFll));
  }
}

// The result is the position in `names`, so that list must follow the enumerators' order, counting
// from 0. A number is accepted if it is a valid position.
int ReadEnum(const json& j, std::span<const char* const> names, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    for (size_t i = 0; i < names.size(); ++i)
      if (s == names[i]) return int(i);
    std::string all;
    for (auto n : names) all += std::string(all.empty() ? "" : ", ") + n;
    ctx.Fail("unknown value \"" + s + "\" (one of " + all + ")");
  }
  return int(ReadInteger(j, ctx, 0, (long long)names.size() - 1));
}

void ReadBindings(const json& j, std::vector<EventBinding>& out, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of bindings");
  out.clear();
  // The callbacks below keep pointers to the elements. Reserving the full size stops push_back
  // from moving them; for the same reason `out` must stay alive and must not be resized until
  // ctx.Resolve() has run.
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const json& b = j[i];
    // Pushed before anything is deferred, so the recorded place includes the index of the binding.
    ctx.PushField("[" + std::to_string(i) + "]");
    if (!b.is_object()) ctx.Fail("expected a binding {target, component, method, arg}");
    for (auto it = b.begin(); it != b.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg")
        ctx.Fail("unknown binding key '" + it.key() + "'");
    if (!b.contains("target") || !b.contains("method") || !b.contains("component"))
      ctx.Fail("a binding needs target, component and method");
    EventBinding eb;
    ReadValue(b["component"], eb.component, ctx);
    ReadValue(b["method"], eb.method, ctx);
    // Kept as JSON text, the form InvokeMethod() takes. An explicit null is stored as "null" and
    // differs from a missing arg, which leaves the pointer unset.
    if (b.contains("arg")) eb.arg = std::make_shared<const std::string>(b["arg"].dump());
    out.push_back(std::move(eb));
    EventBinding* slot = &out.back();
    ctx.DeferRef(b["target"], [slot](GameObject* go) { slot->target = go; return true; }, "binding target");
    std::string comp = out.back().component, method = out.back().method;
    bool hasArg = b.contains("arg");
    // Deferred because the target is filled in only by Resolve() and its components may not be
    // there yet. Checks that the type exists, that it has the method, and that the target carries
    // such a component.
    ctx.DeferCheck([comp, method, hasArg, slot]() {
      const TypeInfo* t = FindType(comp);
      if (!t) throw std::runtime_error("unknown component type '" + comp + "'");
      // A negative arity stands for an unknown method; a type without a methodArity function is
      // treated the same way.
      int arity = t->methodArity ? t->methodArity(method) : -1;
      if (arity < 0) throw std::runtime_error("'" + comp + "' has no method '" + method + "'");
      if (GameObject* go = slot->target.get(); go && !go->GetComponentByTypeName(comp))
        throw std::runtime_error("target '" + go->name + "' has no '" + comp + "'");
      (void)hasArg;
    });
    ctx.PopField();
  }
}

std::shared_ptr<Resource> ReadResource(const json& j, std::type_index type, LoadContext& ctx) {
  // An explicit null is a valid empty reference, whereas a path that yields no resource of this
  // type fails the load.
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail("expected a resource path");
  auto r = Resources::LoadTyped(type, j.get<std::string>());
  if (!r) ctx.Fail("no resource '" + j.get<std::string>() + "' of the field's type");
  return r;
}

}  // namespace detail
}  // namespace eng
