/*
 * When a CharacterHandsController exists, Start copies its four character targets into this
 * component; after that, the animator's IK callback runs Pin. Pin reads the target transforms
 * afresh on each call, so moving a target moves the limb with no further call here.
 */
#include "player_car/avatars_hands_controller.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "player_car/character_hands_controller.h"

namespace offroad {
using namespace eng;

void LimbTargets::Pin() const {
  Animator* a = anim;
  if (!a) return;
  const std::pair<AvatarIKGoal, Transform*> goals[4] = {{AvatarIKGoal::LeftHand, leftIkTarget},
                                                        {AvatarIKGoal::RightHand, rightIkTarget},
                                                        {AvatarIKGoal::LeftFoot, leftFootIkTarget},
                                                        {AvatarIKGoal::RightFoot, rightFootIkTarget}};
  for (const auto& [goal, t] : goals) {
    a->SetIKPositionWeight(goal, 1);
    if (t) a->SetIKPosition(goal, t->position());
  }
  for (const auto& [goal, t] : goals) {
    a->SetIKRotationWeight(goal, 1);
    if (t) a->SetIKRotation(goal, t->rotation());
  }
}

void AvatarsHandsController::Start() {
  anim = gameObject()->GetComponent<Animator>();
  // With no such controller, the targets already held in the fields stay in use. With one, all
  // four are replaced, even where its own target is null, and Pin then skips setting that goal's
  // pose.
  if (CharacterHandsController* c = CharacterHandsController::obj) {
    leftIkTarget = c->leftIkTargetCharacter;
    rightIkTarget = c->rightIkTargetCharacter;
    leftFootIkTarget = c->leftFootTargetCharacter;
    rightFootIkTarget = c->rightFootTargetCharacter;
  }
}

void AvatarsHandsController::OnAnimatorIK(int) { Pin(); }

ENG_REGISTER_COMPONENT(AvatarsHandsController);

}  // namespace offroad
