// Touch input, vibration, cameras, move-car and upgrades on a spawned car.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/log/log.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/haptics.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "player_car/camera_changer.h"
#include "player_car/car_paint.h"
#include "player_car/mobile_input_manager.h"
#include "player_car/race_hooks.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_reset.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "player_car_fixture.h"
#include "ownership/garage_camera_trigger.h"
#include "shell/core/keys.h"
#include "shell/mobile_controls_panel.h"
#include "shell/main_game_manager.h"
#include "shell/my_real_time_played.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "platform/physics/install.h"
#include "player_car/camera_follow.h"
#include "player_car/place_render_position.h"
#include "player_car/respawn_button.h"
#include "player_car/steering_wheel.h"
#include "player_car/wheels_vibration_controller.h"

namespace offroad {
namespace {
using namespace testing;
using eng::GameObject;
using eng::Vector2;
using eng::Vector3;

// The player's car spawned and standing, with the touch input beside the spawner.
struct CarOnGround {
  // Spawning happens in the constructor, so each test starts with a car that has already had 30
  // frames to settle. Everything a test wants in the scene or in the stored keys has to be passed
  // in here, because the scene spec is consumed when the world is built. Objects given in extra
  // share the id space with 30 and 31 used below and with the spawner's "@4" reference, so they
  // need other ids.
  explicit CarOnGround(std::function<void()> store = {}, bool garage = false, json extra = json::array()) {
    SceneSpec spec;
    spec.extra = extra;
    spec.garage = garage;
    // The venue rules need the game's manager; without one they are the racing scene's.
    if (garage) spec.extra.push_back(json::parse(R"({"id": 31, "name": "MainGameManager", "components": [{"type": "MainGameManager"}]})"));
    // As on the game's spawner: the keys' manager runs after the touch one.
    spec.extra.push_back(json::parse(R"({"id": 30, "name": "Touch", "components": [
        {"type": "MobileInputManager", "vehicleChanger": "@4"}, {"type": "DesktopInputManager", "vehicleChanger": "@4"}]})"));
    // The common keys are written first and the test's own after them, so a test can override the
    // passed tutorial or the fuel level of 30 by setting the same key.
    spec.store = [store] {
      keys::TutorialPassed.Set();
      keys::FuelLevel.Set(30);
      if (store) store();
    };
    world = std::make_unique<SpawnWorld>(spec);
    // The car exists only after this call. The pointer is taken from the spawner once the frames
    // have run, and it stays null if nothing was spawned, which is why several tests assert it
    // before going on.
    SpawnCar::obj->SpawnCarAtPosition();
    world->Frames(30);
    vc = SpawnCar::obj->vc;
  }
  // Owns the scene and everything in it. The car pointer below is borrowed from it and must not be
  // used once the world is gone.
  std::unique_ptr<SpawnWorld> world;
  VehicleController* vc = nullptr;
};

TEST(TouchInput, StoredControlsTypeChoosesTheSteering) {
  using T = MobileInputManager::InputType;
  // Only 0 and 1 have a mode of their own. All other values tried, below the range as well as
  // above it, fall to the steering wheel, so a damaged key still gives a usable control.
  struct Row {
    int stored;
    T mode;
  } rows[] = {{0, T::Buttons}, {1, T::Accelerometer}, {2, T::SteeringWheel}, {5, T::SteeringWheel}, {-1, T::SteeringWheel}};
  for (const Row& r : rows) EXPECT_EQ(MobileInputManager::InputTypeFromStored(r.stored), r.mode) << r.stored;
  eng::testing::ScopedWorld w{eng::InstallPhysics};
  auto* m = GameObject::Create("Touch")->AddComponent<MobileInputManager>();
  // A missing key has to act like a stored 0 and not like an unknown value, which would give the
  // steering wheel.
  m->CheckControlsType();  // nothing stored
  EXPECT_EQ(m->inputType, T::Buttons);
}

TEST(TouchInput, ButtonsShareOneAxisAndSteeringButtonsCancel) {
  CarOnGround car;
  ASSERT_TRUE(car.vc);
  MobileInputManager* m = MobileInputManager::obj;
  // Left counts as -1 and right as +1, and the sum is what reaches the car: -1 + 1 = 0 with both
  // held, -1 once right is let go. The steering is passed on by the manager's update, hence the
  // frame before each check.
  m->SteerLeftOn();
  m->SteerRightOn();
  car.world->Frames(1);
  EXPECT_EQ(car.vc->input.horizontal, 0) << "both held: straight on";
  m->SteerRightOff();
  car.world->Frames(1);
  EXPECT_EQ(car.vc->input.horizontal, -1) << "left held alone: full lock";
  // Throttle and brake write one shared axis, and the last call wins: no record is kept of the
  // throttle still being down when the brake lifts. The check comes before any frame, so it sees
  // what the button calls themselves left.
  m->ThrottleDown();
  m->BrakeDown();
  m->BrakeUp();
  EXPECT_EQ(car.vc->input.vertical, 0) << "releasing the brake zeroes the axis though throttle is held";
  // While this is set a throttle press must not reach the axis, and the manager holds the car with
  // the handbrake instead.
  m->stopCar = true;
  m->ThrottleDown();
  car.world->Frames(1);
  EXPECT_EQ(car.vc->input.vertical, 0);
  EXPECT_EQ(car.vc->input.handbrake, 1) << "the keys' manager leaves the hold alone while space is up";
  // Space pressed and let go: the hold is back the frame after.
  eng::InputFeed::SetKey(eng::KeyCode::Space, true);
  car.world->Frames(1);
  eng::InputFeed::SetKey(eng::KeyCode::Space, false);
  car.world->Frames(2);
  EXPECT_EQ(car.vc->input.handbrake, 1);
}

// A finger on the throttle and the steering when the controls hide under it
// (move-car, a venue) never lifts for the buttons: hiding the panel lets go,
// so the car does not drive off when the controls come back.
TEST(TouchInput, HidingTheControlsPanelLetsGoOfThrottleBrakeAndSteering) {
  CarOnGround car({}, false, json::array({json::parse(R"({"id": 40, "name": "MobileControls", "components": [
        {"type": "MobileControlsPanel"}]})")}));
  ASSERT_TRUE(car.vc);
  GameObject* panel = GameObject::Find("MobileControls");
  ASSERT_TRUE(panel && panel->GetComponent<MobileControlsPanel>());
  MobileInputManager* m = MobileInputManager::obj;
  // Set by hand so that the steering buttons are the source of the steering, whatever the stored
  // controls type would choose.
  m->inputType = MobileInputManager::InputType::Buttons;
  m->ThrottleDown();
  m->SteerLeftOn();
  // The car has to be really moving first; otherwise the standstill checked at the end would prove
  // nothing.
  car.world->Frames(30);
  ASSERT_GT(car.vc->Speed(), 0.5f) << "driving";
  // No frame runs between hiding the panel and the three checks, so the release must happen within
  // the deactivation itself and not in a later update.
  panel->SetActive(false);
  EXPECT_EQ(car.vc->input.vertical, 0);
  EXPECT_EQ(m->steeringValueLeft, 0);
  EXPECT_EQ(m->steeringValueRight, 0);
  // Four seconds hidden let the car roll to a stop, then three seconds shown give a throttle that
  // was still remembered time to pull it away again. The seconds are turned into frames at the
  // fixed step.
  car.world->Frames(int(4 / eng::Time::fixedDeltaTime));
  panel->SetActive(true);
  car.world->Frames(int(3 / eng::Time::fixedDeltaTime));
  EXPECT_LT(car.vc->Speed(), 0.3f) << "nothing held: the car stays where it stopped";
  EXPECT_EQ(car.vc->input.horizontal, 0);
}

TEST(TouchInput, TiltSteersByItsGainClamped) {
  // A stored 1 selects the accelerometer, so no touch button takes part in the steering here.
  CarOnGround car([] { keys::ControlsType.Set(1); });
  // The gain is 1.5: a tilt of 0.5 gives 0.75 and -0.2 gives -0.3, while 0.8 would give 1.2 and is
  // cut to full lock at 1.
  for (auto [x, expect] : {std::pair{0.5f, 0.75f}, {0.8f, 1.0f}, {-0.2f, -0.3f}}) {
    eng::InputFeed::SetTilt(x);
    car.world->Frames(1);
    EXPECT_NEAR(car.vc->input.horizontal, expect, 1e-5) << x;
  }
}

// Each sample is turned into an unsigned angle from straight up around the centre, and the wheel
// moves by the difference from the previous sample's angle. The difference is added on the right
// of the centre and subtracted on the left, then the total is limited to 200 degrees either way of
// the centre.
TEST(SteeringWheel, TouchSamplesTurnItClampAndItSpringsBack) {
  eng::testing::ScopedWorld w{eng::InstallPhysics};
  auto* wheel = GameObject::Create("Wheel")->AddComponent<SteeringWheel>();
  wheel->centerPoint = Vector2(500, 300);
  const Vector2 c = wheel->centerPoint;
  wheel->PressEvent(c + Vector2(0, 100));  // top: 0 degrees
  wheel->DragEvent(c + Vector2(100, 0));   // right: +90
  EXPECT_FLOAT_EQ(wheel->wheelAngle, 90);
  // This point is about 14 pixels from the centre, where a small slip of the finger would mean a
  // large angle. It lies at 135 degrees, and that becomes the previous angle for the next sample.
  wheel->DragEvent(c + Vector2(10, -10));  // inside the 20-pixel circle: no turn, but its angle is taken
  EXPECT_FLOAT_EQ(wheel->wheelAngle, 90);
  wheel->DragEvent(c + Vector2(100, 0));  // from 135 back to 90 on the right: -45
  EXPECT_FLOAT_EQ(wheel->wheelAngle, 45);
  // Straight left is also 90 degrees from the top, the same as the sample before it, so the
  // difference is 0 and the wheel stays at 45. A signed angle would make it jump here.
  wheel->DragEvent(c + Vector2(-100, 0));  // the left side turns the other way
  EXPECT_FLOAT_EQ(wheel->wheelAngle, 45);
  // Placed close to the limit with a previous angle of 0, so the next sample adds 90: 190 + 90 =
  // 280, which is cut to 200. The value handed to the steering is the angle over that limit, 200 /
  // 200 = 1.
  wheel->wheelAngle = 190;
  wheel->wheelPrevAngle = 0;
  wheel->DragEvent(c + Vector2(100, 0));
  EXPECT_FLOAT_EQ(wheel->wheelAngle, 200) << "full lock";
  EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1);
  wheel->ReleaseEvent(c + Vector2(100, 0));
  // From 200 degrees to the centre in half a second is 400 degrees a second, so about 100 are left
  // after 0.25 s. The further 0.3 s passes the half second, and the angle must then be exactly 0,
  // with no overshoot to the other side.
  w.Seconds(0.25);
  EXPECT_NEAR(wheel->wheelAngle, 100, 8);
  w.Seconds(0.3);
  EXPECT_EQ(wheel->wheelAngle, 0) << "back at the centre after half a second";
}

TEST(WheelVibration, WindowMeansPickThePulse) {
  // The limits belong to the stronger pulse: a mean of exactly 0.02 is already medium and exactly
  // 0.04 already heavy. In the row with both axles the larger value, 0.03, gives a medium pulse;
  // adding the two would make 0.04 and give a heavy one.
  struct Row {
    const char* what;
    float front, rear;
    int light, medium, heavy;
  } rows[] = {{"mean 0.019: light", 0.019f, 0, 1, 0, 0},
              {"mean 0.02: medium", 0.02f, 0, 0, 1, 0},
              {"mean 0.04: heavy", 0.04f, 0, 0, 0, 1},
              {"both axles: the larger is one sample", 0.01f, 0.03f, 0, 1, 0},
              {"nothing over the stops: no pulse", 0, 0, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new world for each row also starts the pulse counts at zero. Without that the light pulse
    // of the first row would still be counted in the second, which expects none.
    eng::testing::ScopedWorld w{eng::InstallPhysics};
    auto* v = GameObject::Create("Car")->AddComponent<WheelsVibrationController>();
    // Two samples, then the step that closes the 0.05 s window takes none.
    for (int i = 0; i < 3; ++i) v->Sample(0.02f, r.front, 0, r.rear, 0);
    auto* h = eng::LocalHaptics::Current();
    EXPECT_EQ(h->lightImpacts(), r.light);
    EXPECT_EQ(h->mediumImpacts(), r.medium);
    EXPECT_EQ(h->heavyImpacts(), r.heavy);
    EXPECT_EQ(v->overflowTimes, 0);
  }
}

// Counts the cameras whose own active flag is on; each flag adds 0 or 1. The tests use it to check
// that one camera shows, or none, and not just that the chosen one is on.
int ShownCameras(CameraChanger* c) {
  int n = 0;
  for (auto& cam : c->vehicleCameras) n += cam->activeSelf();
  return n;
}

TEST(Cameras, AStoredIndexTheCarDoesNotHaveReadsAsTheChaseCamera) {
  // One index past the three cameras and one below zero, since either would reach outside the list
  // if it were used as it is.
  for (int stored : {7, -3}) {
    CarOnGround car([stored] { keys::CurrentCamera.Set(stored); });
    CameraChanger* c = CameraChanger::obj;
    ASSERT_TRUE(c);
    EXPECT_EQ(c->currentCamera, 0);
    EXPECT_EQ(ShownCameras(c), 1);
    EXPECT_TRUE(c->vehicleCameras[0]->activeSelf());
    EXPECT_EQ(c->vehicleCameras[0]->tag, "MainCamera");
  }
}

TEST(Cameras, NextCameraWrapsToTheChaseCameraAndStoresTheChoice) {
  {
    // The inner block ends this world before the next car is spawned, as the camera changer and
    // the chase camera are reached through static pointers. The stored 2 does not carry over: the
    // second car starts from the chase camera.
    CarOnGround car([] { keys::CurrentCamera.Set(2); });
    EXPECT_EQ(CameraChanger::obj->currentCamera, 2);
    EXPECT_TRUE(CameraChanger::obj->vehicleCameras[2]->activeSelf()) << "starts in the cinematic camera";
  }
  CarOnGround car;
  CameraChanger* c = CameraChanger::obj;
  ASSERT_TRUE(CameraFollow::obj);
  // A turned orbit, so that the reset on wrapping can be told from a value that was zero all
  // along.
  CameraFollow::obj->mouseX = 30;
  c->NextCamera();
  car.world->Frames(1);
  EXPECT_TRUE(c->insideVehicle) << "the cabin camera";
  EXPECT_EQ(keys::CurrentCamera.Get(), 1);
  // Two steps without a frame between them: from 1 to 2, then past the last camera to 0. The index
  // and the stored key move with each call, while the cameras themselves are checked after a
  // frame.
  c->NextCamera();
  c->NextCamera();
  car.world->Frames(1);
  EXPECT_EQ(c->currentCamera, 0);
  EXPECT_EQ(keys::CurrentCamera.Get(), 0);
  EXPECT_EQ(CameraFollow::obj->mouseX, 0) << "wrapping to the chase camera resets its orbit";
  EXPECT_TRUE(c->vehicleCameras[0]->activeSelf());
  EXPECT_FALSE(c->insideVehicle);
}

// The vehicle changer switches on every camera below a car it activates; the
// changer puts it back to the one chosen.
TEST(Cameras, AfterTheVehicleChangerReactivatesTheCarExactlyOneCameraShows) {
  CarOnGround car;
  CameraChanger* c = CameraChanger::obj;
  VehicleChanger* changer = SpawnCar::obj->GetComponent<VehicleChanger>();
  // Counted before any frame runs, all three cameras are on. The camera changer corrects this in
  // its own update, so the state lasts until the next frame.
  changer->ChangeVehicle(car.vc);
  EXPECT_EQ(ShownCameras(c), 3);
  car.world->Frames(1);
  EXPECT_EQ(ShownCameras(c), 1);
  // With the car switched off the camera changer has to turn off the last camera too; the single
  // camera returns only after the car is made the active one again.
  car.vc->SetActive(false);
  car.world->Frames(1);
  EXPECT_EQ(ShownCameras(c), 0);
  SpawnCar::obj->SetActiveVehicleForInput(car.vc);
  car.world->Frames(1);
  EXPECT_EQ(ShownCameras(c), 1);
  EXPECT_TRUE(c->vehicleCameras[0]->activeSelf());
}

TEST(Cameras, InTheHomeGarageOnlyTheCabinCameraMayShow) {
  // The second argument builds the garage and adds the game's manager, without which the racing
  // scene's rules would apply and the cabin restriction would not be tested.
  CarOnGround car({}, true);
  CameraChanger* c = CameraChanger::obj;
  // Set directly instead of driving the car into the garage, so the test depends on the flag
  // alone.
  GarageCameraTrigger::obj->carInGarage = true;
  c->NextCamera();  // cabin
  car.world->Frames(1);
  EXPECT_TRUE(c->vehicleCameras[1]->activeSelf());
  c->NextCamera();  // cinematic: the index changes, the cameras do not
  car.world->Frames(1);
  EXPECT_EQ(c->currentCamera, 2);
  EXPECT_TRUE(c->vehicleCameras[1]->activeSelf());
  EXPECT_FALSE(c->vehicleCameras[2]->activeSelf());
}

TEST(Cameras, ReverseViewReadsTheCameraOwnCarAndNoCarIsNotReversing) {
  EXPECT_FALSE(CameraFollow::Reversing(nullptr));
  CarOnGround car;
  // Gear 0 leaves the speed to decide: rolling back at 4 counts as reversing and at 2 it does not,
  // so a small roll back does not swing the view round.
  car.vc->forwardVelocity = -4;
  car.vc->transmission.gear = 0;
  EXPECT_TRUE(CameraFollow::Reversing(car.vc));
  car.vc->forwardVelocity = -2;
  EXPECT_FALSE(CameraFollow::Reversing(car.vc));
  // With the spawner's car cleared (shop entry), the chase camera reads the
  // car it follows: rolling back, it turns to the reverse view.
  SpawnCar::obj->vc = nullptr;
  CameraFollow* f = CameraFollow::obj;
  ASSERT_TRUE(f);
  eng::Rigidbody* rb = car.vc->body();
  ASSERT_TRUE(rb);
  // The backward speed is set again before every frame, since the physics would otherwise slow the
  // car on its wheels. At 5 it stays beyond the reversing limit long enough for the camera's timer
  // to build up.
  for (int i = 0; i < 60; ++i) {
    rb->SetVelocity(car.vc->transform()->forward() * -5.0f);
    car.world->Frames(1);
  }
  EXPECT_GT(f->timerForReverse, 0.5f) << "its own car is reversing";
}

TEST(Cameras, ChaseCameraSitsBehindAndAboveAndRisesForMoveCar) {
  CarOnGround car;
  CameraFollow* f = CameraFollow::obj;
  // The camera follows with a delay, so it gets time to come to rest behind the car before its
  // position is measured.
  car.world->Frames(120);
  const Vector3 target = f->target->position();
  Vector3 fwd = f->target->forward();
  // The heading is flattened and brought back to length 1, so a car standing slightly nose up or
  // down does not shorten the measured distance.
  fwd.y = 0;
  fwd = fwd / std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
  // Distance behind the target along its heading, positive behind and negative in front. For a
  // target at x = 10 facing +x and a camera at x = 4 it gives (10 - 4) * 1 = 6.
  auto behind = [&](const Vector3& p) { return (target.x - p.x) * fwd.x + (target.z - p.z) * fwd.z; };
  const Vector3 cam = f->transform()->position();
  EXPECT_NEAR(behind(cam), f->distance, 0.5f);
  EXPECT_NEAR(cam.y - target.y, f->height, 0.5f);
  // A one-time request in a static flag: the chase camera takes it, enters its reset mode and
  // clears it. Two frames later the camera must already be at 1.4 times its distance and 7.5 times
  // its height, so it jumps there and does not glide.
  CameraChanger::cameraFollowEnable = true;
  car.world->Frames(2);
  EXPECT_TRUE(f->resetMode);
  EXPECT_FALSE(CameraChanger::cameraFollowEnable) << "the request is served";
  const Vector3 high = f->transform()->position();
  EXPECT_NEAR(behind(high), 1.4f * f->distance, 0.5f);
  EXPECT_NEAR(high.y - target.y, 7.5f * f->height, 0.5f);
}

// Records the last pause state and counts the penalties, so the test can see what move-car asks of
// the race clock without running a race.
class StubTimer : public RaceTimer {
 public:
  bool paused = false;
  int penalties = 0;
  void SetPaused(bool p) override { paused = p; }
  void AddPenalty() override { ++penalties; }
};

TEST(MoveCar, PressPlaceApplyAndCancelWithTheRaceClock) {
  CarOnGround car;
  StubTimer timer;
  // The static pointer refers to a local object, so it is set back to null at the end of the test,
  // before the timer goes out of scope.
  RaceTimer::current = &timer;
  RespawnButton button;
  eng::Rigidbody* rb = car.vc->body();
  VehicleReset* reset = car.vc->GetComponent<VehicleReset>();
  const Vector3 start = car.vc->transform()->position();

  // The press only leaves a request; the car's reset component picks it up on the next frame,
  // makes the body kinematic, pauses the clock and brings up the ghost.
  button.RespawnCar();  // starts a placement
  car.world->Frames(1);
  EXPECT_TRUE(reset->inProgress);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_TRUE(timer.paused);
  PlaceRenderPosition* ghost = reset->instantiatedPlaceRender->GetComponent<PlaceRenderPosition>();
  car.world->Frames(1);
  // A drag worth 20 metres both ways goes well past the allowed box, so the ghost must stop at its
  // edges: 9 m from the start along x and 6 m along z.
  ghost->MoveBy(Vector2(20 * PlaceRenderPosition::kPixelsPerMetre, 20 * PlaceRenderPosition::kPixelsPerMetre));
  const Vector3 g = ghost->transform()->position();
  // Along the world axes whatever the heading (this car faces +x).
  EXPECT_NEAR(std::fabs(g.x - start.x), 9, 1e-3) << "the box around the start";
  EXPECT_NEAR(std::fabs(g.z - start.z), 6, 1e-3);

  // Cancelling resumes the race clock too, and charges nothing.
  button.CancelMovement();
  car.world->Frames(1);
  EXPECT_FALSE(reset->inProgress);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_FALSE(timer.paused);
  EXPECT_EQ(timer.penalties, 0);
  EXPECT_NEAR(car.vc->transform()->position().x, start.x, 0.05f);

  button.RespawnCar();
  car.world->Frames(2);
  // Fetched again after the new press, because the pointer from the cancelled placement may no
  // longer be valid.
  ghost = reset->instantiatedPlaceRender->GetComponent<PlaceRenderPosition>();
  // Three metres is inside the box in either direction, so the limit does not alter this move.
  ghost->MoveBy(Vector2(3 * PlaceRenderPosition::kPixelsPerMetre, 0));
  // Noted before the press that applies it, as the ghost is not needed once the car has been set
  // down. The penalty belongs to this step alone: the cancelled placement left the count at 0.
  const Vector3 to = ghost->transform()->position();
  button.RespawnCar();  // the second press applies
  car.world->Frames(1);
  EXPECT_FALSE(reset->inProgress);
  EXPECT_FALSE(timer.paused);
  EXPECT_EQ(timer.penalties, 1);
  EXPECT_NEAR(car.vc->transform()->position().x, to.x, 0.05f);
  EXPECT_NEAR(car.vc->transform()->up().y, 1, 1e-3) << "set down upright";
  RaceTimer::current = nullptr;
}

TEST(MoveCar, ThePressLiftsOnlyThePauseOfItsOwnHint) {
  eng::testing::ScopedWorld w{eng::InstallPhysics};
  auto* mgm = GameObject::Create("MainGameManager")->AddComponent<MainGameManager>();
  GameObject* hint = GameObject::Create("MoveCarHintTutorialPanel");
  mgm->moveCarHintTutorialPanel = hint;
  hint->SetActive(false);
  // The hint is hidden, so this pause belongs to someone else. The press must leave time stopped
  // and still record the request to move the car.
  eng::Time::timeScale = 0;  // paused by an ad, not by the hint
  RespawnButton().RespawnCar();
  EXPECT_EQ(eng::Time::timeScale, 0);
  EXPECT_TRUE(VehicleReset::moveCar);
  // The hint's own pause: the press puts the hint away and the game runs on.
  VehicleReset::moveCar = false;
  hint->SetActive(true);
  RespawnButton().RespawnCar();
  EXPECT_EQ(eng::Time::timeScale, 1);
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(VehicleReset::moveCar);
}

TEST(MoveCar, StuckTestNeedsSpinSlownessAndATiltOrALiftedWheel) {
  // The first row is stuck, and each of the last three changes one value of it, enough to say no.
  // Pitch runs from 0 to 360, so 345 means 15 degrees the other way, which is not tilted enough.
  // With a wheel off the ground no tilt is needed.
  struct Row {
    const char* what;
    float torque, rpm, speed, pitch;
    int grounded;
    bool stuck;
  } rows[] = {{"25 degrees nose up, spinning", 150, 60, 0.5f, 25, 4, true},
              {"345 degrees with four wheels down", 150, 60, 0.5f, 345, 4, false},
              {"a wheel in the air", 150, 60, 0.5f, 0, 3, true},
              {"moving", 150, 60, 1.0f, 25, 4, false},
              {"no torque", 100, 60, 0.5f, 25, 4, false},
              {"wheels still", 150, 30, 0.5f, 25, 4, false}};
  for (const Row& r : rows)
    EXPECT_EQ(VehicleReset::LooksStuck(r.torque, r.rpm, r.speed, r.pitch, r.grounded), r.stuck) << r.what;
}

TEST(Upgrades, EnginePowerFactorAdditiveAndItsExpiry) {
  // The factor and the running bonus multiply: 1.3 * 1.25 = 1.625 times the car's initial power.
  // The fuel bonus halves the consumption figure in the same way from its base value.
  CarOnGround car([] {
    keys::CarEngineMaxPowerModificator.Set(0, 1.3f);
    keys::EngineAdditive.Set(1);
    keys::EngineAdditiveEndTime.Set(1000);
    keys::FuelAdditive.Set(1);
    keys::FuelAdditiveEndTime.Set(1000);
  });
  VehicleUpgradeAndSetup* s = car.vc->GetComponent<VehicleUpgradeAndSetup>();
  EXPECT_NEAR(car.vc->engine.maxPower, s->initMaxPower * 1.625f, 1e-3);
  EXPECT_FLOAT_EQ(car.vc->fuel.efficiency, car.vc->fuel.baseEfficiency * 0.5f);
  // The power is worked out from the initial value each time and not from the current one;
  // otherwise a second call would multiply by 1.625 again.
  s->ChangeEngineMaxPower();  // applying again does not compound
  EXPECT_NEAR(car.vc->engine.maxPower, s->initMaxPower * 1.625f, 1e-3);
  // The end time is compared with the played time and is inclusive: at 1000 the bonus still runs,
  // at 1001 it is over. Expiry takes off only the bonus, keeps the bought factor of 1.3 and clears
  // the stored keys, so it cannot come back at the next spawn.
  MyRealTimePlayed::myRealtimeStatic = 1000;
  car.world->Frames(1);
  EXPECT_TRUE(s->engineAdditive) << "on up to its end second";
  MyRealTimePlayed::myRealtimeStatic = 1001;
  car.world->Frames(1);
  EXPECT_NEAR(car.vc->engine.maxPower, s->initMaxPower * 1.3f, 1e-3);
  EXPECT_FLOAT_EQ(car.vc->fuel.efficiency, car.vc->fuel.baseEfficiency);
  EXPECT_EQ(keys::EngineAdditive.Get(), 0);
  EXPECT_EQ(keys::FuelAdditiveEndTime.Get(), 0);
}

TEST(Upgrades, WheelSizeKeepsEachWheelsOwnRadiusAndScale) {
  // The buggy's rear wheels are larger than its front ones.
  CarOnGround car([] {
    keys::SelectedCar.Set(4);
    keys::PurchasedCar.Set(4, 1);
    keys::CarWheelSizeModificator.Set(4, 1.1f);
  });
  WheelController* front = car.vc->axles[0].leftWheel.wheelController;
  WheelController* rear = car.vc->axles[1].leftWheel.wheelController;
  // Each axle is multiplied from its own radius: 0.37 becomes 0.407 in front and 0.43 becomes
  // 0.473 at the rear. One radius shared by all wheels would fail one of the two checks.
  EXPECT_NEAR(front->tireRadius(), 0.37f * 1.1f, 1e-4);
  EXPECT_NEAR(rear->tireRadius(), 0.43f * 1.1f, 1e-4);
  // Wheel models are made at their tyre's size, so the upgrade scales each by its factor.
  EXPECT_NEAR(rear->Visual()->transform()->localScale().y, 1.1f, 1e-3);
  EXPECT_NEAR(front->Visual()->transform()->localScale().x, 1.1f, 1e-3);
}

// Factors the car service could not have written (a damaged store or cloud
// record) would leave the car unable to move: they read as no upgrade, with
// a warning.
TEST(Upgrades, AStoredFactorBeyondTheCarsUpgradesReadsAsNone) {
  // NaN is false in every comparison, so a simple test against the upper limit would let it
  // through. 2.0 is an ordinary number, but still more than the car's upgrades can give.
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, 2.0f};
  for (float f : bad) {
    SCOPED_TRACE(f);
    // Has to exist before the car, because the warnings are logged while the stored factors are
    // applied during the spawn.
    eng::Log::Capture cap;
    CarOnGround car([f] {
      keys::CarEngineMaxPowerModificator.Set(0, f);
      keys::CarWheelSizeModificator.Set(0, f);
    });
    VehicleUpgradeAndSetup* s = car.vc->GetComponent<VehicleUpgradeAndSetup>();
    EXPECT_FLOAT_EQ(car.vc->engine.maxPower, s->initMaxPower);
    WheelController* front = car.vc->axles[0].leftWheel.wheelController;
    EXPECT_TRUE(std::isfinite(front->tireRadius()));
    EXPECT_LT(front->tireRadius(), 1.0f);
    // The warning is required for NaN and for factors above 1. Negative infinity must be ignored
    // like the others, but no message is demanded for it.
    if (std::isnan(f) || f > 1) EXPECT_TRUE(cap.Contains("is beyond its upgrades", eng::LogLevel::Warning));
  }
}

TEST(Upgrades, DrivetrainAndAssistsFromTheCarsKeys) {
  struct Row {
    int drivetrain;
    float front, rear;
  } rows[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 1}, {7, 1, 1}};
  for (const Row& r : rows) {
    CarOnGround car([&] {
      keys::CarDrivetrain.Set(0, r.drivetrain);
      keys::CarEsp.Set(0, 0);
    });
    EXPECT_EQ(car.vc->axles[0].powerCoefficient, r.front) << r.drivetrain;
    EXPECT_EQ(car.vc->axles[1].powerCoefficient, r.rear) << r.drivetrain;
    // The ABS key is never written here while the stability key is 0, which separates a missing
    // key from one that was switched off.
    EXPECT_TRUE(car.vc->drivingAssists.abs.enabled) << "missing key: on";
    EXPECT_FALSE(car.vc->drivingAssists.stability.enabled);
  }
}

TEST(Upgrades, EngineSoundSetOfTheHighestUnbrokenUpgrade) {
  // Upgrades 1 and 3 are owned but 2 is not. The count stops at the gap, so the car sounds like
  // level 1 and not level 3.
  CarOnGround car([] {
    keys::EngineUpgrade1.Set(0, 1);
    keys::EngineUpgrade3.Set(0, 1);
  });
  EXPECT_EQ(VehicleUpgradeAndSetup::EngineSoundLevel(0), 1);
  VehicleUpgradeAndSetup* s = car.vc->GetComponent<VehicleUpgradeAndSetup>();
  EXPECT_EQ(s->currentEngineSound.get(), s->engineSoundUpgrade1.get());
  EXPECT_FALSE(s->engineSoundStock->activeSelf());
}


TEST(Paint, HeadlightColoursFromTheStoredOrDefaultColour) {
  auto near = [](const eng::Color& c, float r, float g, float b, float a) {
    return std::fabs(c.r - r) < 2e-3f && std::fabs(c.g - g) < 2e-3f && std::fabs(c.b - b) < 2e-3f && std::fabs(c.a - a) < 2e-3f;
  };
  EXPECT_TRUE(near(paint::HeadlightLens(1, 1, 1), 1, 1, 1, 0.2f));
  EXPECT_TRUE(near(paint::HeadlightEmission(1, 1, 1), 2, 2, 2, 2));
  // Each lens channel is 0.6 + 0.4 * c, so 0.3 gives 0.72: the glass stays pale. The emission is 2
  // * c cubed, so 0.3 gives 0.054 and 0.98 gives 1.882, which makes the light itself much stronger
  // in colour.
  EXPECT_TRUE(near(paint::HeadlightLens(0.98f, 1, 0.3f), 0.992f, 1, 0.72f, 0.2f));
  EXPECT_TRUE(near(paint::HeadlightEmission(0.98f, 1, 0.3f), 1.882f, 2, 0.054f, 2));
}

TEST(Paint, StoredColoursReachTheCarAndRepaintsReuseEachRenderersCopy) {
  CarOnGround car([] {
    keys::CarColorR.Set(0, 0.1f);
    keys::CarColorG.Set(0, 0.2f);
    keys::CarColorB.Set(0, 0.9f);
    keys::TintColorR.Set(0, 0.05f);
  });
  VehicleController& vc = *car.vc;
  ASSERT_FALSE(vc.coloredRenderers.empty());
  eng::Renderer* body = vc.coloredRenderers[0];
  EXPECT_FLOAT_EQ(body->sharedMaterials[0]->GetColor("_BodyColor").b, 0.9f);
  EXPECT_NE(body->sharedMaterials[0], vc.carBodyMaterial) << "the paint asset itself stays as authored";
  EXPECT_FLOAT_EQ(vc.glassRenderers[0].glassRenderer->sharedMaterials[0]->GetColor("_BaseColor").a, 0.65f);
  eng::Renderer* lamp = vc.headlightRenderers[0];
  // Keeps hold of the lamp's own material, to be compared after the repaints and read for the new
  // colour.
  const auto lens = lamp->sharedMaterials[0];
  EXPECT_NE(lens, vc.headlightMaterial);
  keys::HeadlightColorG.Set(0, 0.5f);
  // Painted twice on purpose: the material must be changed in place both times. A new copy on
  // either call would leave the lamp with a different material from the one kept above.
  paint::PaintHeadlightsFromSavedColors(vc, 0);
  paint::PaintHeadlightsFromSavedColors(vc, 0);
  EXPECT_EQ(lamp->sharedMaterials[0], lens) << "one copy per renderer, however often it is painted";
  // With green at full the emission's alpha is 2; lowering the stored green to 0.5 must raise it
  // to 3.5.
  EXPECT_FLOAT_EQ(lens->GetColor("_EmissionColor").a, 3.5f);
  EXPECT_FLOAT_EQ(vc.arrowsRenderers[0]->sharedMaterials[0]->GetColor("_BaseColor").r, 1) << "arrows default to red";
}

TEST(Paint, AMissionCarKeepsItsColoursAndTheStockRimIsNeverPainted) {
  CarOnGround car([] {
    keys::MissionCar.Set(1);
    keys::CarColorR.Set(0, 0.1f);
    keys::RimsColorR.Set(0, 0.3f);
  });
  VehicleController& vc = *car.vc;
  // The same material object as the car's asset, so a mission car is not even given its own copy,
  // although a body colour is stored.
  EXPECT_EQ(vc.coloredRenderers[0]->sharedMaterials[0], vc.carBodyMaterial);
  // Cleared so that the mission rule cannot be what keeps the rim unpainted in the next step.
  keys::MissionCar.Set(0);
  eng::Renderer* rim = vc.axles[0].leftWheel.wheelController->Visual()->GetComponentInChildren<eng::Renderer>(true);
  const auto before = rim->sharedMaterials[0];
  // The second argument is the rim set: 0 leaves the stock rim's material untouched, while 2 on
  // the very same renderer applies the stored red. The second call shows that the first was
  // refused because of the set alone.
  paint::PaintRimsFromSavedColors(vc, 0);
  EXPECT_EQ(rim->sharedMaterials[0], before);
  paint::PaintRimsFromSavedColors(vc, 2);
  EXPECT_FLOAT_EQ(rim->sharedMaterials[0]->GetColor("_BaseColor").r, 0.3f);
}


TEST(MoveCar, OverTheMapBorderOnlyCancelIsOffered) {
  // The border box reaches from x = 35 to 45 and from z = 30 to 50, with its top at y = 2. Both
  // buttons start hidden, so whichever one shows later was switched on by the placement.
  json extra = json::parse(R"([
    {"id": 40, "name": "Border", "tag": "MapBorder", "transform": {"position": [40, 1, 40]},
     "components": [{"type": "BoxCollider", "size": [10, 2, 20]}]},
    {"id": 41, "name": "HUD", "components": [{"type": "GameUIManager", "ApplyMovementButton": "@42", "CancelMovementButton": "@43"}],
     "children": [{"id": 42, "name": "Apply", "active": false}, {"id": 43, "name": "Cancel", "active": false}]}
  ])");
  CarOnGround car({}, false, extra);
  GameObject* apply = GameObject::Find("HUD")->transform()->Find("Apply")->gameObject();
  GameObject* cancel = GameObject::Find("HUD")->transform()->Find("Cancel")->gameObject();
  RespawnButton().RespawnCar();
  car.world->Frames(2);
  VehicleReset* reset = car.vc->GetComponent<VehicleReset>();
  ASSERT_TRUE(reset->instantiatedPlaceRender);
  PlaceRenderPosition* ghost = reset->instantiatedPlaceRender->GetComponent<PlaceRenderPosition>();
  // The car faces +x; the border's top lies 5 to 9 m ahead.
  ghost->MoveBy(Vector2(0, 7 * PlaceRenderPosition::kPixelsPerMetre));
  // No frame runs after the move, so the buttons and the ghost's colour must be updated by the
  // move itself. Over the border the player can only cancel, and the car cannot be set down there.
  EXPECT_FALSE(apply->activeSelf());
  EXPECT_TRUE(cancel->activeSelf());
  EXPECT_EQ(ghost->placeRenderMaterial->GetColor("_BaseColor"), ghost->outOfGameZoneColor);
  // Moving back by the same amount must undo the refusal, so the border is tested anew on each
  // move and is not remembered.
  ghost->MoveBy(Vector2(0, -7 * PlaceRenderPosition::kPixelsPerMetre));
  EXPECT_TRUE(apply->activeSelf());
  EXPECT_FALSE(cancel->activeSelf());
  EXPECT_NEAR(ghost->transform()->position().y, 2, 0.05f) << "two metres over the ground";
}

}  // namespace
}  // namespace offroad
