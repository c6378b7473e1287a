#pragma once
// Event bindings set in scene data (a button's onClick, a slider's
// onValueChanged), plus listeners added from code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace eng {

class GameObject;

struct EventBinding {
  Ref<GameObject> target;
  std::string component;  // registered type name
  std::string method;
  std::shared_ptr<const std::string> arg;  // JSON text of the fixed argument; null when none
};

// Calls the bindings in order, then the code listeners. A binding whose target
// was destroyed is skipped; one with a dynamic argument (`arg` absent and a
// one-parameter method) receives the invoked value.
template <class... Args>
class EventList {
 public:
  std::vector<EventBinding> bindings;
  void AddListener(std::function<void(Args...)> f) { listeners_.push_back(std::move(f)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke(Args... args);
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::function<void(Args...)>> listeners_;
};

// Runs one binding; `dynamicArg` is the JSON text of the invoked value, if any.
void InvokeBinding(const EventBinding& b, const std::string* dynamicArg);
std::string EventArgToJson(bool v);
std::string EventArgToJson(int v);
std::string EventArgToJson(float v);
std::string EventArgToJson(const std::string& v);

template <class... Args>
void EventList<Args...>::Invoke(Args... args) {
  static_assert(sizeof...(Args) <= 1, "bindings take at most one argument");
  auto copy = bindings;  // a handler may rebind
  for (auto& b : copy) {
    if constexpr (sizeof...(Args) == 1) {
      std::string dyn = EventArgToJson(args...);
      InvokeBinding(b, &dyn);
    } else {
      InvokeBinding(b, nullptr);
    }
  }
  auto ls = listeners_;
  for (auto& f : ls) f(args...);
}

}  // namespace eng
