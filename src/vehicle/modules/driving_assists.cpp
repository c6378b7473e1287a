/*
 * Runs the enabled aids in a fixed order on the car set by Initialize.
 */
#include "vehicle/modules/driving_assists.h"

namespace offroad {

void DrivingAssists::Update() {
  if (abs.enabled) abs.Update(vc);
  if (tcs.enabled) tcs.Update(vc);
  if (stability.enabled) stability.Update(vc);
  if (driftAssist.enabled) driftAssist.Update(vc);
}

}  // namespace offroad
