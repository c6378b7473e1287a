#pragma once
// The component registry. Each type lists its fields and callable methods in
// one template, `Visit`, which serves the scene loader, UI and animation
// bindings, and tests:
//
//   template <class V> void Visit(V& v) {
//     v.field("coinsAmount", coinsAmount);
//     v.method("AddCoins", &CoinsController::AddCoins);
//   }
//
// and registers once, in its .cpp (after including reflect_json.h):
//   ENG_REGISTER_COMPONENT(CoinsController);
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace eng {

class Component;
class LoadContext;

struct TypeInfo {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  uint32_t hooks = 0;
  int executionOrder = 0;
  // Lives in the physics world: a scene holding one needs physics installed.
  bool needsPhysics = false;
  // Which of the physics world's kinds it is (the physics layer's own
  // numbering, 0 for none), so the world tells them apart without a cast.
  uint8_t physicsKind = 0;
  // Reads the fields present in `obj` (others keep their values).
  void (*read)(Component*, const nlohmann::json& obj, LoadContext&) = nullptr;
  // Calls a listed method with an optional argument; false and `error` set
  // when the method is unknown or the argument does not fit.
  bool (*invoke)(Component*, std::string_view method, const nlohmann::json* arg, std::string& error) = nullptr;
  // -1 when the method is unknown, else its number of parameters (0 or 1).
  int (*methodArity)(std::string_view method) = nullptr;
  std::vector<std::string> (*fieldNames)() = nullptr;
  const char* source = "";  // the file that registers it
};

// A name registered twice stops start-up with a message naming both files:
// scene files could not tell the two types apart.
void RegisterType(TypeInfo info);
// Also records the C++ type, so components added from code find their entry.
void RegisterTypeId(std::type_index id, std::string_view name);
const TypeInfo* FindType(std::string_view name);
// Calls a method `c`'s type lists, with an argument written as JSON text
// (null: none); false and `error` set as TypeInfo::invoke does.
bool InvokeMethod(Component* c, std::string_view method, const std::string* jsonArg, std::string& error);
const TypeInfo* FindType(std::type_index id);
std::vector<const TypeInfo*> AllTypes();

// Enums are written by name in scene files:
//   ENG_ENUM_NAMES(Mode, "Manual", "Automatic");   (values 0, 1, ...)
template <class E>
struct EnumNames;  // specialisations provide: static std::span<const char* const> names();

#define ENG_ENUM_NAMES(E, ...)                                      \
  template <>                                                       \
  struct eng::EnumNames<E> {                                        \
    static std::span<const char* const> names() {                   \
      static constexpr const char* kNames[] = {__VA_ARGS__};        \
      return kNames;                                                \
    }                                                               \
  }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::names(); };

template <class E>
  requires NamedEnum<E>
const char* EnumName(E e) {
  auto n = EnumNames<E>::names();
  auto i = static_cast<size_t>(e);
  return i < n.size() ? n[i] : "?";
}

}  // namespace eng
