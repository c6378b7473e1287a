#pragma once
// A mission's cargo rides visibly in the player's car: a fixed set of cargo
// slots on each car template, a passenger seat and a second one. The car is
// built anew at every spawn, so the active missions' cargo is rebuilt then.
#include <string>
#include <vector>

#include "missions/mission.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class BoxController;

class BoxesController : public eng::Behaviour {
 public:
  static inline eng::Ref<BoxesController> obj;
  std::vector<eng::Ref<BoxController>> boxes;  // in fill order
  eng::Ref<eng::Transform> passengerSpawnPoint;
  eng::Ref<eng::Transform> secondPassengerSpawnPoint;
  eng::Ref<eng::GameObject> passenger;
  eng::Ref<eng::GameObject> secondPassenger;
  bool boxesActivated = false;

  void Awake() override;
  void OnEnable() override;
  void ActivateBoxes(int numberOfBoxes, Employer employer, const std::string& boxToActivateName);
  void DeactivateBoxes(Employer employer);
  int LoadedBoxes() const;

  template <class V>
  void Visit(V& v) {
    v.field("boxes", boxes);
    v.field("passengerSpawnPoint", passengerSpawnPoint);
    v.field("secondPassengerSpawnPoint", secondPassengerSpawnPoint);
    v.field("boxesActivated", boxesActivated);
  }
};

// A character or box created from a template under a resource folder; null
// (and nothing created) when the template does not load.
eng::GameObject* SpawnTemplate(const std::string& path, eng::Transform* parent);

}  // namespace offroad
