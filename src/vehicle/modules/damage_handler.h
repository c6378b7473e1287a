#pragma once
// Counts the car's crash damage, with the hits near a wheel counted on that
// wheel too, and keeps the deformation work the hits leave.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vehicle/vehicle_common.h"

namespace eng {
class Mesh;
class MeshFilter;
struct Collision;
struct ContactPoint;
}  // namespace eng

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
  // The deformation work one hit leaves: the meshes to dent, where and how hard.
  struct CollisionEvent {
    std::vector<Ref<eng::MeshFilter>> deformationQueue;
    Vector3 point{0, 0, 0};   // mean contact point, world
    Vector3 normal{0, 0, 0};  // mean contact normal
    float decelerationMagnitude = 0;  // m/s^2
  };
  uint64_t previousCollisionHash = 0;  // the last contact handled
  float damage = 0;                    // accumulated
  // No deformation pass runs in the game, so the queue is bounded.
  static constexpr size_t kMaxQueuedEvents = 16;
  std::deque<CollisionEvent> collisionEvents;
  // The car's meshes that may be dented, and their meshes as built, for repair.
  std::vector<Ref<eng::MeshFilter>> deformableMeshFilters;
  std::vector<std::shared_ptr<eng::Mesh>> originalMeshes;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  float Damage() const { return damage; }
  void SetDamage(float d) { damage = d; }
  float DamagePercent() const { return enabled && allowedDamage > 0 ? Mathf::Clamp01(damage / allowedDamage) : 0.0f; }
  // False when the other object carries an ignored tag.
  bool Counts(const std::string& otherTag) const;
  // A hit of the given size (m/s^2): counts it and queues its deformation;
  // a hit near a wheel counts on that wheel too.
  void Enqueue(const eng::Collision& collision, float magnitude);
  static Vector3 AverageCollisionPoint(const std::vector<eng::ContactPoint>& contacts);
  static Vector3 AverageCollisionNormal(const std::vector<eng::ContactPoint>& contacts);
};

}  // namespace offroad
