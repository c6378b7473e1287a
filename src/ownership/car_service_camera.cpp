/*
 * Moves the service camera between animated views of the car and a place in its cabin. ShowEngine
 * picks an animator trigger. ShowInterior switches the animator off and hangs the camera under the
 * cabin camera's parent; HideInterior puts it back and switches the animator on. inCabin_ ties
 * these two together, and initialParent holds the way back. Components of the current car are
 * preferred, with the global instances as fallback.
 */
#include "ownership/car_service_camera.h"

#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "player_car/camera_changer.h"
#include "player_car/camera_onboard.h"
#include "player_car/character_hands_controller.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceCamera);
ENG_STATIC_RESET([] { CarServiceCamera::obj = nullptr; });

namespace {
// Squared length below which a stored vector counts as unset; 1e-10 matches a length of 0.00001.
constexpr float kZeroSq = 1e-10f;

CharacterHandsController* Driver() {
  eng::GameObject* car = venue::PlayerCar();
  CharacterHandsController* d = car ? car->GetComponentInChildren<CharacterHandsController>(true) : nullptr;
  return d ? d : CharacterHandsController::obj.get();
}

CameraChanger* Changer() {
  eng::GameObject* car = venue::PlayerCar();
  CameraChanger* c = car ? car->GetComponentInChildren<CameraChanger>(true) : nullptr;
  return c ? c : CameraChanger::obj.get();
}
}  // namespace

void CarServiceCamera::Awake() { obj = this; }

void CarServiceCamera::OnEnable() {
  carServiceCamera = gameObject()->GetComponent<eng::Camera>();
  carServiceCameraAnimator = gameObject()->GetComponent<eng::Animator>();
}

void CarServiceCamera::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void CarServiceCamera::ShowEngine() {
  if (!carServiceCameraAnimator) return;
  // After the overview the animator is off; the view starts it again from its home pose.
  if (!carServiceCameraAnimator->enabled()) carServiceCameraAnimator->SetEnabled(true);
  carServiceCameraAnimator->SetTrigger(keys::SelectedCar.Get() == kRearEngineCar ? "Rear" : "Engine");
}

void CarServiceCamera::ShowInterior(bool steeringWheel) {
  CameraChanger* changer = Changer();
  // The cabin view is entry 1 of the car's cameras. With fewer than two entries the method returns
  // before it changes anything.
  eng::GameObject* cabin = changer && changer->vehicleCameras.size() > 1 ? changer->vehicleCameras[1].get() : nullptr;
  if (!cabin) return;
  eng::Transform* t = transform();
  // A second call while already in the cabin, say to go from the seat to the wheel, must not store
  // the parent again, or HideInterior would leave the camera inside the car.
  if (!inCabin_) initialParent = t->parent();
  inCabin_ = true;
  // An animator left running could overwrite the pose set below.
  if (carServiceCameraAnimator) carServiceCameraAnimator->SetEnabled(false);
  eng::Transform* seat = cabin->transform();
  t->SetParent(seat->parent(), false);
  const CameraOnboard* onboard = cabin->GetComponent<CameraOnboard>();
  // The pose stored by the onboard camera is preferred to where the seat camera is now. Position
  // and angles are judged separately, so one may come from the store and the other from the seat.
  const eng::Vector3 pos = onboard && eng::Vec3::SqrMagnitude(onboard->initialPosition) >= kZeroSq ? onboard->initialPosition
                                                                                      : seat->localPosition();
  eng::Vector3 euler = onboard && eng::Vec3::SqrMagnitude(onboard->initialLocalEuler) >= kZeroSq ? onboard->initialLocalEuler
                                                                                  : seat->localEulerAngles();
  // Looking down at the wheel in the driver's hands.
  if (steeringWheel) euler.x = kSteeringWheelPitch;
  // These values are local to the seat's parent, so they are written after the camera has been
  // moved under it.
  t->SetLocalPosition(pos);
  t->SetLocalEulerAngles(euler);
  if (CharacterHandsController* d = Driver()) d->EnableHands();
}

void CarServiceCamera::HideInterior() {
  // Without an earlier ShowInterior there is no stored parent to return to, so the call does
  // nothing.
  if (!inCabin_) return;
  inCabin_ = false;
  transform()->SetParent(initialParent.get(), false);
  if (carServiceCameraAnimator) carServiceCameraAnimator->SetEnabled(true);
  if (CharacterHandsController* d = Driver()) d->EnableCharacter();
}

}  // namespace offroad
