/*
 * Sets the object's height each frame from the game time and the height it had at Start.
 */
#include "world/water_waves.h"

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WaterWaves);

// Time 1 gives 0.05, 2 gives 0.1, and 4 is back at 0.
float WaterWaves::Rise(float time) { return eng::Mathf::PingPong(time / 20, 0.1f); }

void WaterWaves::Start() { originalY = transform()->position().y; }

void WaterWaves::Update() {
  eng::Vector3 p = transform()->position();
  // Adding to the rest height, not the current one, keeps the rises from piling up.
  p.y = originalY + Rise(eng::Time::time);
  transform()->SetPosition(p);
}

}  // namespace offroad
