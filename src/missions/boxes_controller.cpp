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
  if (keys::LastCheckPointOnMission.Exists(story::kUfoHaul) &&
      keys::LastCheckPointOnMission.Get(story::kUfoHaul) == 1 && firstEmpty())
    ActivateBoxes(1, Employer::Police, "UFO");
  if (MissionsController::obj && MissionsController::obj->IsMissionActive(story::kScientistErrand) && firstEmpty()) {
    const int progress = keys::LastCheckPointOnMission.Get(story::kScientistErrand);
    static const char* kPieces[] = {"UfoWreckPiece0", "UfoWreckPiece1", "UfoWreckPiece2"};
    for (int i = 0; i < progress && i < 3; ++i) ActivateBoxes(1, Employer::Police, kPieces[i]);
  }
}

}  // namespace offroad
