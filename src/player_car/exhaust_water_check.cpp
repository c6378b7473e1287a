/*
 * Sets a flag when a collider tagged Water enters the trigger and clears it when one leaves; other
 * colliders change nothing.
 */
#include "player_car/exhaust_water_check.h"

#include "platform/core/reflect_json.h"
#include "platform/physics/collider.h"

namespace offroad {

void ExhaustWaterCheck::OnTriggerEnter(eng::Collider* other) {
  if (other && other->CompareTag("Water")) ifWater = true;
}

void ExhaustWaterCheck::OnTriggerExit(eng::Collider* other) {
  if (other && other->CompareTag("Water")) ifWater = false;
}

ENG_REGISTER_COMPONENT(ExhaustWaterCheck);

}  // namespace offroad
