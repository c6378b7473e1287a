/*
 * Exchanges the visuals of up to four wheels for those of a rim set, and puts the stock ones back
 * for id 0. The wheel controllers stay in place; only the model each one moves changes, along with
 * the components that follow it. Start records the stock visuals and radii before the first
 * fitting, and Update refits when id differs from lastId. Stock visuals are only deactivated while
 * rims are on, whereas custom ones are destroyed when replaced.
 */
#include "ownership/change_wheels.h"

#include <array>
#include <string>

#include "ownership/custom_wheels.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "player_car/axle_animation.h"
#include "player_car/car_paint.h"
#include "player_car/set_position.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(ChangeWheels);
ENG_STATIC_RESET([] { ChangeWheels::obj = nullptr; });

namespace {

// Front-left, front-right, rear-left, rear-right: axle 0, then axle 1.
std::array<WheelController*, 4> Wheels(VehicleController* vc) {
  // Slots without an axle or controller stay null, so a car with one axle yields two null rear
  // entries that the callers skip.
  std::array<WheelController*, 4> w{};
  if (!vc) return w;
  if (vc->axles.size() > 0) w[0] = vc->axles[0].leftWheel.wheelController, w[1] = vc->axles[0].rightWheel.wheelController;
  if (vc->axles.size() > 1) w[2] = vc->axles[1].leftWheel.wheelController, w[3] = vc->axles[1].rightWheel.wheelController;
  return w;
}

}  // namespace

void ChangeWheels::Awake() { obj = this; }

void ChangeWheels::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void ChangeWheels::Start() {
  MainGameManager* mgm = MainGameManager::obj;
  // The saved rims are those of the player's selected car, so a preview with dontPaint set keeps
  // the id it was given.
  if (!(mgm && mgm->dontPaint)) id = keys::SelectedRims.Get(keys::SelectedCar.Get());
  vc = GetComponent<VehicleController>();
  if (!vc) vc = GetComponentInParent<VehicleController>();
  const auto w = Wheels(vc);
  if (w[0]) originalWidth = w[0]->tireWidth();
  // Must be read before TryChangeWheels, after which Visual() may return a custom rim.
  originalWheelFL = w[0] ? w[0]->Visual() : nullptr;
  originalWheelFR = w[1] ? w[1]->Visual() : nullptr;
  originalWheelRL = w[2] ? w[2]->Visual() : nullptr;
  originalWheelRR = w[3] ? w[3]->Visual() : nullptr;
  if (w[2]) originalRadius = w[2]->radius();
  for (int i = 0; i < 4; ++i) stockRadius_[i] = w[size_t(i)] ? w[size_t(i)]->radius() : 0;
  TryChangeWheels();
  lastId = id;
}

void ChangeWheels::Update() {
  if (id == lastId) return;
  TryChangeWheels();
  lastId = id;
}

void ChangeWheels::TryChangeWheels() {
  if (!vc) return;
  if (id != 0)
    FitCustom();
  else
    FitStock();
  ResetUpgradeBase();
}

// Axle animations and position followers hold a wheel's transform directly. Moving them to the new
// visual keeps them from following a hidden or destroyed one.
void ChangeWheels::Repoint(GameObject* from, GameObject* to) {
  if (!from || !to || from == to) return;
  Transform* f = from->transform();
  Transform* t = to->transform();
  for (AxleAnimation* a : vc->gameObject()->GetComponentsInChildren<AxleAnimation>(true)) {
    if (a->LeftWheelTransform.get() == f) a->LeftWheelTransform = t;
    if (a->RightWheelTransform.get() == f) a->RightWheelTransform = t;
  }
  for (SetPosition* s : vc->gameObject()->GetComponentsInChildren<SetPosition>(true))
    if (s->TargetTransform.get() == f) s->TargetTransform = t;
}

void ChangeWheels::FitCustom() {
  const std::string path = "wheels/CustomWheel" + std::to_string(id);
  auto prefab = Resources::Load<Prefab>(path);
  GameObject* set = prefab ? Instantiate(prefab) : nullptr;
  CustomWheels* cw = set ? set->GetComponent<CustomWheels>() : nullptr;
  if (!cw) {
    // A stored id with no rim set behind it keeps the wheels the car has.
    Log::Warning("rim set " + path + " is missing; the car keeps its wheels");
    if (set) Destroy(set);
    return;
  }
  const auto w = Wheels(vc);
  GameObject* visuals[4] = {cw->frontLeftVisual, cw->frontRightVisual, cw->rearLeftVisual, cw->rearRightVisual};
  Ref<GameObject>* originals[4] = {&originalWheelFL, &originalWheelFR, &originalWheelRL, &originalWheelRR};
  Ref<GameObject>* customs[4] = {&customWheelFL, &customWheelFR, &customWheelRL, &customWheelRR};
  for (int i = 0; i < 4; ++i) {
    WheelController* wc = w[size_t(i)];
    GameObject* v = visuals[i];
    GameObject* current = wc ? wc->Visual() : nullptr;
    // A wheel lacking its controller, its current visual or a counterpart in the set keeps what it
    // has, while the others are still changed.
    if (!wc || !v || !current) continue;
    Transform* vt = v->transform();
    Transform* ct = current->transform();
    vt->SetParent(ct->parent(), true);
    // Takes over the pose of the visual being replaced, so the rim appears exactly where the wheel
    // is now.
    vt->SetPositionAndRotation(ct->position(), ct->rotation());
    const float cwWidth = cw->width > 1e-4f ? cw->width : 1.0f, cwRadius = cw->radius > 1e-4f ? cw->radius : 1.0f;
    // Stretches the rim from its own size to the tyre's, with width on x and radius on y and z. A
    // tyre 0.3 wide with radius 0.45 and a rim of 0.25 and 0.5 give a scale of (1.2, 0.9, 0.9).
    // Rim sizes at or near zero count as 1 to avoid dividing by them.
    vt->SetLocalScale(Vector3(wc->tireWidth() / cwWidth, wc->radius() / cwRadius, wc->radius() / cwRadius));
    wc->SetVisual(v);
    if (vc->effects.skidmarks.vc) vc->effects.skidmarks.UpdateWidth();
    Repoint(current, v);
    // The replaced visual may be the stock wheel, which is needed again later, or a rim from an
    // earlier set, which is not. This runs after Repoint, so the followers have already let go of
    // it.
    if (current != originals[i]->get()) Destroy(current);
    *customs[i] = v;
    if (GameObject* stock = *originals[i]) stock->SetActive(false);
  }
  // The fitted visuals now hang under the car, so this removes just the emptied holder and any
  // visual that was not used.
  Destroy(set);
  paint::PaintRimsFromSavedColors(*vc, id);
}

void ChangeWheels::FitStock() {
  const auto w = Wheels(vc);
  Ref<GameObject>* originals[4] = {&originalWheelFL, &originalWheelFR, &originalWheelRL, &originalWheelRR};
  Ref<GameObject>* customs[4] = {&customWheelFL, &customWheelFR, &customWheelRL, &customWheelRR};
  for (int i = 0; i < 4; ++i) {
    WheelController* wc = w[size_t(i)];
    GameObject* stock = *originals[i];
    if (!wc || !stock) continue;
    wc->SetVisual(stock);
    // A wheel-size change while a rim set was fitted sizes the stock wheel too.
    if (stockRadius_[i] > 1e-4f) {
      // Scales by the change in radius since it was last recorded: from 0.4 to 0.5 the model grows
      // by 1.25.
      const Vector3 s = stock->transform()->localScale();
      stock->transform()->SetLocalScale(s * (wc->radius() / stockRadius_[i]));
    }
    // Stored so that the next fitting at the same radius multiplies by 1 and does not apply the
    // growth twice.
    stockRadius_[i] = wc->radius();
    if (vc->effects.skidmarks.vc) vc->effects.skidmarks.UpdateWidth();
    stock->SetActive(true);
  }
  if (w[0]) originalRadius = w[0]->radius();
  for (int i = 0; i < 4; ++i)
    if (GameObject* custom = *customs[i]) {
      // Followers go back to the stock wheel before the rim they point at is destroyed.
      Repoint(custom, *originals[i]);
      Destroy(custom);
      *customs[i] = nullptr;
    }
}

void ChangeWheels::ResetUpgradeBase() {
  // A later wheel-size upgrade scales the model now fitted, from its
  // unupgraded size.
  if (VehicleUpgradeAndSetup* up = vc->GetComponent<VehicleUpgradeAndSetup>()) up->ResetWheelSizeBase();
}

}  // namespace offroad
