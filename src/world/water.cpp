/*
 * Tracks the water colliders touching the car and derives from them the car's damping and the
 * static waterY and ifWater. Trigger enter and stay stamp a contact with the game time; an exit,
 * the periodic sweep or a reset removes it. UpdateState then applies the in-water state while
 * contacts remain and otherwise falls back to ResetWaterState. Start records the rigidbody's own
 * damping, which the reset writes back.
 */
#include "world/water.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "shell/core/keys.h"
#include "shell/graphics_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(Water);
ENG_STATIC_RESET([] {
  Water::obj = nullptr;
  Water::waterY = Water::NoWaterY;
  Water::ifWater = false;
});

void Water::Awake() {
  vehicleRigidbody = gameObject()->GetComponent<eng::Rigidbody>();
  obj = this;
}

void Water::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void Water::OnEnable() {
  // The handler captures a Ref and tests it on each call, so it does nothing once the component
  // can no longer be reached.
  eng::Ref<Water> self(this);
  subscription_ = GraphicsController::ApplyResolutionQualityEvent.Subscribe([self] {
    if (Water* w = self.get()) w->EnableParticles();
  });
}

void Water::OnDisable() {
  GraphicsController::ApplyResolutionQualityEvent.Unsubscribe(subscription_);
  subscription_ = 0;
  // No Update runs while disabled, so the damping and the static values must be put back here or
  // they would stay in their in-water state.
  ResetWaterState(false);
}

void Water::Start() {
  if (eng::Rigidbody* rb = vehicleRigidbody.get()) {
    originalDrag = rb->drag();
    originalAngularDrag = rb->angularDrag();
  }
  waterY = NoWaterY;
  ifWater = false;
  waterContacts.clear();
  staleContacts.clear();
  waterStateApplied = false;
  nextWaterContactCleanupTime = eng::Time::time + WaterContactCleanupInterval;
  EnableParticles();
}

void Water::EnableParticles() {
  // Stored settings below 2 show the particles; 2 and above hide them.
  const bool shown = keys::GraphicsResolution.Get() < 2;
  for (auto& p : waterParticles)
    if (p) p->SetActive(shown);
}

bool Water::IsWaterCollider(const eng::Collider* c) {
  return c && !c->IsDestroying() && c->enabled() && c->gameObject()->activeInHierarchy() &&
         c->gameObject()->tag == "Water";
}

void Water::Touch(eng::Collider* other) {
  if (!IsWaterCollider(other)) return;
  // Keyed by instance id, so a repeated enter or stay refreshes lastSeen instead of adding a
  // second contact.
  waterContacts[other->GetInstanceID()] = {other, float(eng::Time::time)};
  UpdateState();
}

void Water::OnTriggerExit(eng::Collider* other) {
  // A collider that was disabled or retagged no longer passes this test; its entry stays until
  // CleanUp drops it.
  if (IsWaterCollider(other)) waterContacts.erase(other->GetInstanceID());
  UpdateState();
}

void Water::Update() {
  CleanUp();
  UpdateState();
}

void Water::CleanUp() {
  const float now = eng::Time::time;
  if (now < nextWaterContactCleanupTime) return;
  nextWaterContactCleanupTime = now + WaterContactCleanupInterval;
  // Ids are gathered first because erasing inside the range-for would invalidate its iterator. A
  // contact last seen at 10.0 survives a sweep at 10.75, as the age must exceed 0.75, and goes in
  // one at 11.0.
  staleContacts.clear();
  for (const auto& [id, contact] : waterContacts)
    if (!IsWaterCollider(contact.collider.get()) || now - contact.lastSeen > WaterContactTimeout) staleContacts.push_back(id);
  for (uint64_t id : staleContacts) waterContacts.erase(id);
}

void Water::UpdateState() {
  if (!waterContacts.empty()) {
    if (!waterStateApplied) eng::Log::Info("water: the car is in water");
    waterStateApplied = true;
    ifWater = true;
    if (eng::Rigidbody* rb = vehicleRigidbody.get()) {
      rb->SetDrag(WaterLinearDamping);
      rb->SetAngularDrag(WaterAngularDamping);
    }
    // A water volume's origin marks its surface.
    float top = NoWaterY;
    // Lets the first valid surface replace NoWaterY, which at 99999 would otherwise win every max.
    // Volumes at 3 and 5 give 5.
    bool any = false;
    for (const auto& [id, contact] : waterContacts) {
      const eng::Collider* c = contact.collider.get();
      if (!IsWaterCollider(c)) continue;
      const float y = c->transform()->position().y;
      top = any ? std::max(top, y) : y;
      any = true;
    }
    waterY = any ? top : NoWaterY;
  } else if (ifWater || waterStateApplied || waterY != NoWaterY) {
    ResetWaterState(false);
  }
}

// Damping is written back only if water had changed it or force is set; otherwise disabling before
// Start would write the zero defaults. The contacts are cleared too, so a car still in a volume
// gets the in-water state again at its next trigger stay.
void Water::ResetWaterState(bool force) {
  if (waterStateApplied) eng::Log::Info("water: the car is out of the water");
  ifWater = false;
  waterY = NoWaterY;
  waterContacts.clear();
  staleContacts.clear();
  if (eng::Rigidbody* rb = vehicleRigidbody.get(); rb && (force || waterStateApplied)) {
    rb->SetDrag(originalDrag);
    rb->SetAngularDrag(originalAngularDrag);
  }
  waterStateApplied = false;
}

}  // namespace offroad
