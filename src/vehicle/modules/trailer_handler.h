#pragma once
// Tractor and trailer: whether this car is a trailer, and the power a tractor
// loses without one.
#include <string>
#include <vector>

#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
}

namespace offroad {

class VehicleController;

struct TrailerHandlerSettings {
  bool isTrailer = false;
  std::string trailersTag = "Trailer";
  float attachDistanceThreshold = 0.5f;  // m between the attachment points
  bool attachOnPlay = false;
  float maxNoTrailerPowerReduction = 0;  // 0..1 of the power lost without a trailer

  template <class V>
  void Visit(V& v) {
    v.field("isTrailer", isTrailer);
    v.field("trailersTag", trailersTag);
    v.field("attachDistanceThreshold", attachDistanceThreshold);
    v.field("attachOnPlay", attachOnPlay);
    v.field("maxNoTrailerPowerReduction", maxNoTrailerPowerReduction);
  }
};

class TrailerHandler : public TrailerHandlerSettings {
 public:
  bool attached = false;
  std::vector<eng::GameObject*> trailerGOs;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  float NoTrailerPowerReduction() const { return isTrailer || attached ? 0.0f : maxNoTrailerPowerReduction; }
};

}  // namespace offroad
