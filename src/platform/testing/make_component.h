#pragma once
// Adds T to a new object; `setup` sets its fields before it wakes, as a
// scene file's fields are read before Awake.
#include <functional>

#include "platform/core/gameobject.h"

namespace eng::testing {

template <class T>
T* Make(const char* name, std::function<void(T&)> setup = {}) {
  GameObject* go = GameObject::Create(name);
  go->SetActive(false);
  T* c = go->AddComponent<T>();
  if (setup) setup(*c);
  go->SetActive(true);
  return c;
}

}  // namespace eng::testing
