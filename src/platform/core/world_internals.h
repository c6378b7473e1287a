#pragma once
// The scene loader's way into the world: building objects and setting their
// loaded state without running hooks. Only the loader includes this; game
// code creates objects through GameObject and Instantiate.
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace eng {

struct WorldInternals {
  static GameObject* NewObject(std::string name, Transform* parent) {
    return World::Get().NewObject(std::move(name), parent);
  }
  static void ActivateCreated(const std::vector<GameObject*>& created) { World::Get().ActivateCreated(created); }
  static Component* AttachLoaded(GameObject* go, const TypeInfo* type) { return World::Get().AttachLoaded(go, type); }
  static void SetLoadedState(GameObject* go, bool activeSelf, int layer) {
    World::Get().SetLoadedState(go, activeSelf, layer);
  }
  static void SetLoadedEnabled(Behaviour* b, bool enabled) { World::Get().SetLoadedEnabled(b, enabled); }
  static void Discard(const std::vector<GameObject*>& objects) { World::Get().Discard(objects); }
};

}  // namespace eng
