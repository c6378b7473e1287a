#pragma once
// Reading and calling what a type lists in its Visit template; included by
// the .cpp that registers a type. It sees the JSON library only through its
// forward declarations: every touch of a JSON value is a plain function in
// reflect.cpp, so a component's source does not compile the JSON library.
// Code that builds or walks JSON itself includes platform/core/json_read.h.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/gameobject.h"
#include "platform/core/layers.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/math/curve.h"
#include "platform/math/mathf.h"

namespace eng {

using json = nlohmann::json;

// Where a load stands, for messages that name the file, the object and the
// field; and the references waiting for every object of the file to exist.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}
  struct Scope;

  [[noreturn]] void Fail(const std::string& message) const;
  std::string Where() const;

  void SetObject(std::string name, long long id) {
    objectName_ = std::move(name);
    objectId_ = id;
  }
  void SetComponent(std::string type) { component_ = std::move(type); }
  void PushField(std::string_view f) { fields_.emplace_back(f); }
  void PopField() { fields_.pop_back(); }

  // "@7" or "@7/Child/Path": resolved once the file's objects exist.
  void DeferRef(const json& v, std::function<bool(GameObject*)> apply, const char* wanted);
  void DeferCheck(std::function<void()> check);
  void Resolve();  // runs the deferred work; fails on the first bad reference

  Scope* scope = nullptr;  // id -> object of the file being read
  const std::string& file() const { return file_; }

 private:
  struct Deferred {
    long long id;
    std::string path;
    std::function<bool(GameObject*)> apply;
    std::string where;
    const char* wanted;
    Scope* scope;
  };
  std::string file_;
  std::string objectName_;
  long long objectId_ = -1;
  std::string component_;
  std::vector<std::string> fields_;
  std::vector<Deferred> deferred_;
  std::vector<std::pair<std::string, std::function<void()>>> checks_;
};

// Reads assets/resources/<path><suffix> as a JSON object and hands it to
// `build`, which reads it through the context (and may Fail). Null when the
// file is absent; null with `error` naming the file and field when it is bad.
std::shared_ptr<Resource> LoadJsonResource(
    const std::string& path, const char* suffix, std::string& error,
    const std::function<std::shared_ptr<Resource>(const json& doc, LoadContext& ctx)>& build);

class JsonReader;

namespace detail {
// The member `name` of an object, or null.
const json* FindMember(const json& obj, std::string_view name);
// Fails on a key of `obj` that is neither in `seen` nor in `reserved`.
void CheckKeys(const json& obj, const std::vector<std::string_view>& seen,
               std::initializer_list<std::string_view> reserved, LoadContext& ctx);
}  // namespace detail

template <class T>
concept VisitableRecord = std::is_class_v<T> && requires(T& t, JsonReader& r) { t.Visit(r); };

template <class T>
void ReadValue(const json& j, T& out, LoadContext& ctx);

// The visitor that reads fields from a JSON object.
class JsonReader {
 public:
  JsonReader(const json& obj, LoadContext& ctx) : obj_(obj), ctx_(ctx) {}
  template <class T>
  void field(std::string_view name, T& value) {
    const json* v = detail::FindMember(obj_, name);
    if (!v) return;
    seen_.push_back(name);
    ctx_.PushField(name);
    ReadValue(*v, value, ctx_);
    ctx_.PopField();
  }
  template <class F>
  void method(std::string_view, F) {}
  // Fails on a key that no field took.
  void Finish(std::initializer_list<std::string_view> reserved = {}) { detail::CheckKeys(obj_, seen_, reserved, ctx_); }

 private:
  const json& obj_;
  LoadContext& ctx_;
  std::vector<std::string_view> seen_;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using type = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using type = T;
};
template <class T>
struct IsEventList : std::false_type {};
template <class... A>
struct IsEventList<EventList<A...>> : std::true_type {};

bool ReadBool(const json& j, LoadContext& ctx);  // true/false or 0/1
void ReadString(const json& j, std::string& out, LoadContext& ctx);
bool IsNull(const json& j);
// The length of a list (fails on anything else); its entries.
size_t ListSize(const json& j, LoadContext& ctx);
const json& Element(const json& j, size_t i);
// Fails unless `j` is an object, then reads it through `visit`.
void ReadRecord(const json& j, LoadContext& ctx, void* record, void (*visit)(void* record, JsonReader& r));
float ReadFloat(const json& j, LoadContext& ctx);
long long ReadInteger(const json& j, LoadContext& ctx, long long lo, long long hi);
void ReadFloats(const json& j, float* out, int n, LoadContext& ctx);
void ReadQuaternion(const json& j, Quaternion& q, LoadContext& ctx);
void ReadColor(const json& j, Color& c, LoadContext& ctx);
void ReadCurve(const json& j, AnimationCurve& c, LoadContext& ctx);
void ReadLayerMask(const json& j, LayerMask& m, LoadContext& ctx);
int ReadEnum(const json& j, std::span<const char* const> names, LoadContext& ctx);
void ReadBindings(const json& j, std::vector<EventBinding>& out, LoadContext& ctx);
std::shared_ptr<Resource> ReadResource(const json& j, std::type_index type, LoadContext& ctx);

template <class T>
bool ApplyRef(GameObject* go, Ref<T>& slot) {
  if constexpr (std::is_same_v<T, GameObject>) {
    slot = go;
    return true;
  } else if constexpr (std::is_same_v<T, Transform>) {
    slot = go->transform();
    return true;
  } else {
    T* c = go->GetComponent<T>();
    slot = c;
    return c != nullptr;
  }
}
}  // namespace detail

template <class T>
void ReadValue(const json& j, T& out, LoadContext& ctx) {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool>) {
    out = ReadBool(j, ctx);
  } else if constexpr (std::is_integral_v<T>) {
    out = T(ReadInteger(j, ctx, (long long)std::numeric_limits<T>::min(),
                        std::is_unsigned_v<T> && sizeof(T) >= 8 ? std::numeric_limits<long long>::max()
                                                                : (long long)std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    out = T(ReadFloat(j, ctx));
  } else if constexpr (std::is_same_v<T, std::string>) {
    ReadString(j, out, ctx);
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (NamedEnum<T>) {
      out = T(ReadEnum(j, EnumNames<T>::names(), ctx));
    } else {
      out = T(ReadInteger(j, ctx, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
  } else if constexpr (std::is_same_v<T, Vector2>) {
    ReadFloats(j, &out.x, 2, ctx);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    ReadFloats(j, &out.x, 3, ctx);
  } else if constexpr (std::is_same_v<T, Vector4>) {
    ReadFloats(j, &out.x, 4, ctx);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    ReadQuaternion(j, out, ctx);
  } else if constexpr (std::is_same_v<T, Color>) {
    ReadColor(j, out, ctx);
  } else if constexpr (std::is_same_v<T, AnimationCurve>) {
    ReadCurve(j, out, ctx);
  } else if constexpr (std::is_same_v<T, LayerMask>) {
    ReadLayerMask(j, out, ctx);
  } else if constexpr (IsRef<T>::value) {
    using U = typename IsRef<T>::type;
    out.reset();
    if (IsNull(j)) return;
    T* slot = &out;
    ctx.DeferRef(j, [slot](GameObject* go) { return ApplyRef<U>(go, *slot); }, "reference");
  } else if constexpr (IsShared<T>::value) {
    using U = typename IsShared<T>::type;
    static_assert(std::is_base_of_v<Resource, U>, "shared_ptr fields hold resources");
    out = std::static_pointer_cast<U>(ReadResource(j, typeid(U), ctx));
  } else if constexpr (IsEventList<T>::value) {
    ReadBindings(j, out.bindings, ctx);
  } else if constexpr (IsVector<T>::value) {
    const size_t n = ListSize(j, ctx);
    out.clear();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
      ctx.PushField("[" + std::to_string(i) + "]");
      ReadValue(Element(j, i), out[i], ctx);
      ctx.PopField();
    }
  } else if constexpr (IsStdArray<T>::value) {
    const size_t n = ListSize(j, ctx);
    if (n != out.size()) ctx.Fail("expected a list of " + std::to_string(out.size()) + " entries");
    for (size_t i = 0; i < n; ++i) {
      ctx.PushField("[" + std::to_string(i) + "]");
      ReadValue(Element(j, i), out[i], ctx);
      ctx.PopField();
    }
  } else if constexpr (VisitableRecord<T>) {
    ReadRecord(j, ctx, &out, [](void* record, JsonReader& r) { static_cast<T*>(record)->Visit(r); });
  } else {
    static_assert(sizeof(T) == 0, "no scene-file form for this field type");
  }
}

// Calls a method that a type lists, with an argument from JSON.
class MethodInvoker {
 public:
  MethodInvoker(std::string_view name, void* self, const json* arg) : name_(name), self_(self), arg_(arg) {}
  template <class T>
  void field(std::string_view, T&) {}
  template <class C, class R>
  void method(std::string_view n, R (C::*fn)()) {
    if (found_ || n != name_) return;
    found_ = true;
    (static_cast<C*>(self_)->*fn)();
  }
  template <class C, class R, class A>
  void method(std::string_view n, R (C::*fn)(A)) {
    if (found_ || n != name_) return;
    found_ = true;
    using Arg = std::remove_cvref_t<A>;
    if (!arg_) {
      error_ = "method '" + std::string(n) + "' needs an argument";
      return;
    }
    Arg value{};
    LoadContext ctx("binding");
    try {
      ReadValue(*arg_, value, ctx);
      ctx.Resolve();
    } catch (const std::exception& e) {
      error_ = e.what();
      return;
    }
    (static_cast<C*>(self_)->*fn)(value);
  }
  bool found() const { return found_; }
  const std::string& error() const { return error_; }

 private:
  std::string_view name_;
  void* self_;
  const json* arg_;
  bool found_ = false;
  std::string error_;
};

class MethodArity {
 public:
  explicit MethodArity(std::string_view name) : name_(name) {}
  template <class T>
  void field(std::string_view, T&) {}
  template <class C, class R, class... A>
  void method(std::string_view n, R (C::*)(A...)) {
    if (arity_ < 0 && n == name_) arity_ = int(sizeof...(A));
  }
  int arity() const { return arity_; }

 private:
  std::string_view name_;
  int arity_ = -1;
};

class FieldNames {
 public:
  template <class T>
  void field(std::string_view n, T&) {
    names.emplace_back(n);
  }
  template <class F>
  void method(std::string_view, F) {}
  std::vector<std::string> names;
};

namespace detail {
template <class T>
struct TypeRegistrar {
  TypeRegistrar(const char* name, const char* source) {
    TypeInfo t;
    t.name = name;
    t.source = source;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    t.hooks = HookMaskOf<T>();
    t.executionOrder = ExecutionOrderOf<T>();
    if constexpr (requires { T::kPhysicsKind; }) {
      t.physicsKind = T::kPhysicsKind;
      t.needsPhysics = T::kPhysicsKind != 0;
    }
    t.read = [](Component* c, const json& j, LoadContext& ctx) {
      JsonReader r(j, ctx);
      if constexpr (VisitableRecord<T>) static_cast<T*>(c)->Visit(r);
      r.Finish({"type", "enabled"});
    };
    t.invoke = [](Component* c, std::string_view m, const json* arg, std::string& err) {
      MethodInvoker v(m, static_cast<T*>(c), arg);
      if constexpr (VisitableRecord<T>) static_cast<T*>(c)->Visit(v);
      if (!v.found()) err = "no method '" + std::string(m) + "'";
      else err = v.error();
      return v.found() && v.error().empty();
    };
    t.methodArity = [](std::string_view m) {
      MethodArity v(m);
      if constexpr (VisitableRecord<T> && std::is_default_constructible_v<T>) {
        T probe;  // Visit only names members here; nothing of the probe runs
        probe.Visit(v);
      }
      return v.arity();
    };
    t.fieldNames = []() {
      FieldNames v;
      if constexpr (VisitableRecord<T> && std::is_default_constructible_v<T>) {
        T probe;
        probe.Visit(v);
      }
      return v.names;
    };
    RegisterType(std::move(t));
    RegisterTypeId(typeid(T), name);
  }
};
}  // namespace detail

#define ENG_REFLECT_CAT2(a, b) a##b
#define ENG_REFLECT_CAT(a, b) ENG_REFLECT_CAT2(a, b)
#define ENG_REGISTER_COMPONENT(T) \
  static ::eng::detail::TypeRegistrar<T> ENG_REFLECT_CAT(engTypeRegistrar_, __LINE__)(#T, __FILE__)
#define ENG_REGISTER_COMPONENT_AS(T, NAME) \
  static ::eng::detail::TypeRegistrar<T> ENG_REFLECT_CAT(engTypeRegistrar_, __LINE__)(NAME, __FILE__)

}  // namespace eng
