#pragma once
// Suspension bones that follow the wheels; nothing in the game runs it, the
// settings travel with the car's data.
#include "vehicle/vehicle_common.h"

namespace offroad {

struct RiggingSettings {
  bool enabled = false;
  bool solidAxle = false;

  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("solidAxle", solidAxle);
  }
};

class Rigging : public RiggingSettings {};

}  // namespace offroad
