#pragma once
// The car-setup window the HUD's car-settings button opens while driving:
// the car's picture and ratings (as the active additives change them), the
// additives' time left, and the three cabin toy slots, which the cabin camera
// flies to while the player furnishes them.
#include <array>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Image;
class Prefab;
class RectTransform;
class Transform;
}  // namespace eng

namespace offroad {

class AdditiveObject;
class ToyButton;

class CarSetupWindow : public eng::Behaviour {
 public:
  static constexpr float kCameraFlight = 1.5f;  // s, real time
  static constexpr float kToyButtonSide = 170;

  eng::Ref<eng::Image> selectedCarImage;
  eng::Ref<eng::GameObject> noAdditivesObject;
  eng::Ref<AdditiveObject> fuelAdditiveObject, engineAdditiveObject;
  int carId = 0;
  // [rating][level]: off-road, engine power, fuel consumption, fuel tank.
  std::array<std::array<eng::Ref<eng::GameObject>, 3>, 4> ratingMarks;
  std::array<eng::Ref<eng::GameObject>, 4> numberOfBoxes;
  std::vector<eng::Ref<eng::GameObject>> objectsToDisableInSlots;
  std::vector<bool> objectsStatuses;
  eng::Ref<eng::RectTransform> buttonsParent;
  std::shared_ptr<eng::Prefab> buttonTemplate;  // a template holding a ToyButton
  std::vector<eng::Ref<ToyButton>> toyButtons;
  eng::RoutineHandle moveTween, rotateTween;
  bool camPosSaved = false, camRotSaved = false;
  eng::Vector3 initialCamPos{0}, initialCamRot{0};
  eng::Ref<eng::GameObject> toyTutorialPanel2, toyTutorialPanel3, toyTutorialPanel4;
  bool showTutorial = false;

  void OnEnable() override;
  void UpdateCarInfo();
  void CloseMenu();
  void EnterInteriorSetup(bool showTutorial);
  void ExitInteriorSetup();
  void SetupInteriorToy(int slotId);
  void ExitSetupInteriorToy();
  void ShowTutorial(bool show);
  void ToysUpdate();

  template <class V>
  void Visit(V& v) {
    v.field("selectedCarImage", selectedCarImage);
    v.field("noAdditivesObject", noAdditivesObject);
    v.field("fuelAdditiveObject", fuelAdditiveObject);
    v.field("engineAdditiveObject", engineAdditiveObject);
    v.field("offroadLevel1", ratingMarks[0][0]);
    v.field("offroadLevel2", ratingMarks[0][1]);
    v.field("offroadLevel3", ratingMarks[0][2]);
    v.field("enginePower1", ratingMarks[1][0]);
    v.field("enginePower2", ratingMarks[1][1]);
    v.field("enginePower3", ratingMarks[1][2]);
    v.field("fuelConsumption1", ratingMarks[2][0]);
    v.field("fuelConsumption2", ratingMarks[2][1]);
    v.field("fuelConsumption3", ratingMarks[2][2]);
    v.field("fuelTank1", ratingMarks[3][0]);
    v.field("fuelTank2", ratingMarks[3][1]);
    v.field("fuelTank3", ratingMarks[3][2]);
    v.field("numberOfBoxes1", numberOfBoxes[0]);
    v.field("numberOfBoxes2", numberOfBoxes[1]);
    v.field("numberOfBoxes3", numberOfBoxes[2]);
    v.field("numberOfBoxes4", numberOfBoxes[3]);
    v.field("objectsToDisableInSlots", objectsToDisableInSlots);
    v.field("buttonsParent", buttonsParent);
    v.field("buttonTemplate", buttonTemplate);
    v.field("toyTutorialPanel2", toyTutorialPanel2);
    v.field("toyTutorialPanel3", toyTutorialPanel3);
    v.field("toyTutorialPanel4", toyTutorialPanel4);
    v.method("CloseMenu", &CarSetupWindow::CloseMenu);
    v.method("EnterInteriorSetup", &CarSetupWindow::EnterInteriorSetup);
    v.method("ExitInteriorSetup", &CarSetupWindow::ExitInteriorSetup);
    v.method("SetupInteriorToy", &CarSetupWindow::SetupInteriorToy);
    v.method("ExitSetupInteriorToy", &CarSetupWindow::ExitSetupInteriorToy);
    v.method("ShowTutorial", &CarSetupWindow::ShowTutorial);
    v.method("ToysUpdate", &CarSetupWindow::ToysUpdate);
  }
};

// The level a rating mark shows, 0..2, as the additives change it: the
// engine additive shows engine power a level higher, the fuel additive fuel
// consumption a level lower.
int ShownEngineLevel(int level, bool engineAdditive);
int ShownConsumptionLevel(int level, bool fuelAdditive);

}  // namespace offroad
