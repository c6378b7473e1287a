#pragma once
// Putting back a stuck car by hand: a translucent ghost of the car is dragged
// within a small box around it and the car is set down upright where the
// ghost stands. The first time the car looks stuck a hint about it shows once.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Material;
class Collider;
class Prefab;
}  // namespace eng

namespace offroad {

class VehicleController;

class VehicleReset : public eng::Behaviour {
 public:
  static inline bool moveCar = false;     // request: start (and keep) a placement
  static inline bool respawnCar = false;  // request: apply the ghost's place
  static inline bool cancelMove = false;  // request: drop the placement
  // The stuck hint stopped time; only then does the move-car press resume it.
  static inline bool hintPausedTime = false;

  bool inProgress = false;
  std::shared_ptr<eng::Prefab> PlaceRender;
  eng::Ref<eng::GameObject> instantiatedPlaceRender;
  bool vehicleControllerActive = false;
  float moveCarHintTimer = 0;
  bool moveCarHintWasShown = false;

  void Start() override;
  void Update() override;
  // The stuck test: spinning wheels on a slow car that is steeply pitched or
  // not on all four wheels.
  static bool LooksStuck(float engineTorque, float maxWheelRpm, float speed, float pitch, int groundedWheels);

  template <class V>
  void Visit(V& v) {
    v.field("PlaceRender", PlaceRender);
  }

 private:
  void StartPlacement(VehicleController* car);
  void EndPlacement(VehicleController* car, bool apply);
  void UpdateStuckHint(VehicleController* car);
};

}  // namespace offroad
