/*
 * Takes a prop from frozen to knocked over, driven by contacts that its parts pass in. The trigger
 * contact makes the bodies dynamic and the colliders solid, so later contacts arrive as
 * collisions. A hard collision lifts the constraints, changes the mass and may pay coins, recorded
 * under objectName and id. Only a paid hit sets wasHit, which lets Update destroy the prop.
 */
#include "missions/treasures/special_collision_object.h"

#include <cmath>

#include "missions/mission_links.h"
#include "missions/mission_points.h"
#include "missions/treasures/special_object_notification_panel.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(SpecialCollisionObject);

void SpecialCollisionObject::Start() {
  for (auto& rb : rigidBodies) {
    if (!rb) continue;
    rb->SetIsKinematic(true);
    rb->Sleep();
    rb->SetConstraints(kFreezeAll);
  }
}

// The constraints set in Start stay on here, so the prop still stands fixed until EnteredCollision
// lifts them.
void SpecialCollisionObject::EnteredTrigger(Collider* other) {
  if (!IsVehicleCollider(other)) return;
  for (auto& rb : rigidBodies) {
    if (!rb) continue;
    rb->SetIsKinematic(false);
    rb->WakeUp();
  }
  for (auto& c : colliders)
    if (c) c->SetIsTrigger(false);
}

void SpecialCollisionObject::EnteredCollision(const Collision& collision) {
  if (weightReduced || !IsVehicleCollider(collision.collider)) return;
  const Vector3& v = collision.relativeVelocity;
  const float t = velosityEnableRigidbody;
  // The threshold applies to each axis, not to the overall speed: at 5, a velocity of (4, 4, 4) is
  // ignored although its length is about 6.9, while (5, 0, 0) counts.
  if (!(std::fabs(v.x) >= t || std::fabs(v.y) >= t || std::fabs(v.z) >= t)) return;
  for (auto& rb : rigidBodies) {
    if (!rb) continue;
    rb->gameObject()->SetLayer(kKnockedOverLayer);
    rb->SetConstraints(kConstraintsNone);
  }
  // Set before the routine starts, so further contacts during its two-frame wait cannot knock the
  // prop over again.
  weightReduced = true;
  StartRoutine(LightenAfterTwoFrames());
  // In a test drive, or when this placement has already paid, the prop still falls but earns
  // nothing and is not cleared away by Update.
  if (mission_links::TestDriveActive() || IntKeyFamily{objectName, "", 0}.Get(id) != 0) return;
  wasHit = true;
  IntKeyFamily{objectName, "", 0}.Set(id, 1);
  if (CoinsController::obj) CoinsController::obj->AddCoins(kCoins);
  if (MainGameManager* mgm = MainGameManager::obj; mgm && mgm->specialObjectNotificationPanel) {
    GameObject* panel = mgm->specialObjectNotificationPanel;
    Show(panel, true);
    if (Animator* a = panel->GetComponent<Animator>()) a->SetTrigger("MissionCompleted");
    if (auto* notice = panel->GetComponent<SpecialObjectNotificationPanel>()) notice->SetIcon(objectIcon);
  }
  Log::Info("special objects: " + objectName + " " + std::to_string(id) + " knocked over: +" + std::to_string(kCoins) +
            " coins");
}

// The old mass stays in force for the impact itself; the new one applies after two frame ends.
Routine SpecialCollisionObject::LightenAfterTwoFrames() {
  co_await EndOfFrame();
  co_await EndOfFrame();
  for (auto& rb : rigidBodies)
    if (rb) rb->SetMass(float(weightAfterCollision));
}

void SpecialCollisionObject::Update() {
  if (!wasHit) return;
  GameObject* car = mission_links::PlayerCar();
  if (car && glm::distance(car->transform()->position(), transform()->position()) > kClearDistance)
    Destroy(gameObject());
}

}  // namespace offroad
