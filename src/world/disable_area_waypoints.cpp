/*
 * Asks the TrafficComponent to close the waypoints around this object when a collider tagged
 * Traffic enters, and to open them again once that car has left.
 */
#include "world/disable_area_waypoints.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "world/traffic_component.h"

namespace offroad {

ENG_REGISTER_COMPONENT(DisableAreaWaypoints);

void DisableAreaWaypoints::OnTriggerEnter(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "Traffic" || !TrafficComponent::obj) return;
  TrafficComponent::obj->DisableAreaWaypoints(transform()->position(), radius);
  // A later car replaces the earlier one, so the release waits for the last to enter.
  traffic = other->transform();
  triggered = true;
}

void DisableAreaWaypoints::Update() {
  if (!triggered) return;
  eng::Transform* t = traffic.get();
  // A handle that has become null counts as gone too.
  if (t && eng::Vec3::Distance(t->position(), transform()->position()) <= kReleaseDistance) return;
  if (TrafficComponent::obj) TrafficComponent::obj->EnableAreaWaypoints(transform()->position(), radius);
  triggered = false;
}

}  // namespace offroad
