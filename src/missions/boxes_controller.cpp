#include "missions/boxes_controller.h"

#include "missions/box_controller.h"
#include "missions/missions_controller.h"
#include "missions/story.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(BoxesController);
ENG_STATIC_RESET([] { BoxesController::obj = nullptr; });

eng::GameObject* SpawnTemplate(const std::string& path, eng::Transform* parent) {
  auto prefab = eng::Resources::Load<eng::Prefab>(path);
  if (!prefab) return nullptr;
  return eng::Instantiate(prefab, parent);
}

void BoxesController::Awake() { obj = this; }

void BoxesController::ActivateBoxes(int n, Employer e, const std::string& name) {
  for (int i = 0; i < n; ++i) {
    BoxController* free = nullptr;
    for (auto& slot : boxes) {
      if (slot && !slot->instantiatedBox) {
        free = slot.get();
        break;
      }
    }
    if (!free) break;  // the trunk gates keep the count within the car's rating
    free->boxToActivateName = name;
    free->employer = e;
    free->gameObject()->SetActive(true);
    free->ActivateBox();
  }
  boxesActivated = true;
}

void BoxesController::DeactivateBoxes(Employer e) {
  for (auto& slot : boxes) {
    if (!slot || slot->employer != e) continue;
    if (slot->instantiatedBox) eng::Destroy(slot->instantiatedBox.get());
    slot->instantiatedBox = nullptr;
    slot->gameObject()->SetActive(false);
  }
  boxesActivated = false;
}

int BoxesController::LoadedBoxes() const {
  int n = 0;
  for (auto& slot : boxes) n += slot && slot->instantiatedBox ? 1 : 0;
  return n;
}

// The car has just been built: the story missions whose cargo is not one of
// the table's boxes restore it here.
void BoxesController::OnEnable() {
  auto firstEmpty = [&] { return !boxes.empty() && boxes[0] && !boxes[0]->instantiatedBox; };
  // The stored progress is the index of the last checkpoint passed. The UFO
  // is loaded at the haul's third checkpoint (index 2): restored from there
  // on, not from the one before, whose restore the third checkpoint would
  // then load a second time.
  if (keys::LastCheckPointOnMission.Exists(story::kUfoHaul) &&
      keys::LastCheckPointOnMission.Get(story::kUfoHaul) == 2 && firstEmpty())
    ActivateBoxes(1, Employer::Police, "UFO");
  // Each of the wreck hunt's three checkpoints gives one piece: checkpoint c
  // passed means pieces 0..c are in the car, all three after the last.
  if (MissionsController::obj && MissionsController::obj->IsMissionActive(story::kScientistErrand) &&
      keys::LastCheckPointOnMission.Exists(story::kScientistErrand) && firstEmpty()) {
    const int found = keys::LastCheckPointOnMission.Get(story::kScientistErrand) + 1;
    static const char* kPieces[] = {"UfoWreckPiece0", "UfoWreckPiece1", "UfoWreckPiece2"};
    for (int i = 0; i < found && i < 3; ++i) ActivateBoxes(1, Employer::Police, kPieces[i]);
  }
}

}  // namespace offroad
