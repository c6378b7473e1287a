#pragma once
// How a differential shares torque: the gearbox's centre differential between
// the axles and each axle's own between its wheels.
#include <cstdint>

#include "platform/core/reflect.h"

namespace offroad {

enum class DifferentialType : int32_t { Equal = 0, Open = 1, LimitedSlip = 2, Locking = 3 };

}  // namespace offroad

ENG_ENUM_NAMES(offroad::DifferentialType, "Equal", "Open", "LimitedSlip", "Locking");
