#pragma once
// Camera markers: VehicleCamera is the base of the package's own cameras;
// CameraInsideVehicle marks a cabin camera, which the game's camera switcher
// looks for to switch the cabin sound and the driver's hands.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class VehicleCamera : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

class CameraInsideVehicle : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
