/*
 * Finds the limb targets of the seat the passenger is parented to, once in Start, and applies them
 * through Pin on each animator IK call. The passenger must therefore be under its seat before
 * Start runs.
 */
#include "player_car/passenger_controller.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"

namespace offroad {
using namespace eng;

void PassengerController::Start() {
  anim = gameObject()->GetComponent<Animator>();
  Transform* seat = transform()->parent();
  if (!seat) return;
  // Looks at the seat's direct children only and takes the first exact name match; a target that
  // isn't there stays null.
  auto child = [&](const char* name) -> Transform* {
    for (int i = 0; i < seat->childCount(); ++i)
      if (seat->GetChild(i)->gameObject()->name == name) return seat->GetChild(i);
    return nullptr;
  };
  leftIkTarget = child("HandTargetL");
  rightIkTarget = child("HandTargetR");
  leftFootIkTarget = child("FootTargetL");
  rightFootIkTarget = child("FootTargetR");
}

void PassengerController::OnAnimatorIK(int) { Pin(); }

ENG_REGISTER_COMPONENT(PassengerController);

}  // namespace offroad
