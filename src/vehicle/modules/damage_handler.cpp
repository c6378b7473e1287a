/*
 * Adds up crash damage and records each hit as an event for deformation. Initialize collects the
 * car's mesh filters, which Enqueue later walks to choose the meshes a hit may dent. Enqueue
 * filters by tag through Counts, reduces the contacts to one mean point and normal, and stores the
 * event in a bounded queue.
 */
#include "vehicle/modules/damage_handler.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"  // before physics.h, which needs it
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void DamageHandler::Initialize(VehicleController* v) {
  vc = v;
  for (eng::MeshFilter* mf : vc->gameObject()->GetComponentsInChildren<eng::MeshFilter>()) {
    // A filter already listed is skipped, so a repeated Initialize adds no duplicates.
    auto listed = [mf](const Ref<eng::MeshFilter>& r) { return r.get() == mf; };
    if (std::any_of(deformableMeshFilters.begin(), deformableMeshFilters.end(), listed)) continue;
    deformableMeshFilters.emplace_back(mf);
    originalMeshes.push_back(mf->sharedMesh);
  }
}

bool DamageHandler::Counts(const std::string& otherTag) const {
  for (const std::string& t : ignoreTags)
    if (t == otherTag) return false;
  return true;
}

Vector3 DamageHandler::AverageCollisionPoint(const std::vector<eng::ContactPoint>& contacts) {
  Vector3 p(0.0f);
  for (const eng::ContactPoint& c : contacts) p += c.point;
  // Without contacts the result is the zero vector, which avoids a division by zero.
  return contacts.empty() ? p : p / float(contacts.size());
}

Vector3 DamageHandler::AverageCollisionNormal(const std::vector<eng::ContactPoint>& contacts) {
  Vector3 n(0.0f);
  for (const eng::ContactPoint& c : contacts) n += c.normal;
  // The mean is not renormalised: normals (1,0,0) and (0,1,0) give (0.5,0.5,0), shorter than a
  // unit vector.
  return contacts.empty() ? n : n / float(contacts.size());
}

void DamageHandler::Enqueue(const eng::Collision& collision, float magnitude) {
  // An ignored tag returns before any damage is added; a collision without a game object still
  // counts.
  if (collision.gameObject && !Counts(collision.gameObject->tag)) return;
  CollisionEvent ev;
  ev.decelerationMagnitude = magnitude;
  ev.point = AverageCollisionPoint(collision.contacts);
  ev.normal = AverageCollisionNormal(collision.contacts);
  // Added whatever enabled says; DamagePercent is what reads 0 while it is off.
  damage += magnitude;
  for (const Ref<eng::MeshFilter>& ref : deformableMeshFilters) {
    const eng::MeshFilter* mf = ref;
    if (!mf) continue;
    if (mf->gameObject()->tag != "Wheel") {
      ev.deformationQueue.push_back(ref);
      continue;
    }
    // A wheel's mesh: the hit counts on every wheel whose visual is near it.
    for (Wheel* w : vc->wheels) {
      const WheelController* wc = w->wheelController;
      const eng::GameObject* visual = wc ? wc->Visual() : nullptr;
      if (!visual) continue;
      if (Vec3::Distance(visual->transform()->position(), ev.point) < 1.2f * wc->radius()) w->damage += magnitude;
    }
  }
  // Nothing drains the deformation queue in the game: keep the newest few.
  if (collisionEvents.size() >= kMaxQueuedEvents) collisionEvents.pop_front();
  // The oldest event was dropped first if the queue was full, so it never exceeds
  // kMaxQueuedEvents.
  collisionEvents.push_back(std::move(ev));
}

}  // namespace offroad
