/*
 * Spawns the props when the scene's manager wakes: for each kind, one prefab instance under each
 * parent whose reward is still unpaid. A parent's index becomes the prop's id and so part of its
 * stored key, which means reordering the parents would attach old payments to different places.
 */
#include "missions/treasures/special_mode_collision_objects.h"

#include "missions/treasures/special_collision_object.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(SpecialModeCollisionObjects);
ENG_STATIC_RESET([] { SpecialModeCollisionObjects::obj = nullptr; });

void SpecialModeCollisionObjects::Awake() {
  obj = this;
  for (SpecialModeCollisionObject& kind : specialModeCollisionObjects) {
    // One slot per parent, filled with null, keeps slot and id equal even where no prop is
    // spawned.
    kind.spawnedCollisionObjects.assign(kind.objectsParents.size(), nullptr);
    auto prefab = Resources::Load<Prefab>(kind.objectName);
    if (!prefab) {
      Log::Warning("SpecialModeCollisionObjects: no template at '" + kind.objectName + "'");
      continue;
    }
    const IntKeyFamily paid{kind.objectName, "", 0};
    for (size_t i = 0; i < kind.objectsParents.size(); ++i) {
      // A stored value other than 0 marks a paid placement: if index 3 has paid, slot 3 stays null
      // and nothing appears there.
      if (!kind.objectsParents[i] || paid.Get(int(i)) != 0) continue;
      GameObject* prop = Instantiate(*prefab, kind.objectsParents[i].get());
      SpecialCollisionObject* s = prop ? prop->GetComponent<SpecialCollisionObject>() : nullptr;
      if (!s) {
        Log::Warning("SpecialModeCollisionObjects: '" + kind.objectName + "' has no SpecialCollisionObject");
        continue;
      }
      // The prop builds its reward key from these two values, so they must match the family and
      // index read above.
      s->objectName = kind.objectName;
      s->id = int(i);
      kind.spawnedCollisionObjects[i] = s;
    }
  }
}

void SpecialModeCollisionObjects::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void SpecialModeCollisionObjects::SetSpecialObjectsVisible(bool visible) {
  for (SpecialModeCollisionObject& kind : specialModeCollisionObjects)
    for (auto& s : kind.spawnedCollisionObjects)
      if (s) Show(s->gameObject(), visible);
}

}  // namespace offroad
