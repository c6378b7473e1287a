#pragma once
// One row of the mission table. The row's index in `MissionsController.missions`
// is the mission id everywhere, stored keys included.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace eng {
class GameObject;
}

namespace offroad {

struct Mission {
  enum class Employer {
    Tutorial = 0,
    Office = 1,
    Harbor = 2,
    Citizen = 3,
    CarService = 4,
    Racing = 5,
    WaterDelivery = 6,
    Farmer = 7,
    Police = 8,
    Vinnie = 9,
    SantaClaus = 10,
  };
  static constexpr int kEmployerCount = 11;

  Employer employer = Employer::Office;
  std::string missionTitle;        // localisation term
  std::string missionDescription;  // localisation term
  int numberOfBoxes = 0;           // loaded when accepted
  std::string boxToActivateName;   // under "Boxes/"; empty: the slot's or employer's default
  int numberOfBoxesCheckPoint = 0; // loaded at checkpoints that take cargo; the trunk need when numberOfBoxes is 0
  bool hasPassenger = false;
  std::string passengerTemplateName;  // under "MissionsCharacters/"
  eng::Ref<eng::GameObject> startPoint;
  std::vector<eng::Ref<eng::GameObject>> checkPoints;  // in driving order
  eng::Ref<eng::GameObject> destinationPoint;
  int coinsReward = 0;
  int gemsReward = 0;
  int xpReward = 0;
  int missionToActivate = 0;  // next mission of the chain; 0 = none
  bool available = true;      // false once completed; stored
  bool onMap = false;         // offered right now; never stored
  bool hasLocker = false;     // designer notes only
  int lockerId = 0;           // designer notes only
  int toyId = 0;              // toy shown as a reward after completion; 0 = none
  bool collectibleMission = false;  // presents: counts deliveries instead of paying

  // The trunk space the mission takes while active.
  int BoxNeed() const { return numberOfBoxes != 0 ? numberOfBoxes : numberOfBoxesCheckPoint; }

  template <class V>
  void Visit(V& v) {
    v.field("employer", employer);
    v.field("missionTitle", missionTitle);
    v.field("missionDescription", missionDescription);
    v.field("numberOfBoxes", numberOfBoxes);
    v.field("boxToActivateName", boxToActivateName);
    v.field("numberOfBoxesCheckPoint", numberOfBoxesCheckPoint);
    v.field("hasPassenger", hasPassenger);
    v.field("passengerTemplateName", passengerTemplateName);
    v.field("startPoint", startPoint);
    v.field("checkPoints", checkPoints);
    v.field("destinationPoint", destinationPoint);
    v.field("coinsReward", coinsReward);
    v.field("gemsReward", gemsReward);
    v.field("xpReward", xpReward);
    v.field("missionToActivate", missionToActivate);
    v.field("available", available);
    v.field("onMap", onMap);
    v.field("hasLocker", hasLocker);
    v.field("lockerId", lockerId);
    v.field("toyId", toyId);
    v.field("collectibleMission", collectibleMission);
  }
};

using Employer = Mission::Employer;

}  // namespace offroad

ENG_ENUM_NAMES(offroad::Mission::Employer, "Tutorial", "Office", "Harbor", "Citizen", "CarService", "Racing",
               "WaterDelivery", "Farmer", "Police", "Vinnie", "SantaClaus");
