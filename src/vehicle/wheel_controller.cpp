/*
 * Simulates one wheel with rays instead of a wheel collider: it finds the ground under the tyre,
 * sets the spring and damper, works out slip and grip, and pushes the car's body at the contact.
 * Data passes through the steps of FixedUpdate in a fixed order, mostly by way of the shared
 * spring, wheel, wheelHit and friction structs, and hasHit tells the later steps whether there is
 * ground. Some inputs come from the step before, such as the wheel axes used for the rays and the
 * spin used for slip. Awake must have run Initialize before a step does anything.
 */
#include "vehicle/wheel_controller.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/wheel_ray_pass.h"

namespace offroad {

using eng::Log;

namespace {
constexpr float kRad2Deg = 57.29578f;
}  // namespace

// ---------------------------------------------------------------- set-up

void WheelController::Awake() {
  WheelRayPass::Get().Add(this);
  trans_ = transform();
  // Layer 2 is masked out whatever scanIgnoreLayers holds, and SetScanIgnoreLayers does the same.
  // The mask is cached, so a change written straight to scanIgnoreLayers after this does not reach
  // the rays.
  rayMask_ = ~(scanIgnoreLayers.value | (1 << 2));
  // Taken before anything changes the side grip, because both SetActiveFrictionPreset overloads
  // restore the coefficient from this copy.
  sFriction.initialForceCoefficient = sFriction.forceCoefficient;
  Initialize();
}

// Fills in what was left unset and derives the rest. The order matters: the parent is needed to
// find the side, the side places the rim, and the scan grid needs the radius and width.
void WheelController::Initialize() {
  if (!parent) {
    // The search starts at the wheel's own object and climbs, so the nearest object with a
    // Rigidbody becomes the parent. If none is found, parentRigidbody stays null and FixedUpdate
    // stops early.
    for (eng::Transform* t = trans_; t; t = t->parent()) {
      if (t->gameObject()->GetComponent<eng::Rigidbody>()) {
        parent = t->gameObject();
        break;
      }
    }
  }
  if (spring.forceCurve.length() == 0) spring.forceCurve = AnimationCurve({Keyframe(0, 0), Keyframe(1, 1)});
  if (damper.dampingCurve.length() == 0) damper.dampingCurve = AnimationCurve({Keyframe(0, 0), Keyframe(100, 400)});
  if (wheel.camberCurve.length() == 0) wheel.camberCurve = AnimationCurve({Keyframe(0, 0), Keyframe(1, 0)});
  if (!activeFrictionPreset) activeFrictionPreset = &FrictionPreset::Get(activeFrictionPresetEnum);
  // The sign of x in the parent's space decides the side, and exactly 0 counts as right. Elsewhere
  // left is -1, right is 1 and any other value is 0, which cancels the rim offset and the camber
  // turn.
  if (vehicleSide == Auto) {
    Vector3 local = parent ? parent->transform()->InverseTransformPoint(trans_->position()) : trans_->localPosition();
    vehicleSide = local.x >= 0 ? Right : Left;
  }
  if (wheel.visual) {
    visualTrans_ = wheel.visual->transform();
    wheel.worldPosition = visualTrans_->position();
    wheel.up = visualTrans_->up();
    wheel.forward = visualTrans_->forward();
    wheel.right = visualTrans_->right();
    if (wheel.nonRotating) {
      wheel.nonRotatingPostionOffset =
          trans_->InverseTransformDirection(wheel.nonRotating->transform()->position() - visualTrans_->position());
    }
  }
  wheel.inertia = wheel.mass * wheel.tireRadius * wheel.tireRadius;
  BuildRim();
  InitializeScanParams();
  parentRigidbody = parent ? parent->GetComponent<eng::Rigidbody>() : nullptr;
  // The spring starts fully extended with equal current and previous lengths, so no false velocity
  // is carried into the first step.
  spring.length = spring.maxLength;
  spring.prevLength = spring.length;
  initialized_ = true;
}

// Creates the rim object in any case, since other code may use its transform, but gives it a
// collider only when useRimCollider is set and there is a visual.
void WheelController::BuildRim() {
  float side = float(vehicleSide == Left ? -1 : vehicleSide == Right ? 1 : 0);
  eng::GameObject* rim = eng::GameObject::Create("RimCollider", trans_);
  rim->transform()->SetPosition(trans_->position() + trans_->right() * (wheel.rimOffset * side));
  rim->SetLayer(eng::Physics::kIgnoreRaycastLayer);
  wheel.rim = rim;
  wheel.rimCollider = rim->transform();
  if (!useRimCollider || !wheel.visual) return;
  // A convex band of the tyre's width over the upper arc of the tyre, 10 to
  // 170 degrees from the front over the top: it keeps the rim off walls and
  // rocks where the rays see nothing, and stays clear of the ground the rays
  // already carry.
  std::vector<Vector3> verts;
  const float r = wheel.tireRadius, hw = wheel.width * 0.5f;
  for (int i = 0; i <= 8; ++i) {
    // Nine angles with two points each make 18 vertices: i = 0 gives 10 degrees at the front, i =
    // 4 gives 90 at the top and i = 8 gives 170 at the back.
    float a = (10.0f + 160.0f * float(i) / 8.0f) * Mathf::Deg2Rad;
    Vector3 p(0, r * std::sin(a), r * std::cos(a));
    verts.push_back(p + Vector3(-hw, 0, 0));
    verts.push_back(p + Vector3(hw, 0, 0));
  }
  auto* mc = rim->AddComponent<eng::MeshCollider>();
  rimBand_ = mc;
  mc->SetConvex(true);
  mc->SetMesh(std::move(verts), {});
  eng::PhysicMaterial m;
  m.staticFriction = m.dynamicFriction = 0;
  m.bounciness = 0.3f;
  mc->SetMaterial(m);
}

// Lays out the ray grid across the tyre's width and length and stores how far the tyre's underside
// lies below the wheel centre at each ray. With r = 0.4 and five forward rays, y runs -0.4, -0.2,
// 0, 0.2, 0.4, and curvatureOffset is about 0, 0.346, 0.4, 0.346, 0. It must run again whenever
// radius, width or resolution changes.
void WheelController::InitializeScanParams() {
  const float r = wheel.tireRadius, w = wheel.width;
  const int F = forwardScanResolution > 0 ? forwardScanResolution : 1;
  const int S = sideToSideScanResolution > 0 ? sideToSideScanResolution : 1;
  const float stepX = S == 1 ? 1.0f : w / float(S - 1);
  const float stepY = F == 1 ? 1.0f : 2.0f * r / float(F - 1);
  wheelHits.assign(size_t(F * S), WheelHit{});
  for (int i = 0; i < S; ++i) {
    float x = S == 1 ? 0.0f : -w * 0.5f + float(i) * stepX;
    for (int j = 0; j < F; ++j) {
      float y = -r + float(j) * stepY;
      WheelHit& h = wheelHits[size_t(j + i * F)];
      h.offset = Vector2(x, y);
      // The tiny term avoids 0/0 for a zero radius, and the clamp keeps rounding from pushing asin
      // outside its domain.
      h.angleForward = std::asin(Mathf::Clamp(y / (r + 0.000001f), -1.0f, 1.0f));
      h.curvatureOffset = r * std::cos(h.angleForward);
    }
  }
  // RayInputsNow carries this number, so rays cast for an older grid can be told apart from those
  // of the new one.
  ++scanVersion_;
  raycastCommands_.assign(wheelHits.size(), eng::RaycastCommand{});
  raycastHits_.assign(wheelHits.size(), eng::RaycastHit{});
}

void WheelController::OnDestroy() {
  // The pass was given this pointer in Awake, so it has to be dropped before the object goes away.
  WheelRayPass::Get().Remove(this);
  raycastCommands_.clear();
  raycastCommands_.shrink_to_fit();
  raycastHits_.clear();
  raycastHits_.shrink_to_fit();
}

// ---------------------------------------------------------------- properties

void WheelController::SetBrakeTorque(float t) {
  // NaN fails the t < 0 test and so is zeroed without a warning, as is positive infinity; a
  // negative value is zeroed with one.
  if (t < 0 || !std::isfinite(t)) {
    if (t < 0) Log::Warning("Brake torque must be positive and so was set to 0.");
    wheel.brakeTorque = 0;
    return;
  }
  wheel.brakeTorque = t;
}

void WheelController::SetRadius(float r) {
  wheel.tireRadius = r;
  InitializeScanParams();
}

// The curve is read at spring.length / maxLength, so top is the camber at full compression and
// bottom the camber at full extension.
void WheelController::SetCamber(float top, float bottom) {
  wheel.camberCurve = AnimationCurve({Keyframe(0, top), Keyframe(1, bottom)});
}

void WheelController::SetForwardScanResolution(int r) {
  if (r <= 0) {
    Log::Warning("Forward scan resolution must be > 0.");
    r = 1;
  }
  forwardScanResolution = r;
  InitializeScanParams();
}

void WheelController::SetSideToSideScanResolution(int r) {
  if (r <= 0) {
    Log::Warning("Side to side scan resolution must be > 0.");
    r = 1;
  }
  sideToSideScanResolution = r;
  InitializeScanParams();
}

void WheelController::SetVisual(eng::GameObject* v) {
  wheel.visual = v;
  visualTrans_ = v ? v->transform() : nullptr;
}

void WheelController::SetScanIgnoreLayers(eng::LayerMask m) {
  scanIgnoreLayers = m;
  rayMask_ = ~(m.value | (1 << 2));
}

Vector3 WheelController::SpringTravelPoint() const {
  // trans_ is cached in Awake, so the fallback lets this be called earlier.
  eng::Transform* t = trans_ ? trans_ : transform();
  return t->position() - t->up() * spring.length;
}

Vector3 WheelController::pointVelocity() const {
  return parentRigidbody ? parentRigidbody->GetPointVelocity(wheel.worldPosition) : Vector3(0.0f);
}

void WheelController::SetActiveFrictionPreset(FrictionPresetEnum e) {
  activeFrictionPresetEnum = e;
  activeFrictionPreset = &FrictionPreset::Get(e);
  // A new surface brings the side grip back to what was authored (the
  // stability aid raises it for one frame at a time).
  sFriction.forceCoefficient = sFriction.initialForceCoefficient;
}

// Keeps the address of p, which must therefore outlive its use here. A preset whose name is not in
// the known list still takes effect, but the enum keeps its former value.
void WheelController::SetActiveFrictionPreset(const FrictionPreset& p) {
  int i = FrictionPreset::IndexOfName(p.name);
  if (i >= 0) activeFrictionPresetEnum = FrictionPresetEnum(i);
  activeFrictionPreset = &p;
  sFriction.forceCoefficient = sFriction.initialForceCoefficient;
}

int WheelController::DetermineSide(const Vector3& point, const eng::Transform& reference) {
  return reference.InverseTransformPoint(point).x < 0 ? -1 : 1;
}

// ---------------------------------------------------------------- the physics step

void WheelController::FixedUpdate() {
  if (!initialized_) return;
  // Saved before HitUpdate clears hasHit, so that FrictionUpdate can notice the step in which the
  // wheel leaves the ground.
  prevHasHit = hasHit;
  transformPosition_ = trans_->position();
  transformRotation_ = trans_->rotation();
  transformForward_ = transformRotation_ * Vec3::forward;
  transformRight_ = transformRotation_ * Vec3::right;
  transformUp_ = transformRotation_ * Vec3::up;
  eng::Rigidbody* rb = parentRigidbody;
  if (!rb || rb->IsSleeping()) return;
  HitUpdate();
  SuspensionUpdate();
  CalculateWheelDirectionsAndRotations();
  WheelUpdate();
  FrictionUpdate();
  UpdateForces();
}

// Gathers the values that RayCommands reads apart from the grid itself, which the scan number
// stands for. The wheel axes are those of the last CalculateWheelDirectionsAndRotations, so at
// this point they lag the body's rotation by a step.
WheelController::RayInputs WheelController::RayInputsNow(const Vector3& position, const Quaternion& rotation) const {
  RayInputs in;
  in.position = position;
  in.rotation = rotation;
  in.up = wheel.up;
  in.forward = wheel.forward;
  in.right = wheel.right;
  in.inside = wheel.inside;
  in.springLength = spring.length;
  in.maxLength = spring.maxLength;
  in.radius = wheel.tireRadius;
  in.rimOffset = wheel.rimOffset;
  in.mask = rayMask_;
  in.single = singleRay ? 1 : 0;
  in.scan = scanVersion_;
  return in;
}

size_t WheelController::RayCommands(const RayInputs& in, eng::RaycastCommand* out) const {
  // The same sums HitUpdate makes with the cached axes.
  const Vector3 up = in.rotation * Vec3::up;
  const float r = in.radius;
  const Vector3 wheelDown = -in.up;
  // Rays start one radius above the wheel centre, so the tyre's lowest point is 2r along the
  // middle ray. With maxLength 0.3, length 0.2 and r 0.4, reach is 0.1 + 0.84 = 0.94, and the
  // middle ray adds its curvature offset of 0.4 to make 1.34.
  const float reach = in.maxLength - in.springLength + 2.1f * r;
  const Vector3 origin = in.position - up * in.springLength + in.up * r - in.inside * in.rimOffset;
  if (in.single) {
    out[0] = eng::RaycastCommand{origin, wheelDown, reach + r, in.mask, eng::QueryTriggerInteraction::Ignore, true};
    return 1;
  }
  // Field by field: a whole command built aside and copied in stalls on
  // its own stores.
  const Vector3 forward = in.forward, right = in.right;
  const int32_t mask = in.mask;
  const size_t n = wheelHits.size();
  for (size_t i = 0; i < n; ++i) {
    const WheelHit& h = wheelHits[i];
    eng::RaycastCommand& c = out[i];
    c.from = origin + forward * h.offset.y + right * h.offset.x;
    c.direction = wheelDown;
    // Adding the ray's own curvature offset lets every ray look equally far below the tyre's
    // surface, though that surface is higher at the front and back.
    c.distance = reach + h.curvatureOffset;
    c.layerMask = mask;
    c.queryTriggerInteraction = eng::QueryTriggerInteraction::Ignore;
    c.surfaceDetails = false;  // texture coordinates only for the ray that wins, below
  }
  return n;
}

// Turns ray results into one contact in wheelHit. T is the extension the spring has left, and
// ground further below the tyre than that is out of the wheel's reach.
void WheelController::HitUpdate() {
  const float r = wheel.tireRadius;
  const float T = spring.maxLength - spring.length;
  rayLength = T + 2.1f * r;
  minDistRayIndex = -1;
  hasHit = false;
  offsetPrecalc_ = transformPosition_ - transformUp_ * spring.length + wheel.up * r - wheel.inside * wheel.rimOffset;
  for (WheelHit& h : wheelHits) h.valid = false;
  // The ray pass's answers when this step's rays are the ones it cast,
  // else the wheel's own, made and cast now.
  const RayInputs now = RayInputsNow(transformPosition_, transformRotation_);
  size_t n = RayCount();
  // A null answer means the pass has no rays matching these inputs, and then the wheel casts its
  // own. The raycastHits_ buffer is not filled when the pass answers, so later code has to read
  // through hits.
  const eng::RaycastHit* hits = WheelRayPass::Get().Take(*this, now, n);
  if (!hits) {
    WheelRayPass::Get().CountOwnCast();
    n = RayCommands(now, raycastCommands_.data());
    eng::Physics::RaycastBatch(std::span<const eng::RaycastCommand>(raycastCommands_.data(), n),
                               std::span<eng::RaycastHit>(raycastHits_.data(), n), int(n))
        .Complete();
    hits = raycastHits_.data();
  }

  if (!singleRay) {
    float minDist = Mathf::Infinity;
    for (size_t i = 0; i < n; ++i) {
      const eng::RaycastHit& res = hits[i];
      if (!res || !(res.distance > 0)) continue;
      WheelHit& h = wheelHits[i];
      // This is the gap between tyre surface and ground, negative when the ground presses into the
      // tyre. With r = 0.4 and T = 0.1, a middle ray hitting at 0.85 gives 0.05 and counts, while
      // one at 0.95 gives 0.15 and does not.
      float d = res.distance - h.curvatureOffset - r;
      if (d <= T) {
        h.valid = true;
        h.raycastHit = res;
        h.distanceFromTire = d;
        if (d < minDist) {
          minDist = d;
          minDistRayIndex = int(i);
        }
      }
    }
    // RayCommands switched surface details off for the grid, so they are filled in for the closest
    // hit, before CalculateAverageWheelHit copies it.
    if (minDistRayIndex >= 0) eng::Physics::FillSurfaceDetails(wheelHits[size_t(minDistRayIndex)].raycastHit);
    CalculateAverageWheelHit();
  } else {
    singleWheelHit.valid = false;
    const eng::RaycastHit& hit = hits[0];
    if (hit) {
      float d = hit.distance - r - r;
      if (d <= T) {
        singleWheelHit.valid = true;
        singleWheelHit.raycastHit = hit;
        singleWheelHit.distanceFromTire = d;
        hasHit = true;
        wheelHit.raycastHit = hit;
        wheelHit.angleForward = singleWheelHit.angleForward;
        wheelHit.distanceFromTire = d;
        wheelHit.offset = singleWheelHit.offset;
        wheelHit.weight = singleWheelHit.weight;
        wheelHit.curvatureOffset = singleWheelHit.curvatureOffset;
        wheelHit.groundPoint = hit.point;
        // The hit point is lifted by a radius to wheel-centre height, as the averaging path does,
        // because SuspensionUpdate measures the spring from it. The real contact stays in
        // groundPoint.
        wheelHit.raycastHit.point = hit.point + wheel.up * r;
        wheelHit.curvatureOffset = r;
      }
    }
  }

  if (hasHit) {
    // Both directions lie in the ground plane. With right = +x and normal = +y, the cross product
    // gives +z for forward, and a quarter turn about the normal gives +x for sideways.
    Vector3 f = Vec3::Normalized(Vec3::Cross(wheel.right, wheelHit.raycastHit.normal));
    wheelHit.forwardDir = f;
    wheelHit.sidewaysDir = Quat::AngleAxis(90.0f, wheelHit.raycastHit.normal) * f;
  }
}

// Blends the valid hits into one, so the contact moves smoothly over edges instead of jumping from
// ray to ray.
void WheelController::CalculateAverageWheelHit() {
  const float r = wheel.tireRadius;
  validCount = 0;
  float weightSum = 0, angleSum = 0, offsetSum = 0, forwardSum = 0, sideSum = 0;
  Vector3 hitPointSum(0.0f), normalSum(0.0f);
  for (const WheelHit& h : wheelHits) {
    if (!h.valid) continue;
    ++validCount;
    // A ray may be valid a little more than a radius below the tyre when the
    // travel exceeds the radius; its weight stays just above zero there
    // instead of turning negative and cancelling the others.
    float g = Mathf::Max(r - h.distanceFromTire, 1e-4f * Mathf::Max(r, 1e-3f));
    // The fifth power lets the nearest rays dominate: with r = 0.4, a gap of 0 weighs 32 times as
    // much as a gap of 0.2.
    float w = g * g * g * g * g;
    weightSum += w;
    hitPointSum += h.raycastHit.point * w;
    normalSum += h.raycastHit.normal * w;
    angleSum += h.angleForward * w;
    offsetSum += h.curvatureOffset * w;
    forwardSum += h.offset.y * w;
    sideSum += h.offset.x * w;
  }
  if (validCount == 0 || minDistRayIndex < 0) {
    hasHit = false;
    return;
  }
  const WheelHit& closest = wheelHits[size_t(minDistRayIndex)];
  // The whole closest hit is copied first, so the rigidbody and surface details belong to a real
  // hit; the point and normal are then replaced by averages.
  wheelHit.raycastHit = closest.raycastHit;
  if (weightSum > 0 && std::isfinite(weightSum)) {
    wheelHit.raycastHit.point = hitPointSum / weightSum;
    wheelHit.offset = Vector2(sideSum / weightSum, forwardSum / weightSum);
    wheelHit.angleForward = angleSum / weightSum;
    wheelHit.raycastHit.normal = Vec3::Normalized(normalSum / weightSum);
    wheelHit.curvatureOffset = offsetSum / weightSum;
  } else {
    // Every weight underflowed: the closest ray alone.
    wheelHit.offset = closest.offset;
    wheelHit.angleForward = closest.angleForward;
    wheelHit.curvatureOffset = closest.curvatureOffset;
  }
  wheelHit.distanceFromTire = closest.distanceFromTire;
  wheelHit.raycastHit.point += wheel.up * wheelHit.curvatureOffset;
  wheelHit.groundPoint = wheelHit.raycastHit.point - wheel.up * wheelHit.curvatureOffset;
  hasHit = true;
}

// Derives spring length from the contact, then spring and damper force from that length and its
// change. It may also clear hasHit, so the steps after it must read the flag anew.
void WheelController::SuspensionUpdate() {
  const float dt = eng::Time::fixedDeltaTime;
  const float r = wheel.tireRadius;
  const float side = float(vehicleSide == Left ? -1 : vehicleSide == Right ? 1 : 0);
  spring.prevOverflow = spring.overflow;
  spring.overflow = 0;
  // Ground steeper than about 84 degrees to the car's up axis does not carry the spring. It then
  // extends gradually, by 16% of the remaining travel per step at dt = 0.02.
  if (!hasHit || Vec3::Dot(wheelHit.raycastHit.normal, transformUp_) <= 0.1f) {
    spring.length += (spring.maxLength - spring.length) * Mathf::Clamp01(8.0f * dt);
  } else {
    spring.bottomedOut = spring.overExtended = false;
    if (!singleRay) {
      // Takes the averaged contact back under the wheel centre and then in to the controller's
      // axis, so that the length below is measured along the strut.
      spring.targetPoint = wheelHit.raycastHit.point + wheel.up * (r * 0.03f) - wheel.forward * wheelHit.offset.y -
                           wheel.right * wheelHit.offset.x - wheel.right * (wheel.rimOffset * side);
    } else {
      spring.targetPoint = wheelHit.raycastHit.point - wheel.right * (wheel.rimOffset * side);
    }
    // A target 0.25 below the controller gives a length of 0.25. One 0.04 above it gives -0.04,
    // which becomes an overflow of 0.04 with the length held at 0.
    spring.length = -Vec3::Dot(spring.targetPoint - transformPosition_, transformUp_);
    if (spring.length < 0) {
      spring.overflow = -spring.length;
      spring.length = 0;
      spring.bottomedOut = true;
    } else if (spring.length > spring.maxLength) {
      // The ground is beyond full extension, so the wheel counts as airborne for the friction and
      // force steps.
      hasHit = false;
      spring.length = spring.maxLength;
      spring.overExtended = true;
    }
  }
  spring.length = Finite(spring.length, spring.maxLength);
  // Negative while compressing: going from 0.20 to 0.19 in 0.02 s gives -0.5. The damper force is
  // then positive and adds to the spring; in rebound it is negative and takes from it.
  spring.velocity = dt > 0 ? (spring.length - spring.prevLength) / dt : 0.0f;
  spring.compressionPercent = spring.maxLength > 0 ? (spring.maxLength - spring.length) / spring.maxLength : 0.0f;
  spring.force = spring.maxForce * spring.forceCurve.Evaluate(spring.compressionPercent);

  spring.overflowVelocity = 0;
  if (spring.overflow <= 0) {
    damper.maxForce = spring.length >= spring.prevLength ? damper.unitReboundForce : damper.unitBumpForce;
    float c = damper.dampingCurve.Evaluate(std::fabs(spring.velocity));
    damper.force = spring.length <= spring.prevLength ? damper.unitBumpForce * c : -damper.unitReboundForce * c;
  } else {
    spring.overflowVelocity = dt > 0 ? (spring.overflow - spring.prevOverflow) / dt : 0.0f;
    eng::Rigidbody* rb = parentRigidbody;
    // Past the stop the damper force keeps its last value and an impulse is added while the
    // overflow grows. Gravity's y is negative, so the negative factor makes the push upward: 1500
    // kg at an overflow velocity of 1 gives about 110.
    spring.bottomOutForce =
        rb->mass() * eng::Physics::gravity.y * Mathf::Max(0.0f, spring.overflowVelocity) * -0.0075f;
    if (std::isfinite(spring.bottomOutForce) && spring.bottomOutForce != 0)
      rb->AddForceAtPosition(transformUp_ * spring.bottomOutForce, transformPosition_, eng::ForceMode::Impulse);
  }
  spring.prevLength = spring.length;
}

// Builds the steered and cambered axes from the body pose cached in FixedUpdate. Camber is applied
// first and steer second, and its sign flips with the side so that both wheels of an axle lean as
// mirror images.
void WheelController::CalculateWheelDirectionsAndRotations() {
  const float side = float(vehicleSide == Left ? -1 : vehicleSide == Right ? 1 : 0);
  steerQuaternion_ = Quat::AngleAxis(wheel.steerAngle, transformUp_);
  camberQuaternion_ = Quat::AngleAxis(wheel.camberAngle * -side, transformForward_);
  totalRotation_ = steerQuaternion_ * camberQuaternion_;
  wheel.up = totalRotation_ * transformUp_;
  wheel.forward = totalRotation_ * transformForward_;
  wheel.right = totalRotation_ * transformRight_;
  // Points from the wheel towards the car's middle on either side, so subtracting inside *
  // rimOffset moves outward.
  wheel.inside = wheel.right * -side;
}

void WheelController::WheelUpdate() {
  const float dt = eng::Time::fixedDeltaTime;
  wheel.prevWorldPosition = wheel.worldPosition;
  wheel.worldPosition = transformPosition_ - transformUp_ * spring.length - wheel.inside * wheel.rimOffset;
  wheel.prevVelocity = wheel.velocity;
  wheel.velocity = parentRigidbody->GetPointVelocity(wheel.worldPosition);
  wheel.acceleration = dt > 0 ? (wheel.velocity - wheel.prevVelocity) / dt : Vector3(0.0f);
  // The new camber is read after the axes were built, so it shows in them from the next step on.
  wheel.camberAngle =
      wheel.camberCurve.Evaluate(spring.maxLength > 0 ? spring.length / spring.maxLength : 0.0f);
  // Rebound damping can exceed the spring force, and without the floor the tyre would pull the car
  // down to the ground.
  wheel.tireLoad = Mathf::Max(0.0f, spring.force + damper.force);
  if (hasHit) wheelHit.force = wheel.tireLoad;
  // Wrapping by 360 keeps the angle small, so it does not lose precision on long drives.
  wheel.rotationAngle = std::fmod(wheel.rotationAngle, 360.0f) + wheel.angularVelocity * kRad2Deg * dt;
  wheel.worldRotation = totalRotation_ * Quat::AngleAxis(wheel.rotationAngle, transformRight_) * transformRotation_;

  const Vector3 lowered = trackedVehicle ? transformUp_ * trackedOffset : Vector3(0.0f);
  if (visualTrans_ && wheel.visual) {
    visualTrans_->SetPositionAndRotation(wheel.worldPosition - lowered, wheel.worldRotation);
  }
  if (wheel.nonRotating) {
    wheel.nonRotating->transform()->SetPositionAndRotation(
        wheel.worldPosition + totalRotation_ * (transformRotation_ * wheel.nonRotatingPostionOffset) - lowered,
        totalRotation_ * transformRotation_);
  }
  if (useRimCollider && wheel.rim) {
    // The band follows the wheel but not its spin (see BuildRim). It sits
    // below the controller, so its pose there is the steer and camber turn
    // and the travel, and the car's shape takes it from there at once.
    eng::Transform* rim = wheel.rim->transform();
    eng::Collider* band = rimBand_.get();
    // The shortcut needs the rim directly below the controller and a scale of exactly 1, since the
    // pose is given in the controller's own unscaled space. Otherwise the rim's transform is moved
    // in world space.
    if (band && rim->parent() == trans_ && trans_->lossyScale() == Vector3(1.0f)) {
      const float side = float(vehicleSide == Left ? -1 : vehicleSide == Right ? 1 : 0);
      // totalRotation_ is a turn in world space; wrapping it in the controller's rotation and its
      // inverse expresses the same turn in local axes.
      const Quaternion turn = glm::conjugate(transformRotation_) * totalRotation_ * transformRotation_;
      const Vector3 at = Vector3(0, -spring.length - (trackedVehicle ? trackedOffset : 0.0f), 0) +
                         (turn * Vec3::right) * (side * wheel.rimOffset);
      band->SetLocalPoseInBody(at, turn);
    } else {
      rim->SetPositionAndRotation(wheel.worldPosition - lowered, totalRotation_ * transformRotation_);
    }
  }
}

// Works out side force, then wheel spin, then forward force. The order matters: forward slip uses
// the spin of the last step, and the grip limit it yields decides both the new spin and how much
// motor and brake force reaches the ground.
void WheelController::FrictionUpdate() {
  const float dt = eng::Time::fixedDeltaTime;
  const float r = wheel.tireRadius;
  const float I = wheel.mass * r * r;
  const float pr = powerReduction > 0 ? powerReduction : 1.0f;
  const float sr = speedReduction > 0 ? speedReduction : 1.0f;
  const AnimationCurve& curve = (activeFrictionPreset ? *activeFrictionPreset : FrictionPreset::Get(FrictionPresetEnum::TarmacDry)).curve;

  prevForwardSpeed = fFriction.speed;
  prevSideSpeed = sFriction.speed;
  const float prevSideForce = sFriction.force;
  const Vector3 v = hasHit ? parentRigidbody->GetPointVelocity(wheelHit.groundPoint) : Vector3(0.0f);
  if (hasHit) {
    fFriction.speed = Vec3::Dot(v, wheelHit.forwardDir);
    sFriction.speed = Vec3::Dot(v, wheelHit.sidewaysDir);
  } else {
    fFriction.speed = sFriction.speed = 0;
  }
  const float vMag = Vec3::Magnitude(v);

  sFriction.slip = sFriction.force = 0;
  if (hasHit) {
    if (trackedVehicle) SetActiveFrictionPreset(FrictionPresetEnum::Tracks);
    const AnimationCurve& c = activeFrictionPreset->curve;
    float s = 0;
    if (fFriction.speed != 0) {
      // The floor of 3 minus the contact speed keeps slow wheels from showing huge slip angles,
      // and it is gone from 3 m/s up. At 1 m/s with 0.2 sideways, q is 2, the angle about 5.7
      // degrees and the slip about 0.07.
      float q = Mathf::Max(std::fabs(wheel.angularVelocity * r), 3.0f - Mathf::Min(vMag, 3.0f));
      // A locked wheel sliding straight has neither side speed nor spin: no
      // side slip rather than 0/0.
      if (q > 0)
        s = std::atan(sFriction.speed / q) * kRad2Deg / 80.0f;
      else
        s = sFriction.speed == 0 ? 0.0f : SignOf(sFriction.speed) * 90.0f / 80.0f;
    }
    sFriction.slip = s;
    sFriction.force = SignOf(s) * c.Evaluate(std::fabs(s)) * wheel.tireLoad * sFriction.forceCoefficient * 1.3f;
    if (holdAtRest && vMag < 1.0f && dt > 0) {
      // The slip angle of a standing tyre is the side speed over 3 m/s, so
      // its force fades with the creep and a car parked across a slope
      // slides for ever. Held, it takes the force that stops the contact in
      // the step, as the brake does along the wheel, up to the tyre's grip.
      const float g = Vec3::Magnitude(eng::Physics::gravity);
      const float m = 0.5f * wheel.tireLoad / (g > 0 ? g : 9.81f);
      // UpdateForces subtracts the side force, so a positive value here works against positive
      // side speed. With m = 200, speed 0.02, previous speed 0.01 and dt = 0.02, the force grows
      // by 300.
      const float want = prevSideForce + m * (2.0f * sFriction.speed - prevSideSpeed) / dt;
      const float lim = activeFrictionPreset->BCDE[2] * wheel.tireLoad * sFriction.forceCoefficient * 1.3f;
      sFriction.force = Mathf::Clamp(want, -lim, lim);
    }
  }
  const AnimationCurve& fc = hasHit ? activeFrictionPreset->curve : curve;

  wheel.freeRollingAngularVelocity = r != 0 ? fFriction.speed / r : 0.0f;
  fFriction.slip = 0;
  if (hasHit)
    fFriction.slip = fFriction.slipCoefficient * (r * wheel.angularVelocity - fFriction.speed) /
                     Mathf::Max(std::fabs(fFriction.speed), 0.22f);

  if (trackedVehicle)
    maxPutDownForce = wheel.tireLoad * fFriction.forceCoefficient * 1.3f;
  else
    maxPutDownForce = fc.Evaluate(Mathf::Max(std::fabs(fFriction.slip), 0.05f)) * wheel.tireLoad *
                      fFriction.forceCoefficient * 1.3f / pr;

  const float F = r != 0 ? wheel.motorTorque / r / pr : 0.0f;
  // Motor force beyond the grip spins the wheel up, and force below it lets wheelspin die down.
  // With 1000 N too much, r = 0.4, I = 3.2 and dt = 0.02, the spin gains 2.5 rad/s.
  const float delta = I != 0 ? dt * r * SignOf(F) * (std::fabs(F) - maxPutDownForce) / I : 0.0f;
  wheel.residualAngularVelocity += delta;
  wheel.residualAngularVelocity =
      F >= 0 ? Mathf::Max(0.0f, wheel.residualAngularVelocity) : Mathf::Min(0.0f, wheel.residualAngularVelocity);
  // Free-rolling speed is 0 in the air, so on take-off the last rolling speed moves into the
  // residual; without this the wheel would stop dead. It follows the clamp above, which could
  // otherwise cut it to 0.
  if (!hasHit && prevHasHit) wheel.residualAngularVelocity = prevFreeRollingAngularVelocity;

  const float B = std::fabs(r != 0 ? wheel.brakeTorque / r : 0.0f) + (sr > 1 ? 200.0f * sr : 0.0f);
  float w = wheel.freeRollingAngularVelocity + wheel.residualAngularVelocity;
  if (I != 0) {
    float w2 = w - SignOf(w) * dt * B * r / I;
    // A brake can stop the wheel but not reverse it: if the step would change the sign of the
    // spin, the result is 0.
    w = ((w >= 0 && w2 < 0) || (w < 0 && w2 > 0)) ? 0.0f : w2;
  }
  wheel.residualAngularVelocity = Mathf::Clamp(wheel.residualAngularVelocity, -1000.0f, 1000.0f);
  // A brake stronger than the motor but weaker than the grip slows the car with the wheel still
  // rolling. Once B reaches the grip limit, the wheel keeps its braked spin and can lock.
  if (hasHit && B != 0 && std::fabs(F) < B && B < maxPutDownForce) w = wheel.freeRollingAngularVelocity;
  if (trackedVehicle) w = wheel.freeRollingAngularVelocity;
  wheel.angularVelocity = Finite(w);

  if (hasHit) {
    float u = fFriction.speed;
    if (vMag < 1.0f) {
      float t = Mathf::Clamp01(2.0f * dt);
      float h = 3 * t * t - 2 * t * t * t;
      // Smooths the speed used for braking near rest. At dt = 0.02, t is 0.04 and h about 0.0047,
      // so u stays very close to the previous step's speed.
      u = prevForwardSpeed + (fFriction.speed - prevForwardSpeed) * h;
    }
    float k = Mathf::Min(std::fabs(u), 1.0f);
    if (fFriction.speed < 0) k = -k;
    float brake = B * k;
    if (vMag < 1.0f && B > 0 && dt > 0 && fFriction.forceCoefficient > 0) {
      // Near rest a brake holds as static friction does: B k alone fades
      // with the speed and leaves a car creeping down any slope. The force
      // that stops the contact within the step is what the last step's force
      // left over plus what cancels the speed now (2u - u' takes the change
      // the last force made as the pull it has to carry). Half the mass the
      // wheel carries keeps it steady while the other wheels do the same.
      const float g = Vec3::Magnitude(eng::Physics::gravity);
      const float m = 0.5f * wheel.tireLoad / (g > 0 ? g : 9.81f);
      const float want = fFriction.force - m * (2.0f * fFriction.speed - prevForwardSpeed) / dt;
      const float lim = Mathf::Min(B, maxPutDownForce);
      // Solved backwards from the line that sets the force: (F - brake) times the coefficient
      // comes out as want, unless brake or grip limits it first.
      brake = Mathf::Clamp(F - want / fFriction.forceCoefficient, -lim, lim);
    }
    fFriction.force = Mathf::Clamp(F - brake, -maxPutDownForce, maxPutDownForce) * fFriction.forceCoefficient;
  } else {
    fFriction.force = 0;
  }

  // 9.55 is about 60 / 2 pi, from rad/s to turns per minute: 25 rad/s gives about 239 before the
  // division by speedReduction.
  wheel.rpm = wheel.angularVelocity * 9.55f / sr;
  // A maxForce of 0 or less means no cap.
  if (fFriction.maxForce > 0) fFriction.force = Mathf::Clamp(fFriction.force, -fFriction.maxForce, fFriction.maxForce);
  if (sFriction.maxForce > 0) sFriction.force = Mathf::Clamp(sFriction.force, -sFriction.maxForce, sFriction.maxForce);
  fFriction.force = Finite(fFriction.force);
  sFriction.force = Finite(sFriction.force);
  if (hasHit) {
    wheelHit.forwardSlip = fFriction.slip;
    wheelHit.sidewaysSlip = sFriction.slip;
  }
  // Stored last, because the take-off branch above needs the value from the step before.
  prevFreeRollingAngularVelocity = wheel.freeRollingAngularVelocity;
}

// Adds up load, obstacle push and friction and applies them to the body. totalForce is zeroed
// first, so it reads zero for a wheel off the ground or on too steep a face.
void WheelController::UpdateForces() {
  totalForce = Vector3(0.0f);
  if (!hasHit) return;
  const Vector3& normal = wheelHit.raycastHit.normal;
  const Vector3 hitDir = wheel.worldPosition - wheelHit.groundPoint;
  const Vector3 altNormal = Vec3::Normalized(hitDir);
  if (Vec3::Dot(normal, transformUp_) <= 0.1f) return;
  const float P = Mathf::Max(0.0f, spring.force + damper.force);
  float G = 0;
  if (std::fabs(fFriction.speed) < 8.0f) {
    Vector3 pn = Vec3::Normalized(Vec3::ProjectOnPlane(normal, wheel.right));
    Vector3 pa = Vec3::Normalized(Vec3::ProjectOnPlane(altNormal, wheel.right));
    // Pushes against the wheel when the contact lies ahead of its centre, as at a kerb, and
    // forward when it lies behind. On flat ground the two directions agree and G is 0; with them
    // 60 degrees apart and P = 4000, it is 2000 in size.
    G = -SignOf(wheelHit.angleForward) * P * (1.0f - std::fabs(Vec3::Dot(pa, pn)));
  }
  totalForce = normal * P + wheel.forward * G - wheelHit.sidewaysDir * sFriction.force +
               wheelHit.forwardDir * fFriction.force;
  // The force acts a quarter of the way from the ground contact towards the spring's target point.
  // Moving this point changes how strongly the forces roll and pitch the car.
  forcePoint = (wheelHit.groundPoint * 3.0f + spring.targetPoint) * 0.25f;
  // A NaN or infinity in one component makes the sum non-finite, so one test covers all three.
  // Such a force would spoil the body's motion for good.
  if (!std::isfinite(totalForce.x + totalForce.y + totalForce.z) ||
      !std::isfinite(forcePoint.x + forcePoint.y + forcePoint.z)) {
    totalForce = Vector3(0.0f);
    return;
  }
  parentRigidbody->AddForceAtPosition(totalForce, forcePoint);
  if (applyForceToOthers) {
    if (eng::Rigidbody* other = wheelHit.raycastHit.rigidbody)
      if (other != parentRigidbody.get()) other->AddForceAtPosition(-totalForce, forcePoint);
  }
}

ENG_REGISTER_COMPONENT(WheelController);

}  // namespace offroad
