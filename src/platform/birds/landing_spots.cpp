/*
 * Flies each child of the group out from the position it had at Start and back: ScareAll picks the
 * offset and starts the flight clock, which Update advances until the bird lands.
 */
#include "platform/birds/landing_spots.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/random.h"

namespace eng {

ENG_REGISTER_COMPONENT(LandingSpotGroup);

void LandingSpotGroup::Start() {
  birds_.clear();
  for (Transform* c : transform()->children()) birds_.push_back({c, c->position(), {0, 0, 0}, -1});
}

void LandingSpotGroup::ScareAll() {
  ++scareCount_;
  for (Bird& b : birds_) {
    if (b.flying >= 0 || !b.t) continue;
    const Vector2 d = Random::insideUnitCircle();
    b.away = Vector3(d.x, 0, d.y) * flightReach + Vector3(0, flightHeight, 0);
    b.flying = 0;
  }
}

bool LandingSpotGroup::AnyFlying() const {
  for (const Bird& b : birds_)
    if (b.flying >= 0) return true;
  return false;
}

void LandingSpotGroup::Update() {
  for (Bird& b : birds_) {
    Transform* t = b.t.get();
    if (!t || b.flying < 0) continue;
    b.flying += Time::deltaTime;
    // The floor of 0.1 keeps a flightSeconds of zero from dividing by zero.
    const float f = Mathf::Clamp01(b.flying / Mathf::Max(0.1f, flightSeconds));
    // Out and back along an arc: the farthest at half the flight.
    const float out = std::sin(f * Mathf::PI);
    t->SetPosition(b.spot + b.away * out);
    if (f >= 1) {
      // The sine of a float pi is not exactly zero, so the landing sets the spot itself.
      t->SetPosition(b.spot);
      b.flying = -1;
    }
  }
}

}  // namespace eng
