#pragma once
// Counts the car's crash damage, with the hits near a wheel counted on that
// wheel too, and keeps the deformation work the hits leave.
#include <deque>
#include <string>
#include <vector>

#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct DamageHandlerSettings {
  bool enabled = false;                 // damage is counted and has effects
  bool performanceDegradation = false;  // damage bends the steering and roughens the engine
  float allowedDamage = 50000;          // damage at which DamagePercent reaches 1 (units of m/s^2 of impact)
  int deformationVerticesPerFrame = 8000;  // vertices of one deformation pass
  float deformationRadius = 0.6f;       // m, largest deformation radius
  float deformationStrength = 1.6f;     // m of radius per 1000 units of impact
  float deformationRandomness = 0.1f;   // relative spread of the deformation
  float decelerationThreshold = 30;     // m/s^2, least impact that counts as a crash
  std::vector<std::string> ignoreTags;  // hits from objects with these tags cause no damage events

  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("performanceDegradation", performanceDegradation);
    v.field("allowedDamage", allowedDamage);
    v.field("deformationVerticesPerFrame", deformationVerticesPerFrame);
    v.field("deformationRadius", deformationRadius);
    v.field("deformationStrength", deformationStrength);
    v.field("deformationRandomness", deformationRandomness);
    v.field("decelerationThreshold", decelerationThreshold);
    v.field("ignoreTags", ignoreTags);
  }
};

class DamageHandler : public DamageHandlerSettings {
 public:
  struct CollisionEvent {
    int deformationQueueSize = 0;
    float decelerationMagnitude = 0;
    Vector3 point{0, 0, 0};
  };
  uint64_t previousCollisionHash = 0;  // the last contact handled
  float damage = 0;                    // accumulated
  // No deformation pass runs in the game, so the queue is bounded.
  static constexpr size_t kMaxQueuedEvents = 16;
  std::deque<CollisionEvent> collisionEvents;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  float Damage() const { return damage; }
  void SetDamage(float d) { damage = d; }
  float DamagePercent() const { return enabled && allowedDamage > 0 ? Mathf::Clamp01(damage / allowedDamage) : 0.0f; }
  // False when the other object carries an ignored tag.
  bool Counts(const std::string& otherTag) const;
  void Enqueue(const std::string& otherTag, const Vector3& averagePoint, float magnitude);
};

}  // namespace offroad
