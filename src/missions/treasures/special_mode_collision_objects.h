#pragma once
// Every kind of special prop and where each of its placements stands. A
// placement already paid for is not built again.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class SpecialCollisionObject;

struct SpecialModeCollisionObject {
  std::string objectName;  // the template's path, and the stored key's prefix
  std::vector<eng::Ref<eng::Transform>> objectsParents;
  std::vector<eng::Ref<SpecialCollisionObject>> spawnedCollisionObjects;
  template <class V>
  void Visit(V& v) {
    v.field("objectName", objectName);
    v.field("objectsParents", objectsParents);
  }
};

class SpecialModeCollisionObjects : public eng::Behaviour {
 public:
  static inline eng::Ref<SpecialModeCollisionObjects> obj;
  std::vector<SpecialModeCollisionObject> specialModeCollisionObjects;

  void Awake() override;
  void OnDestroy() override;
  void SetSpecialObjectsVisible(bool visible);

  template <class V>
  void Visit(V& v) {
    v.field("specialModeCollisionObjects", specialModeCollisionObjects);
    v.method("SetSpecialObjectsVisible", &SpecialModeCollisionObjects::SetSpecialObjectsVisible);
  }
};

}  // namespace offroad
