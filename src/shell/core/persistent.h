#pragma once
// The rule of the long-lived components: the first instance keeps itself in
// T::obj and survives scene loads; a later copy removes its whole object.
#include "platform/core/gameobject.h"
#include "platform/core/world.h"

namespace offroad {

// Call from Awake. False when this is a second copy (its object is already
// being destroyed and the caller should do nothing more).
template <class T>
bool ClaimPersistentInstance(T* self) {
  if (T::obj && T::obj.get() != self) {
    eng::Destroy(self->gameObject());
    return false;
  }
  T::obj = self;
  eng::DontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace offroad
