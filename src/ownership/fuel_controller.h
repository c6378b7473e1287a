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

class PurchaseNeededPanel;
class VehicleController;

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

// The trigger of one gas station.
class GasStationPoint : public eng::Behaviour {
 public:
  static inline eng::Ref<GasStationPoint> obj;
  static inline bool onGasStationPoint = false;
  std::vector<int> toysIds;

  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("toysIds", toysIds);
  }

 private:
  VehicleColliders car_;
};

// On the refuel button: 10 litres a second on the physics step while held.
class GasStationButton : public eng::Behaviour {
 public:
  static constexpr float kLitresPerSecond = 10;
  eng::Ref<VehicleController> vc;
  eng::Ref<eng::Text> buttonText;
  eng::Ref<eng::GameObject> closeButton;
  bool refuelCar = false;

  void OnEnable() override;
  void FixedUpdate() override;
  void RefuelCar();
  void StopRefuelCar();

  template <class V>
  void Visit(V& v) {
    v.field("buttonText", buttonText);
    v.field("closeButton", closeButton);
    v.method("RefuelCar", &GasStationButton::RefuelCar);
    v.method("StopRefuelCar", &GasStationButton::StopRefuelCar);
  }

 private:
  void TutorialStep();
};

class OutOfFuelPanel : public eng::Behaviour {
 public:
  static constexpr int kRefuelGems = 15;
  eng::Ref<eng::Button> requestFuelButton;
  eng::Ref<VehicleController> vc;

  void OnEnable() override;
  void RequestFuel();
  void EvacuateCarToNearestGasStation();
  void EvacuateCarToInitialPoint();

  template <class V>
  void Visit(V& v) {
    v.field("requestFuelButton", requestFuelButton);
    v.method("RequestFuel", &OutOfFuelPanel::RequestFuel);
    v.method("EvacuateCarToNearestGasStation", &OutOfFuelPanel::EvacuateCarToNearestGasStation);
    v.method("EvacuateCarToInitialPoint", &OutOfFuelPanel::EvacuateCarToInitialPoint);
  }

 private:
  bool requested_ = false;  // one charge per showing of the panel
};

// One additive offer in the station shop: 20 gems for 900 played seconds.
class BuyAdditive : public eng::Behaviour {
 public:
  static constexpr int kPriceGems = 20;
  static constexpr int kDurationSeconds = 900;
  bool engine = false;
  bool fuel = false;
  eng::Ref<eng::Button> buyButton;
  eng::Ref<eng::GameObject> purchasedText;
  eng::Ref<eng::GameObject> gasStationShop;
  eng::Ref<PurchaseNeededPanel> purchaseNeededCurrencyPanel;

  void OnEnable() override;
  void UpdateAdditives();
  void BuyAdditiveNow();
  void CloseGasStationShop();

  template <class V>
  void Visit(V& v) {
    v.field("engine", engine);
    v.field("fuel", fuel);
    v.field("buyButton", buyButton);
    v.field("purchasedText", purchasedText);
    v.field("gasStationShop", gasStationShop);
    v.field("purchaseNeededCurrencyPanel", purchaseNeededCurrencyPanel);
    v.method("UpdateAdditives", &BuyAdditive::UpdateAdditives);
    v.method("BuyAdditiveNow", &BuyAdditive::BuyAdditiveNow);
    v.method("CloseGasStationShop", &BuyAdditive::CloseGasStationShop);
  }
};

// The remaining time of one additive, in minutes.
class AdditiveObject : public eng::Behaviour {
 public:
  bool fuel = false;
  bool engine = false;
  eng::Ref<eng::Text> remainingTime;
  void UpdateValues();
  template <class V>
  void Visit(V& v) {
    v.field("fuel", fuel);
    v.field("engine", engine);
    v.field("remainingTime", remainingTime);
    v.method("UpdateValues", &AdditiveObject::UpdateValues);
  }
};

// The label's text for `seconds` left: "<remaining> < 1 <minutes>" or "<remaining> N <minutes>".
std::string RemainingTimeText(int secondsLeft);

}  // namespace offroad
