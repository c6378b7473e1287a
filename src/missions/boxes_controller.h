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

class BoxController : public eng::Behaviour {
 public:
  static constexpr const char* DefaultOfficeBoxTemplateName = "OfficeBox";
  static constexpr const char* DefaultHarborBoxTemplateName = "HarborBox";
  static constexpr const char* DefaultCarServiceBoxTemplateName = "CarServiceBox";
  static constexpr const char* DefaultWaterDeliveryBoxTemplateName = "WaterDeliveryBox";
  static constexpr const char* DefaultFarmBoxTemplateName = "FarmBoxCarrot";
  static constexpr const char* DefaultChristmasBoxTemplateName = "ChristmasBox";

  Employer employer = Employer::Office;
  std::string boxToActivateName;  // the next box's template; cleared after each load
  std::string customOfficeBoxTemplateName;
  std::string customHarborBoxTemplateName;
  std::string customCarServiceBoxTemplateName;
  std::string customWaterDeliveryBoxTemplateName;
  std::string customFarmBoxTemplateName;
  std::string customChristmasBoxTemplateName;
  eng::Ref<eng::GameObject> instantiatedBox;

  static std::string GetResolvedBoxResourceName(const std::string& explicitBoxName, Employer employer,
                                                const BoxController* sourceBoxController);
  std::string GetCustomBoxResourceName(Employer employer) const;
  static std::string GetDefaultBoxResourceName(Employer employer);
  static void SetCollidersEnabled(eng::GameObject* go, bool enabled);
  void ActivateBox();

  template <class V>
  void Visit(V& v) {
    v.field("employer", employer);
    v.field("boxToActivateName", boxToActivateName);
    v.field("customOfficeBoxTemplateName", customOfficeBoxTemplateName);
    v.field("customHarborBoxTemplateName", customHarborBoxTemplateName);
    v.field("customCarServiceBoxTemplateName", customCarServiceBoxTemplateName);
    v.field("customWaterDeliveryBoxTemplateName", customWaterDeliveryBoxTemplateName);
    v.field("customFarmBoxTemplateName", customFarmBoxTemplateName);
    v.field("customChristmasBoxTemplateName", customChristmasBoxTemplateName);
  }
};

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

// Switches on the story's dressing of the mission car ("MissionCarId").
struct TruckSetup {
  std::vector<eng::Ref<eng::GameObject>> truckObjects;
  template <class V>
  void Visit(V& v) {
    v.field("truckObjects", truckObjects);
  }
};

class MissionTruckController : public eng::Behaviour {
 public:
  std::vector<TruckSetup> truckTypes;
  void OnEnable() override;
  template <class V>
  void Visit(V& v) {
    v.field("truckTypes", truckTypes);
  }
};

// A character or box created from a template under a resource folder; null
// (and nothing created) when the template does not load.
eng::GameObject* SpawnTemplate(const std::string& path, eng::Transform* parent);

}  // namespace offroad
