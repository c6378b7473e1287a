/*
 * Reads and changes the state of the player's car and reports the day clock, for a caller outside
 * the scene. Both car functions look the vehicle up anew through PlayerCar::FindVehicle and return
 * false without one. Teleporting finds the ground with a ray before it touches the car, so a
 * failed call leaves the car where it was.
 */
#include "world/runner_hooks.h"

#include <cstdio>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player_car/player_car.h"
#include "vehicle/vehicle_controller.h"
#include "world/game_time.h"
#include "world/world_terrain.h"

namespace offroad {
bool ReadPlayerCarPose(PlayerCarPose& out) {
  VehicleController* vc = PlayerCar::FindVehicle();
  if (!vc) return false;
  eng::Transform* t = vc->transform();
  const Vector3 p = t->position(), f = t->forward();
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
  // The heading is flattened and scaled to length 1; a car pointing straight up or down has none
  // and reports +z.
  const float len = std::sqrt(f.x * f.x + f.z * f.z);
  out.forwardX = len > 0 ? f.x / len : 0;
  out.forwardZ = len > 0 ? f.z / len : 1;
  const eng::Rigidbody* rb = vc->body();
  const Vector3 v = rb ? rb->velocity() : Vector3(0, 0, 0);
  // Projects the velocity on the full forward vector, slope included: facing +z and moving at (0,
  // 0, -3) gives -3.
  out.speed = v.x * f.x + v.y * f.y + v.z * f.z;
  out.inVenue = PlayerCar::InVenue();
  return true;
}

bool TeleportPlayerCar(float x, float z, std::string& error) {
  VehicleController* vc = PlayerCar::FindVehicle();
  if (!vc) return error = "no player's car in the scene", false;
  // Without a terrain the ray starts high enough for any scene.
  float top = 5000;
  if (WorldTerrain* terrain = WorldTerrain::obj.get()) top = terrain->HeightAt(x, z) + 100;
  // The ground is whatever the ray from above meets first (terrain, a road,
  // a quay); where it meets nothing there is no map, and the car would fall.
  eng::RaycastHit hit;
  // The length makes the ray end at y = -5000 wherever it starts: terrain at 40 gives top 140 and
  // length 5140. Triggers are ignored, as they are not ground to stand on.
  if (!eng::Physics::Raycast(Vector3(x, top, z), Vector3(0, -1, 0), hit, top + 5000, eng::Physics::DefaultRaycastLayers,
                            eng::QueryTriggerInteraction::Ignore))
  {
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f, %.1f) is off the map: no ground there", x, z);
    return error = where, false;
  }
  const float ground = hit.point.y;
  const Vector3 to(x, ground + 1, z);
  if (eng::Rigidbody* rb = vc->body()) {
    // Old motion is cleared, or the car would carry its speed and spin to the new place.
    rb->SetVelocity(Vector3(0, 0, 0));
    rb->SetAngularVelocity(Vector3(0, 0, 0));
    rb->SetPosition(to);
  } else {
    vc->transform()->SetPosition(to);
  }
  return true;
}

std::string WorldClockStatus() {
  GameTime* clock = GameTime::obj.get();
  if (!clock || clock->oclockstring.empty()) return {};
  return "clock=" + clock->oclockstring;
}

}  // namespace offroad
