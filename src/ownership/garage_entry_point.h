#pragma once
// The home garage: a car that drives in is parked and the owned cars are
// listed; leaving puts the chosen one where the parked car stood.
#include <memory>
#include <vector>

#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
class Prefab;
class Transform;
}  // namespace eng

namespace offroad {

class GarageButton;

class GarageEntryPoint : public eng::Behaviour {
 public:
  static inline eng::Ref<GarageEntryPoint> obj;
  int selectedCar = 0;
  std::vector<int> orderOfButtons;
  std::vector<eng::Ref<GarageButton>> garageButtons;
  eng::Ref<eng::Transform> pointToSpawnCar;
  std::shared_ptr<eng::Prefab> buttonTemplate;  // a template holding a GarageButton

  void Awake() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
  void Update() override;

  void Park();
  void UpdateButtonsData();
  void UpdateCarInfo();
  void SpawnCarAndOpenDoor();
  // The menu's close button.
  void CloseGarage();

  template <class V>
  void Visit(V& v) {
    v.field("selectedCar", selectedCar);
    v.field("pointToSpawnCar", pointToSpawnCar);
    v.field("buttonTemplate", buttonTemplate);
    v.method("CloseGarage", &GarageEntryPoint::CloseGarage);
  }

 private:
  VehicleColliders car_;
  bool parked_ = false;
  bool armed_ = true;  // off from leaving until the car has driven out
};

}  // namespace offroad
