#include "vehicle/modules/damage_handler.h"

namespace offroad {

bool DamageHandler::Counts(const std::string& otherTag) const {
  for (const std::string& t : ignoreTags)
    if (t == otherTag) return false;
  return true;
}

void DamageHandler::Enqueue(const std::string& otherTag, const Vector3& averagePoint, float magnitude) {
  if (!Counts(otherTag)) return;
  CollisionEvent ev;
  ev.decelerationMagnitude = magnitude;
  ev.point = averagePoint;
  damage += magnitude;
  // Wheels take damage through their deformable meshes, which this build has none of.
  // Nothing drains the deformation queue in the game: keep the newest few.
  if (collisionEvents.size() >= kMaxQueuedEvents) collisionEvents.pop_front();
  collisionEvents.push_back(ev);
}

}  // namespace offroad
