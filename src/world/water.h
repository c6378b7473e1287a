#pragma once
// The player's car in water: which "Water" volumes it touches (each contact
// refreshed by the trigger and dropped when stale), the sluggish damping
// while in water, and the two world-wide values the wheels, the particles
// and the under-water overlay read.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/signal.h"

namespace eng {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace eng

namespace offroad {

class Water : public eng::Behaviour {
 public:
  static constexpr float WaterLinearDamping = 1.0f;
  static constexpr float WaterAngularDamping = 3.0f;
  static constexpr float NoWaterY = 99999.0f;
  static constexpr float WaterContactTimeout = 0.75f;
  static constexpr float WaterContactCleanupInterval = 0.25f;

  static inline float waterY = NoWaterY;
  static inline bool ifWater = false;
  static inline eng::Ref<Water> obj;

  float originalDrag = 0, originalAngularDrag = 0;
  eng::Ref<eng::Rigidbody> vehicleRigidbody;
  struct Contact {
    eng::Ref<eng::Collider> collider;
    float lastSeen = 0;  // game time
  };
  std::map<uint64_t, Contact> waterContacts;  // by the collider's instance id
  std::vector<uint64_t> staleContacts;
  float nextWaterContactCleanupTime = 0;
  bool waterStateApplied = false;
  std::vector<eng::Ref<eng::GameObject>> waterParticles;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override { Touch(other); }
  void OnTriggerStay(eng::Collider* other) override { Touch(other); }
  void OnTriggerExit(eng::Collider* other) override;

  void ResetWaterState(bool forceRestoreDamping);
  void SetOriginalDrag() { ResetWaterState(true); }
  void EnableParticles();
  static bool IsWaterCollider(const eng::Collider* c);

  template <class V>
  void Visit(V& v) {
    v.field("waterParticles", waterParticles);
    v.method("SetOriginalDrag", &Water::SetOriginalDrag);
    v.method("EnableParticles", &Water::EnableParticles);
  }

 private:
  void Touch(eng::Collider* other);
  void CleanUp();
  void UpdateState();
  eng::Signal<>::Id subscription_ = 0;
};

}  // namespace offroad
