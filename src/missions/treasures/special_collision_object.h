#pragma once
// A prop of the special-objects hunt: frozen until the car touches it, then
// loose; a hard enough hit knocks it over and pays once per placement. A
// knocked-over prop is cleared away once the car is far from it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Collider;
class Rigidbody;
class Sprite;
struct Collision;
}  // namespace eng

namespace offroad {

class SpecialCollisionObject : public eng::Behaviour {
 public:
  static constexpr int kCoins = 50;
  static constexpr int kKnockedOverLayer = 27;
  static constexpr float kClearDistance = 70;

  int id = 0;
  std::string objectName;
  float velosityEnableRigidbody = 5;
  int weightAfterCollision = 20;
  std::shared_ptr<eng::Sprite> objectIcon;
  std::vector<eng::Ref<eng::Rigidbody>> rigidBodies;
  std::vector<eng::Ref<eng::Collider>> colliders;
  bool weightReduced = false;
  bool wasHit = false;

  void Start() override;
  void Update() override;
  void EnteredTrigger(eng::Collider* other);
  void EnteredCollision(const eng::Collision& collision);

  template <class V>
  void Visit(V& v) {
    v.field("velosityEnableRigidbody", velosityEnableRigidbody);
    v.field("weightAfterCollision", weightAfterCollision);
    v.field("objectIcon", objectIcon);
    v.field("rigidBodies", rigidBodies);
    v.field("colliders", colliders);
  }

 private:
  eng::Routine LightenAfterTwoFrames();
};

}  // namespace offroad
