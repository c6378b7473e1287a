#pragma once
// A test scene's start on the big map: shows it and puts the car at a point.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class StartBigMap : public eng::Behaviour {
 public:
  bool enableBigMapOnStart = true;
  eng::Ref<eng::Transform> spawnPoint;
  eng::Ref<eng::GameObject> bigMap;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("enableBigMapOnStart", enableBigMapOnStart);
    v.field("spawnPoint", spawnPoint);
    v.field("bigMap", bigMap);
  }
};

}  // namespace offroad
