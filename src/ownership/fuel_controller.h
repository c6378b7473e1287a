#pragma once
// The fuel gauge with its bands and warnings, the gas stations that refuel
// the car, the out-of-fuel rescue and the timed additives sold there.
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include <string>
#include <vector>

#include "platform/math/mathf.h"

namespace eng {
class Button;
class Collider;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace eng

namespace offroad {

enum class FuelBand { High, Medium, Low };
// Above 0.55 high, above 0.30 medium, else low.
FuelBand BandOf(float fuelPercentage);

class FuelController : public eng::Behaviour {
 public:
  static inline eng::Ref<FuelController> obj;
  eng::Ref<eng::Slider> fuelSlider;        // the HUD gauge
  eng::Ref<eng::Slider> gasStationSlider;  // the station panel's gauge
  eng::Ref<eng::Image> foregroundSlider;
  eng::Ref<eng::Image> foregroundGasStationSlider;
  eng::Color high{0.2f, 0.8f, 0.2f, 1};
  eng::Color medium{0.95f, 0.75f, 0.1f, 1};
  eng::Color low{0.9f, 0.15f, 0.1f, 1};
  eng::Ref<eng::Button> refuelButton;
  eng::Ref<eng::GameObject> outOfFuelPanel;
  bool mediumLowFuelPlayed = false;
  bool lowLowFuelPlayed = false;
  bool teleported = false;  // towed to a station: the out-of-fuel panel stays closed

  // How often the low-fuel warning sounded (the sound itself has no clip yet).
  int lowFuelWarnings = 0;

  void Awake() override;
  void Update() override;
  void HideNoFuel(bool teleport);

  // The station panel; also reached from the HUD's station button.
  void OpenGasStation();
  void CloseGasStation(bool noAds);

  template <class V>
  void Visit(V& v) {
    v.field("fuelSlider", fuelSlider);
    v.field("gasStationSlider", gasStationSlider);
    v.field("foregroundSlider", foregroundSlider);
    v.field("foregroundGasStationSlider", foregroundGasStationSlider);
    v.field("high", high);
    v.field("medium", medium);
    v.field("low", low);
    v.field("refuelButton", refuelButton);
    v.field("outOfFuelPanel", outOfFuelPanel);
    v.method("OpenGasStation", &FuelController::OpenGasStation);
    v.method("CloseGasStation", &FuelController::CloseGasStation);
    v.method("HideNoFuel", &FuelController::HideNoFuel);
  }
};

// The label's text for `seconds` left: "<remaining> < 1 <minutes>" or "<remaining> N <minutes>".
std::string RemainingTimeText(int secondsLeft);

// Shared by the files of this group.
namespace gas_station {

// A label's text from a localisation term; no label, nothing.
void SetLabel(eng::Text* t, std::string_view term);
// The stored gems, and paying with them through the wallet when it exists.
int Gems();
void SubtractGems(int n);
// Seconds played, the clock the additives run on.
int PlayedSeconds();
// The HUD gauge and the gas station's gauge show the same fuel.
void SetBoth(FuelController& f, float value);
// The UFO chase is on: the car's state is not saved while it runs.
bool UfoChaseRuns();

}  // namespace gas_station

}  // namespace offroad
