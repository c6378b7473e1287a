/*
 * Stateless conversions between speed units and between fuel-consumption units; the reciprocal
 * ones test for zero before they divide.
 */
#pragma once
// Speed and consumption units.
#include "vehicle/vehicle_common.h"

namespace offroad {

struct UnitConverter {
  static float MpsToKph(float x) { return x * 3.6f; }
  static float MpsToMph(float x) { return x * 2.23694f; }
  static float MphToKph(float x) { return x * 1.60934f; }
  static float KmlToL100km(float x) { return x == 0 ? Mathf::Infinity : 100.0f / x; }
  static float KmlToMpg(float x) { return x * 2.825f; }
  static float MpgToKml(float x) { return x * 0.354f; }
  static float MpgToL100km(float x) { return x == 0 ? Mathf::Infinity : 282.5f / x; }
  // Zero consumption reads as 0 here, not as infinite economy, whereas zero distance per unit of
  // fuel becomes infinite consumption above.
  static float L100kmToMpg(float x) { return x == 0 ? 0.0f : 282.5f / x; }
  static float L100kmToKml(float x) { return x == 0 ? 0.0f : 100.0f / x; }
};

}  // namespace offroad
