#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

// Marks a cabin camera.
class CameraInsideVehicle : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
