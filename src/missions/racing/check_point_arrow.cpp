/*
 * Turns the HUD arrow each frame by the signed flat angle between the car's heading and the
 * manager's current gate. Without a car, a manager or a valid gate the arrow keeps its last angle.
 */
#include "missions/racing/check_point_arrow.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(CheckPointArrow);

float CheckPointArrow::ArrowAngle(const Vector3& toGate, const Vector3& forward) {
  const Vector3 d(toGate.x, 0, toGate.z);
  const Vector3 f(forward.x, 0, forward.z);
  const float lengths = std::sqrt(glm::dot(d, d) * glm::dot(f, f));
  // A zero length would divide by zero below.
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp.
  float angle = std::acos(std::clamp(glm::dot(d, f) / lengths, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  // acos gives no side, so the cross product supplies it: gate (1,0,0) with heading (0,0,1) has y
  // = -1, giving -90.
  if (glm::cross(d, f).y < 0) angle = -angle;
  return angle;
}

void CheckPointArrow::Update() {
  SpawnCar* spawner = SpawnCar::obj;
  CheckPointManager* m = CheckPointManager::obj;
  if (!spawner || !spawner->createdCar || !m) return;
  const int i = m->currentCheckpoint;
  if (i < 0 || i >= int(m->checkPoints.size()) || !m->checkPoints[size_t(i)]) return;
  Transform* car = spawner->createdCar->transform();
  const float angle = ArrowAngle(m->checkPoints[size_t(i)]->transform()->position() - car->position(), car->forward());
  Vector3 e = transform()->localEulerAngles();
  e.z = angle;
  transform()->SetLocalEulerAngles(e);
}

}  // namespace offroad
