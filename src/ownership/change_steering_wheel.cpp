/*
 * Replaces the cabin's steering wheel with a loaded model, or brings the stock one back. Start
 * chooses the id, records the stock renderer and hand targets and makes the first fitting; Update
 * refits whenever id differs from lastId. The recording must come before the first fitting, or the
 * custom grips would be stored as the stock ones. Each refit removes the fitted model, then either
 * fits a new one or falls through to restoring what Start recorded.
 */
#include "ownership/change_steering_wheel.h"

#include <string>

#include "ownership/custom_steering_wheel.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "player_car/character_hands_controller.h"
#include "player_car/hands.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(ChangeSteeringWheel);
ENG_STATIC_RESET([] { ChangeSteeringWheel::obj = nullptr; });

namespace {

// Null without a vehicle, and also when its steering hands are not of type hands; callers then
// skip the hand targets.
hands* HandsOf(VehicleController* vc) {
  return vc ? dynamic_cast<hands*>(static_cast<SteeringHands*>(vc->steering.steeringHands)) : nullptr;
}

CharacterHandsController* CharacterOf(VehicleController* vc) {
  return vc ? vc->gameObject()->GetComponentInChildren<CharacterHandsController>(true) : nullptr;
}

}  // namespace

void ChangeSteeringWheel::Awake() { obj = this; }

void ChangeSteeringWheel::OnDestroy() {
  // Another instance may have taken obj over in its Awake, so only the current holder clears it.
  if (obj.get() == this) obj = nullptr;
}

void ChangeSteeringWheel::Start() {
  MainGameManager* mgm = MainGameManager::obj;
  // With dontPaint set, as the shop does for previews, the id already on the component stands;
  // otherwise the one saved for the selected car is loaded.
  if (!(mgm && mgm->dontPaint)) id = keys::SelectedSteeringWheel.Get(keys::SelectedCar.Get());
  lastId = id;
  vc = GetComponent<VehicleController>();
  if (!vc) vc = GetComponentInParent<VehicleController>();
  if (!vc) return;
  // Looked up while no custom model hangs under the wheel yet; later the search could find the
  // model's renderer instead.
  if (GameObject* wheel = vc->steering.steeringWheel) originalSteeringWheel = wheel->GetComponentInChildren<MeshRenderer>(true);
  if (hands* h = HandsOf(vc)) {
    leftIkTarget = h->leftIkTarget, rightIkTarget = h->rightIkTarget;
    leftIkTarget3 = h->leftIkTarget3, rightIkTarget3 = h->rightIkTarget3;
    leftIkTarget5 = h->leftIkTarget5, rightIkTarget5 = h->rightIkTarget5;
  }
  if (CharacterHandsController* c = CharacterOf(vc)) {
    characterLeft_ = c->leftIkTarget, characterRight_ = c->rightIkTarget;
    leftIkTargetCharacter = c->leftIkTargetCharacter, rightIkTargetCharacter = c->rightIkTargetCharacter;
  }
  TryChangeSteeringWheel();
}

void ChangeSteeringWheel::Update() {
  if (id == lastId) return;
  lastId = id;
  TryChangeSteeringWheel();
}

void ChangeSteeringWheel::TryChangeSteeringWheel() {
  if (!vc) return;
  if (GameObject* fitted = customSteeringWheel) Destroy(fitted);
  customSteeringWheel = nullptr;
  GameObject* stockWheel = vc->steering.steeringWheel;
  hands* h = HandsOf(vc);
  CharacterHandsController* character = CharacterOf(vc);
  // Id 0, a car without a stock wheel and a model that fails to load all end in the restoring code
  // below.
  if (id != 0 && stockWheel) {
    const std::string path = "SteeringWheels/" + std::to_string(id);
    auto prefab = Resources::Load<Prefab>(path);
    GameObject* model = prefab ? Instantiate(prefab) : nullptr;
    CustomSteeringWheel* csw = model ? model->GetComponent<CustomSteeringWheel>() : nullptr;
    if (!csw) {
      Log::Warning("steering wheel " + path + " is missing; the car keeps its own");
      if (model) Destroy(model);
    } else {
      // Only the renderer is switched off. The wheel object itself has to stay, since the new
      // model is hung under it and turns with it.
      if (MeshRenderer* r = originalSteeringWheel) r->SetEnabled(false);
      Transform* mt = model->transform();
      Transform* st = stockWheel->transform();
      // The prefab's rotation is applied relative to the stock wheel's parent, so the angle the
      // wheel is turned to at this moment does not enter into it.
      const Quaternion own = mt->localRotation();
      mt->SetParent(st->parent(), false);
      mt->SetLocalRotation(own);
      Vector3 pos = st->position();
      const Vector3 fwd = mt->forward();
      // Moves the model along its own forward axis: an offset of 0.02 puts it 0.02 units ahead of
      // the stock wheel's position. The length test avoids normalizing a near-zero vector.
      if (Vec3::Magnitude(fwd) >= 1e-5f) pos += Vec3::Normalized(fwd) * forwardOffset;
      mt->SetPosition(pos);
      mt->SetLocalScale(Vector3(scaleModificator));
      if (h) {
        h->leftIkTarget = csw->leftIkTarget, h->rightIkTarget = csw->rightIkTarget;
        h->leftIkTarget3 = csw->leftIkTarget3, h->rightIkTarget3 = csw->rightIkTarget3;
        h->leftIkTarget5 = csw->leftIkTarget5, h->rightIkTarget5 = csw->rightIkTarget5;
        // Comes after the new targets are assigned, so that the defaults are recorded from these
        // grips and not the previous ones.
        h->RecordDefaultTransforms();
      }
      if (character) {
        character->leftIkTarget = csw->leftIkTarget, character->rightIkTarget = csw->rightIkTarget;
        character->leftIkTargetCharacter = csw->leftIkTargetCharacter;
        character->rightIkTargetCharacter = csw->rightIkTargetCharacter;
      }
      // Under the stock wheel, so it turns as the stock one would.
      mt->SetParent(st, true);
      customSteeringWheel = model;
      return;
    }
  }
  // Undoes a fitting from the values Start stored. On a car that never had a custom wheel it
  // writes back what is already there.
  if (MeshRenderer* r = originalSteeringWheel) r->SetEnabled(true);
  if (h) {
    h->leftIkTarget = leftIkTarget, h->rightIkTarget = rightIkTarget;
    h->leftIkTarget3 = leftIkTarget3, h->rightIkTarget3 = rightIkTarget3;
    h->leftIkTarget5 = leftIkTarget5, h->rightIkTarget5 = rightIkTarget5;
    h->RecordDefaultTransforms();
  }
  if (character) {
    character->leftIkTarget = characterLeft_, character->rightIkTarget = characterRight_;
    character->leftIkTargetCharacter = leftIkTargetCharacter;
    character->rightIkTargetCharacter = rightIkTargetCharacter;
  }
}

}  // namespace offroad
