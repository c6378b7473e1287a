/*
 * Runs one car: it sets up the modules and wheels, steps them, and turns collisions into sound and
 * damage. Start, or the first Update, calls Initialize, which builds the wheel list from the axles
 * and binds the modules to the car. Update then measures motion and, on an active car, looks up
 * the ground and passes engine torque through the gearbox to the axles. Rest damping follows,
 * using the grounded count and load found earlier in the step. SetActive switches between driven
 * and parked; a parked car skips the drivetrain. Collision handling reads the acceleration that
 * Update last stored.
 */
#include "vehicle/vehicle_controller.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"  // before physics.h, which needs it
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/light.h"
#include "platform/render/texture.h"
#include "platform/render/renderer.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using eng::Log;
using eng::Time;

// Bound at construction, so input has its car even before Initialize binds the other modules.
VehicleController::VehicleController() { input.vc = this; }
VehicleController::~VehicleController() = default;

eng::Rigidbody* VehicleController::body() const { return vehicleRigidbody.get(); }

void VehicleController::Awake() {
  // The material indexes are filled before the host is asked to apply its saved paint.
  BuildPaintIndexes();
  VehicleHost* host = VehicleHost::current;
  if (host && !host->DontPaint()) host->ApplySavedPaint(*this);
}

void VehicleController::BuildPaintIndexes() {
  if (colorizeType != ColorizeType::FindMaterial) return;
  // 999 remains for a renderer that is null or has no slot with the body material, so it has to be
  // read as "no slot", not used as an index.
  coloredRenderersMaterialIndexes.assign(coloredRenderers.size(), 999);
  for (size_t i = 0; i < coloredRenderers.size(); ++i) {
    const eng::Renderer* r = coloredRenderers[i];
    if (!r || !carBodyMaterial) continue;
    // The last slot holding the body material.
    for (size_t k = 0; k < r->sharedMaterials.size(); ++k)
      if (r->sharedMaterials[k] == carBodyMaterial) coloredRenderersMaterialIndexes[i] = int32_t(k);
  }
}

void VehicleController::Start() {
  // The step is a global setting, so lowering it here affects everything that runs on the fixed
  // step, not just this car.
  if (Time::fixedDeltaTime > 0.017f) {
    Time::fixedDeltaTime = 0.017f;
    // The game has no editor to point at, so the warning ends with what it did.
    Log::Warning(
        "Using fixed delta time setting higher than 0.017 is not recommended. Changing fixed delta time to 0.017.");
  }
  Initialize();
}

// Acts only on a change of state: a second SetActive(false) doesn't add the parking brake torque
// again.
void VehicleController::SetActive(bool a) {
  if (a && !active) Activate();
  if (!a && active) Suspend();
  active = a;
}

void VehicleController::Activate() {
  active = true;
  if (engine.runOnEnable && !engine.isRunning) engine.Start();
  effects.lights.enabled = true;
  for (Wheel* w : wheels) {
    // Clears the brake torque that Suspend left on the wheels.
    w->SetBrakeTorque(0);
    w->Activate();
  }
  sound.Enable();
}

void VehicleController::Suspend() {
  active = false;
  if (engine.stopOnDisable && engine.isRunning) engine.Stop();
  effects.lights.enabled = false;
  for (Wheel* w : wheels) {
    // The gearbox stops writing torque while suspended: the last value would
    // keep pushing the parked car against its brakes.
    w->SetMotorTorque(0);
    // Holds the car with a fifth of the maximum brake torque, scaled by each wheel's
    // brakeCoefficient. It is added to whatever torque is already on the wheel, up to the maximum.
    w->SetBrakeIntensity(0.2f);
    w->Suspend();
  }
  sound.Disable();
}

// Binds the modules to the car and puts it in its starting state. The wheel list holds pointers
// into axles, so adding or removing axles afterwards leaves them dangling until this runs again.
void VehicleController::Initialize() {
  vehicleRigidbody = GetComponent<eng::Rigidbody>();
  if (eng::Rigidbody* rb = body()) {
    rb->SetMaxAngularVelocity(10.0f);
    // Kept because RestDamping raises the drag and needs a value to return to.
    initialDrag = rb->drag();
  }
  // A component assigned beforehand takes precedence; the scene is searched only when there is
  // none.
  if (!groundDetection) groundDetection = FindGroundDetectionComponent();
  steering.Initialize(this);
  wheels.clear();
  wheels.reserve(axles.size() * 2);
  for (Axle& a : axles) {
    a.Initialize(this);
    wheels.push_back(&a.leftWheel);
    wheels.push_back(&a.rightWheel);
  }
  engine.Initialize(this);
  transmission.Initialize(this);
  sound.Initialize(this);
  effects.Initialize(this);
  damage.Initialize(this);
  fuel.vc = this;
  // A trailer that starts detached is suspended ahead of its own setup, so trailer.Initialize sees
  // active as false.
  if (trailer.isTrailer && !trailer.attached) Suspend();
  trailer.Initialize(this);
  input.vc = this;
  drivingAssists.vc = this;
  flipOver.vc = this;
  metrics.vc = this;
  // Called directly, not through SetActive, which would do nothing because the flag already has
  // the wanted value.
  if (active)
    Activate();
  else
    Suspend();
  if (tracks.trackedVehicle) {
    tracks.Initialize(this);
    if (tracks.wheelEnlargementCoefficient > 1 && !wheels.empty()) {
      float ksum = 0;
      int n = 0;
      for (Wheel* w : wheels) {
        WheelController* wc = w->wheelController;
        if (!wc) continue;
        float r = wc->radius();
        float r2 = r * tracks.wheelEnlargementCoefficient;
        wc->SetRadius(r2);
        // Raising the wheel by the growth in radius keeps its lowest point where it was: a radius
        // of 0.4 with coefficient 1.5 becomes 0.6, and the wheel moves up 0.2.
        wc->transform()->SetPosition(wc->transform()->position() + wc->transform()->up() * (r2 - r));
        wc->SetCamber(0.0f);
        if (r > 0) {
          ksum += r2 / r;
          ++n;
        }
      }
      // A larger wheel turns the same torque into less force at the ground, so gearing and brake
      // torque grow by the mean radius ratio, 1.5 in the example above. Without a usable wheel the
      // factor is 1.
      float k = n > 0 ? ksum / float(n) : 1.0f;
      transmission.gearMultiplier *= k;
      brakes.maxTorque *= k;
    }
    // Slip is capped at 1, so an infinite threshold means the wheels of a tracked vehicle never
    // report slip.
    forwardSlipThreshold = sideSlipThreshold = Mathf::Infinity;
  }
  initialized = true;
}

GroundDetection* VehicleController::FindGroundDetectionComponent() {
  auto all = eng::FindObjectsOfType<GroundDetection>();
  if (all.size() >= 2)
    Log::Warning(
        "More than one GroundDetection component was found in the scene, only one is needed and so only the first "
        "one will be used.");
  return all.empty() ? nullptr : all.front();
}

// Fills in a starting setup. Axles are built from the child wheel controllers only when none
// exist, but existing axles also have their geometry and power share reset. If no axle results, it
// returns before Initialize.
void VehicleController::SetDefaults() {
  sound.SetDefaults();
  groundDetection = FindGroundDetectionComponent();
  if (axles.empty()) {
    auto wcs = gameObject()->GetComponentsInChildren<WheelController>();
    std::vector<WheelController*> left, right;
    int center = 0;
    for (WheelController* wc : wcs) {
      int s = wc->VehicleSide();
      // A controller left on Auto gets its side from its position relative to the car; negative
      // counts as left, positive as right and zero as centre.
      if (s == WheelController::Auto) s = WheelController::DetermineSide(wc->transform()->position(), *transform());
      if (s < 0)
        left.push_back(wc);
      else if (s > 0)
        right.push_back(wc);
      else
        ++center;
    }
    if (wcs.empty()) {
      Log::Warning("No WheelControllers found. You will have to add WheelControllers or setup axles manually.");
    } else if (left.empty() && right.empty() && center > 1) {
      Log::Warning(
          "No Left or Right wheels have been found but multiple Center wheels found. Check if vehicle side is set "
          "properly inside WheelController inspectors.");
    } else if (left.size() != right.size()) {
      Log::Warning("There is unequal number of Left and Right wheels (L:" + std::to_string(left.size()) +
                   ", R:" + std::to_string(right.size()) +
                   "). You will have to assign WheelControllers to axles manually in the inspector of "
                   "VehicleController.");
    } else {
      // Sorts front to back by position along the car, so that equal places in the two lists form
      // an axle: wheels at z 1.4 and -1.3 become axle 0 and axle 1.
      auto byZ = [this](WheelController* a, WheelController* b) { return GetWheelZPosition(*a) > GetWheelZPosition(*b); };
      std::sort(left.begin(), left.end(), byZ);
      std::sort(right.begin(), right.end(), byZ);
      for (size_t i = 0; i < left.size(); ++i) {
        Axle a;
        a.leftWheel.wheelController = left[i];
        a.rightWheel.wheelController = right[i];
        axles.push_back(a);
      }
    }
  }
  if (axles.empty()) {
    Log::Warning(
        "WheelControllers do not exist or not properly set up. Skipping axle initialization - axles will have to be "
        "assigned manually.");
    return;
  }
  for (Axle& a : axles) {
    a.geometry = Axle::Geometry();
    a.powerCoefficient = 1;
  }
  Axle& front = axles.front();
  front.geometry.steerCoefficient = 1;
  float maxSpring = front.leftWheel.wheelController ? front.leftWheel.wheelController->springMaximumForce() : 0.0f;
  front.geometry.antiRollBarForce = 0.5f * maxSpring;
  // With a maximum spring force of 10000 the front bar gets 5000 and the rear 4000. On a one-axle
  // vehicle both lines write the same axle and this later one wins.
  axles.back().geometry.antiRollBarForce = maxSpring / 2.5f;
  axles.back().handbrakeCoefficient = 1;
  for (Axle& a : axles) a.Initialize(this);
  Initialize();
}

// Returns 1 forwards, -1 backwards and 0 without a body or at exactly zero speed. There is no dead
// zone, so a nearly still car can flip between signs.
int VehicleController::Direction() const {
  eng::Rigidbody* rb = body();
  if (!rb) return 0;
  float z = transform()->InverseTransformDirection(rb->velocity()).z;
  return z > 0 ? 1 : (z < 0 ? -1 : 0);
}

// Estimates road speed in m/s from the powered axles: mean rpm times mean radius times the rpm to
// rad/s factor. Two axles at 500 rpm with 0.35 m wheels give 500 * 0.35 * 0.10472, about 18.3.
// With no powered axle the body's own forward speed is used.
float VehicleController::WheelSpeed() const {
  int n = 0;
  float R = 0, T = 0;
  for (const Axle& a : axles) {
    if (!a.IsPowered()) continue;
    ++n;
    R += std::fabs(a.RPM());
    T += a.leftWheel.Radius() + a.rightWheel.Radius();
  }
  if (n == 0) return std::fabs(forwardVelocity);
  return (R / float(n)) * (T / (2.0f * float(n))) * 0.10472f;
}

float VehicleController::GetLoad() const {
  float p = engine.maxPower != 0 ? engine.power / engine.maxPower : 0.0f;
  return Mathf::Clamp01(0.4f * engine.RPMPercent() + 0.6f * p);
}

// Stops at the first skidding wheel and stores the answer in wheelSkid, so the flag is only as
// fresh as the last call.
bool VehicleController::DetectWheelSkid() {
  for (Wheel* w : wheels) {
    if (w->HasSideSlip()) {
      wheelSkid = true;
      return true;
    }
  }
  wheelSkid = false;
  return false;
}

bool VehicleController::DetectWheelSpin() {
  for (const Axle& a : axles) {
    if (a.WheelSpin()) {
      wheelSpin = true;
      return true;
    }
  }
  wheelSpin = false;
  return false;
}

// Both ends are axle indexes and last is included. Out-of-range values are trimmed: (-1, 0)
// returns the two wheels of the first axle, left before right.
std::vector<Wheel*> VehicleController::GetWheels(int first, int last) {
  std::vector<Wheel*> out;
  for (int i = std::max(first, 0); i <= last && i < int(axles.size()); ++i) {
    out.push_back(&axles[size_t(i)].leftWheel);
    out.push_back(&axles[size_t(i)].rightWheel);
  }
  return out;
}

float VehicleController::GetAverageWheelRPM() const {
  if (wheels.empty()) return 0.0f;
  float s = 0;
  // No absolute value is taken, so wheels with opposite rpm signs cancel out in the mean.
  for (const Wheel* w : wheels) s += w->smoothRPM;
  return s / float(wheels.size());
}

float VehicleController::GetRawAverageWheelRPM() const {
  if (wheels.empty()) return 0.0f;
  float s = 0;
  for (const Wheel* w : wheels) s += w->RPM();
  return s / float(wheels.size());
}

// The rpm a wheel would have if it rolled without slip at the car's forward speed: 10 m/s on a
// 0.35 m radius gives about 273. It is unsigned, and 0 for a wheel without radius.
float VehicleController::GetCorrectWheelRpm(const Wheel& w) const {
  float r = w.Radius();
  return r > 0 ? std::fabs(forwardVelocity) / (2.0f * Mathf::PI * r) * 60.0f : 0.0f;
}

float VehicleController::GetWheelZPosition(const WheelController& wc) const {
  return transform()->InverseTransformPoint(wc.transform()->position()).z;
}

void VehicleController::SurfaceLookup() {
  groundedCount = 0;
  GroundDetection* gd = groundDetection;
  // Without ground detection the grounded count stays 0, which also keeps RestDamping from newly
  // freezing an active car.
  if (!gd) return;
  const bool inWater = VehicleHost::current && VehicleHost::current->InWater();
  for (Wheel* w : wheels) {
    WheelController* wc = w->wheelController;
    if (!wc) continue;
    const GroundDetection::GroundEntity* e = nullptr;
    if (gd->TryGetEntry(wc, e) && e && !inWater) {
      wc->SetActiveFrictionPreset(e->frictionPresetEnum);
      // A reduction below 1 would multiply the drive force: it reads as 1,
      // and the shared scene record is left as authored.
      wc->powerReduction = Mathf::Max(1.0f, e->powerReduction);
      wc->speedReduction = e->speedReduction;
    } else {
      // In water or on unlisted ground both reductions return to neutral, but the friction preset
      // set earlier stays in force.
      wc->powerReduction = 1;
      wc->speedReduction = 1;
    }
    if (wc->isGrounded()) ++groundedCount;
  }
  wheelsIsNotOnGround = groundedCount == 0;
}

// Freezes a nearly still car by raising its drag, and restores the drag on release. An active car
// needs low speed, little input, low load and at least three grounded wheels; a parked one needs
// low speed and freezeWhenInactive. With freezeWhenStill off, frozen is left as it is.
void VehicleController::RestDamping() {
  eng::Rigidbody* rb = body();
  if (!rb) return;
  int g = active ? groundedCount : 0;
  if (freezeWhenStill) {
    float speed = Vec3::Magnitude(velocity);
    // The input's size, not its sign: pulled back it asks for reverse, and a
    // sequential box backing off at idle load would be held by the damping.
    if (active)
      frozen = speed < 1.0f && std::fabs(input.Vertical()) < 0.5f && g >= 3 && load < 0.1f;
    else
      frozen = speed < 0.2f && freezeWhenInactive;
  }
  if (frozen) {
    float d = rb->drag();
    // Drag climbs gradually towards 50: from 0 at a 0.017 s step it reaches 0.85, then about 1.69,
    // so the car settles instead of stopping dead.
    rb->SetDrag(d + (50.0f - d) * Mathf::Clamp01(Time::deltaTime));
  } else if (wasFrozen) {
    // Runs once, on the step the freeze ends, so drag set elsewhere isn't overwritten on every
    // later step.
    rb->SetDrag(initialDrag);
  }
  wasFrozen = frozen;
  // Only a car standing braked holds sideways: the side friction of a moving
  // or coasting car is the tyre curve's alone.
  const bool hold = frozen && active && (brakes.active || input.Handbrake() > 0);
  for (Wheel* w : wheels)
    if (w->wheelController) w->wheelController->holdAtRest = hold;
}

void VehicleController::Update() {
  sound.Update();
  if (!initialized) Initialize();
  eng::Rigidbody* rb = body();
  const float dtF = Time::fixedDeltaTime;

  prevVelocity = velocity;
  velocity = rb ? transform()->InverseTransformDirection(rb->velocity()) : Vector3(0.0f);
  forwardVelocity = velocity.z;
  // Divides by the fixed step, which presumes one Update per fixed step: dropping from 10 to 9.5
  // m/s in 0.017 s gives about -29. The vectors are in the car's own axes, so turning also shows
  // up as acceleration.
  acceleration = dtF > 0 ? (velocity - prevVelocity) / dtF : Vector3(0.0f);
  forwardAcceleration = acceleration.z;

  // Placed outside the active branch so that a stop requested by Suspend still advances on a
  // parked car.
  if (engine.starting || engine.stopping) engine.Update();
  for (Wheel* w : wheels) w->Update();
  brakes.Update(this);

  if (active) {
    load = GetLoad();
    DetectWheelSkid();
    DetectWheelSpin();
    for (Axle& a : axles) a.Update();
    SurfaceLookup();
    if (!trailer.isTrailer) {
      engine.Update();
      // The gearbox is updated before torque and rpm are converted, so a gear change made here
      // already counts in this step's split.
      transmission.Update();
      float torque = transmission.TransmitTorque(engine.Torque());
      float rpm = transmission.TransmitRPM(engine.RPM());
      transmission.TorqueSplit(torque, rpm);
    }
    drivingAssists.Update();
    steering.Steer();
    steering.AdjustGeometry();
    fuel.Update();
  } else {
    groundedCount = 0;
  }
  flipOver.Update();
  // Has to follow SurfaceLookup and the load calculation, whose results decide whether the car may
  // freeze.
  RestDamping();
  effects.UpdateEffects();

  // A parked body that fell asleep gets no wheel step; it wakes as soon as
  // the driver asks for anything or the drivetrain pushes.
  if (rb && rb->IsSleeping() && active) {
    bool wants = input.vertical != 0 || input.horizontal != 0 || input.handbrake != 0;
    for (Wheel* w : wheels) wants = wants || w->MotorTorque() != 0;
    if (wants) rb->WakeUp();
  }
}

void VehicleController::KeepCollision(const eng::Collision& c) {
  // The copy is reused after the first contact, which avoids an allocation on every collision
  // step. It outlives the contact, so hasCollisionInfo tells whether it is current.
  if (collisionInfo)
    *collisionInfo = c;
  else
    collisionInfo = std::make_unique<eng::Collision>(c);
  hasCollisionInfo = true;
}

// Only records the contact; crash sound and damage are left to the stay callback.
void VehicleController::OnCollisionEnter(const eng::Collision& c) {
  collisionState = VehicleCollisionState::Enter;
  KeepCollision(c);
}

void VehicleController::OnCollisionStay(const eng::Collision& c) { CollisionStep(c); }

void VehicleController::OnCollisionExit(const eng::Collision&) {
  collisionState = VehicleCollisionState::None;
  hasCollisionInfo = false;
}

void VehicleController::CollisionStep(const eng::Collision& c) {
  KeepCollision(c);
  collisionState = VehicleCollisionState::Stay;
  const uint64_t h = c.id;
  // This is the change in the car's velocity over the last Update, not a force reported by the
  // contact.
  const float a = Vec3::Magnitude(acceleration);
  // One contact sounds at most once: on its first stay whose acceleration is
  // over the threshold. The contact is latched only then, so a contact that
  // starts soft and then hits hard still sounds.
  if (h != damage.previousCollisionHash && a > damage.decelerationThreshold) {
    sound.crashComponent.Play(this);
    if (damage.enabled) {
      damage.damage += a;
      damage.Enqueue(c, a);  // adds it again unless the other object's tag is ignored
    }
    damage.previousCollisionHash = h;
  }
}

ENG_REGISTER_COMPONENT(VehicleController);

}  // namespace offroad
