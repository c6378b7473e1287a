#include "ownership/fuel_controller.h"

#include <cmath>
#include <limits>
#include <string>

#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/localization/localization.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/gems_controller.h"
#include "shell/keys.h"
#include "shell/main_game_manager.h"
#include "shell/my_real_time_played.h"
#include "shell/show.h"
#include "shell/sound_controller.h"
#include "world/map_marker.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(FuelController);
ENG_REGISTER_COMPONENT(GasStationPoint);
ENG_REGISTER_COMPONENT(GasStationButton);
ENG_REGISTER_COMPONENT(OutOfFuelPanel);
ENG_REGISTER_COMPONENT(BuyAdditive);
ENG_REGISTER_COMPONENT(AdditiveObject);
ENG_STATIC_RESET([] {
  FuelController::obj = nullptr;
  GasStationPoint::obj = nullptr;
  GasStationPoint::onGasStationPoint = false;
});

namespace {
std::string Term(std::string_view t) { return eng::Localization::GetTranslation(t); }
void SetLabel(eng::Text* t, std::string_view term) {
  if (t) t->text = Term(term);
}
int Gems() { return keys::PlayerGemsAmount.Get(); }
void SubtractGems(int n) {
  if (GemsController::obj)
    GemsController::obj->SubtractGems(n);
  else
    keys::PlayerGemsAmount.Set(Gems() - n);
}
int PlayedSeconds() {
  return MyRealTimePlayed::obj ? MyRealTimePlayed::obj->GetTimePlayedAndUpdateStoredKeys() : MyRealTimePlayed::myRealtimeStatic;
}
void SetBoth(FuelController& f, float value) {
  if (f.fuelSlider) f.fuelSlider->SetValue(value);
  if (f.gasStationSlider) f.gasStationSlider->SetValue(value);
}
void SetFill(FuelController& f, const eng::Color& c) {
  if (f.foregroundSlider) f.foregroundSlider->color = c;
  if (f.foregroundGasStationSlider) f.foregroundGasStationSlider->color = c;
}
void StopNoFuelSound() {}
bool UfoChaseRuns() { return eng::GameObject::Find("UfoController") != nullptr; }
}  // namespace

FuelBand BandOf(float p) {
  if (p > 0.55f) return FuelBand::High;
  if (p > 0.30f) return FuelBand::Medium;
  return FuelBand::Low;
}

// --- gauge ---

void FuelController::Awake() { obj = this; }

void FuelController::Update() {
  VehicleController* vc = venue::PlayerVehicle();
  if (!vc) {
    for (eng::Slider* s : {fuelSlider.get(), gasStationSlider.get()})
      if (s) s->minValue = 0, s->maxValue = 1;
    // The tutorial keeps the value it set.
    if (!MainGameManager::tutorial && fuelSlider) fuelSlider->SetValue(0);
    return;
  }
  const Fuel& fuel = vc->fuel;
  for (eng::Slider* s : {fuelSlider.get(), gasStationSlider.get()})
    if (s && s->maxValue != fuel.capacity) s->maxValue = fuel.capacity;
  // Small differences leave the needles still.
  const bool off = (fuelSlider && std::fabs(fuelSlider->value() - fuel.amount) > 1) ||
                   (gasStationSlider && std::fabs(gasStationSlider->value() - fuel.amount) > 1);
  if (off) SetBoth(*this, fuel.amount);
  const float p = fuel.FuelPercentage();
  switch (BandOf(p)) {
    case FuelBand::High:
      SetFill(*this, high);
      mediumLowFuelPlayed = lowLowFuelPlayed = false;
      StopNoFuelSound();
      break;
    case FuelBand::Medium:
      SetFill(*this, medium);
      lowLowFuelPlayed = false;
      if (!mediumLowFuelPlayed) ++lowFuelWarnings;
      mediumLowFuelPlayed = true;
      StopNoFuelSound();
      break;
    case FuelBand::Low:
      SetFill(*this, low);
      if (!lowLowFuelPlayed) ++lowFuelWarnings;
      lowLowFuelPlayed = true;
      break;
  }
  if (p > 0 && outOfFuelPanel && outOfFuelPanel->activeSelf()) outOfFuelPanel->SetActive(false);
}

void FuelController::HideNoFuel(bool teleport) {
  StopNoFuelSound();
  if (outOfFuelPanel && outOfFuelPanel->activeSelf()) outOfFuelPanel->SetActive(false);
  if (teleport) teleported = true;
}

// --- stations ---

void GasStationPoint::OnTriggerEnter(eng::Collider* other) {
  if (!car_.Enter(other)) return;
  obj = this;
  onGasStationPoint = true;
  if (MainGameManager::obj) Show(MainGameManager::obj->buttonGasStation.get(), true);
  venue::SetMoveCarButtonShown(false);
}

void GasStationPoint::OnTriggerExit(eng::Collider* other) {
  if (!car_.Exit(other)) return;
  obj = nullptr;
  onGasStationPoint = false;
  if (MainGameManager::obj) Show(MainGameManager::obj->buttonGasStation.get(), false);
  venue::SetMoveCarButtonShown(true);
}

void FuelController::OpenGasStation() {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  venue::SetMobileControlsShown(false);
  Show(m->gasStationPanel.get(), true);
  if (TestDriveController::IsTestDriveActive())
    Show(m->gasStationMenu.get(), false);  // no shop for a test car
  else
    Show(m->arrowsFromCarShopToGasStation.get(), false);
  Show(m->buttonGasStation.get(), false);
  if (refuelButton) {
    refuelButton->gameObject()->SetActive(true);
    refuelButton->interactable = true;
    if (auto* b = refuelButton->GetComponent<GasStationButton>()) {
      b->SetEnabled(true);
      b->OnEnable();
    }
  }
  Show(m->map.get(), false);
  if (VehicleController* vc = venue::PlayerVehicle()) {
    if (eng::Rigidbody* rb = vc->GetComponent<eng::Rigidbody>()) {
      rb->SetConstraints(eng::kFreezeAll);
      rb->Sleep();
      rb->WakeUp();
      rb->SetConstraints(0);
    }
    vc->input.SetHandbrake(1);
  }
  venue::SetCarSettingsInteractable(false);
}

void FuelController::CloseGasStation(bool noAds) {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  venue::SetMobileControlsShown(true);
  Show(m->gasStationPanel.get(), false);
  Show(m->gasStationMenu.get(), false);
  if (refuelButton) {
    refuelButton->gameObject()->SetActive(false);
    refuelButton->interactable = false;
    if (auto* b = refuelButton->GetComponent<GasStationButton>()) b->SetEnabled(false);
  }
  if (VehicleController* vc = venue::PlayerVehicle()) vc->input.SetHandbrake(0);
  if (GasStationPoint::onGasStationPoint) Show(m->buttonGasStation.get(), true);
  venue::SetMinimapAfterVenue();
  if (!noAds) venue::WatchInterstitial();
  venue::RestoreCarSettingsButton();
}

// --- refuelling ---

void GasStationButton::OnEnable() {
  refuelCar = false;
  VehicleController* car = venue::PlayerVehicle();
  vc = car;
  auto* button = GetComponent<eng::Button>();
  const bool room = car && car->fuel.amount < car->fuel.capacity;
  if (room) {
    SetLabel(buttonText.get(), "hold_to_refuel");
  } else {
    SetEnabled(false);
    SetLabel(buttonText.get(), "fuel_tank_full");
  }
  if (button) button->interactable = room;
}

void GasStationButton::RefuelCar() {
  if (!enabled() || !vc) return;
  refuelCar = true;
  if (auto* button = GetComponent<eng::Button>()) button->interactable = false;
  if (SoundController::obj) SoundController::obj->PlayRefuelSound();
  SetLabel(buttonText.get(), "refueling");
  Show(closeButton.get(), false);
}

void GasStationButton::FixedUpdate() {
  if (!refuelCar || !vc) return;
  Fuel& fuel = vc->fuel;
  fuel.amount += kLitresPerSecond * eng::Time::fixedDeltaTime;
  if (fuel.capacity <= fuel.amount) {
    fuel.amount = fuel.capacity;  // never past the tank
    if (FuelController* f = FuelController::obj.get()) SetBoth(*f, fuel.capacity);
    StopRefuelCar();
    SetLabel(buttonText.get(), "fuel_tank_full");
    TutorialStep();
    Show(closeButton.get(), true);
  }
  if (FuelController::obj) FuelController::obj->teleported = false;
}

void GasStationButton::StopRefuelCar() {
  refuelCar = false;
  if (!UfoChaseRuns() && !TestDriveController::IsTestDriveActive()) {
    venue::SaveCarStateFromCar();
    venue::MarkNeedSync();
  }
  if (SoundController::obj) SoundController::obj->StopRefuelSound();
}

void GasStationButton::TutorialStep() {
  MissionsController* mc = MissionsController::obj.get();
  // A test car's tank is no progress.
  if (!mc || !mc->IsMissionActive(1) || TestDriveController::IsTestDriveActive()) return;
  mc->CompleteMission(1);
  keys::GasStationPassed.Set();
  mc->InitializeMission(2);
  if (CarServiceController::obj && CarServiceController::obj->doorAnimator)
    CarServiceController::obj->doorAnimator->SetTrigger("OpenDoor");
  MainGameManager* m = MainGameManager::obj.get();
  if (m) {
    for (size_t i = 1; i < m->carServiceObjects.size(); ++i) {
      eng::GameObject* o = m->carServiceObjects[i].get();
      if (!o) continue;
      o->SetActive(true);
      if (auto* marker = o->GetComponent<MapMarker>()) marker->showIndicator = true;
    }
    m->CheckLocker();
    Show(m->openBigMapButton.get(), true);
  }
  mc->MissionCompletedNotification(1, false);
  if (m) Show(m->newTask.get(), true);
  eng::IAnalytics::Get().SetUserProperty("GasStationPassed", "true");
}

// --- out of fuel ---

void OutOfFuelPanel::OnEnable() {
  vc = venue::PlayerVehicle();
  requested_ = false;
  if (requestFuelButton) requestFuelButton->interactable = Gems() >= kRefuelGems;
}

void OutOfFuelPanel::RequestFuel() {
  // One charge per empty tank, however often the button is pressed.
  if (requested_ || Gems() < kRefuelGems) return;
  if (!vc) vc = venue::PlayerVehicle();
  if (!vc) return;
  requested_ = true;
  vc->fuel.amount = vc->fuel.capacity;
  if (!TestDriveController::IsTestDriveActive()) {
    venue::SaveCarState(*vc->transform(), 1, vc->fuel.amount);
    venue::MoveSpawnPoint();
    venue::MarkNeedSync();
  }
  gameObject()->SetActive(false);
  SubtractGems(kRefuelGems);
  eng::Resources::UnloadUnusedAssets();
  venue::WatchInterstitial();
  venue::RestoreCarSettingsButton();
  eng::IAnalytics::Get().LogEvent("RequestFuelByGems");
}

void OutOfFuelPanel::EvacuateCarToNearestGasStation() {
  gameObject()->SetActive(false);
  if (FuelController::obj) FuelController::obj->teleported = true;
  venue::WatchInterstitial();
  MissionsController* mc = MissionsController::obj.get();
  eng::GameObject* car = venue::PlayerCar();
  if (mc && car) {
    const eng::Vector3 at = car->transform()->position();
    eng::Transform* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (auto& s : mc->gasStations) {
      if (!s) continue;
      const float d = eng::Vec3::Distance(s->position(), at);
      if (d < bestD) bestD = d, best = s.get();  // ties keep the earlier station
    }
    if (best) venue::PlaceCar(car, *best);
  }
  venue::RestoreCarSettingsButton();
  eng::IAnalytics::Get().LogEvent("EvacuateToGasStation");
}

void OutOfFuelPanel::EvacuateCarToInitialPoint() {
  MissionsController* mc = MissionsController::obj.get();
  if (mc && !mc->gasStations.empty() && mc->gasStations[0]) venue::PlaceCar(venue::PlayerCar(), *mc->gasStations[0]);
}

// --- additives ---

void BuyAdditive::OnEnable() { UpdateAdditives(); }

void BuyAdditive::UpdateAdditives() {
  auto offer = [&](bool sells, const IntKey& key) {
    if (!sells) return;
    const bool active = key.Get() == 1;
    if (buyButton) buyButton->gameObject()->SetActive(!active);
    Show(purchasedText.get(), active);
    if (active || !buyButton) return;
    const bool canBuy = keys::TutorialPassed.IsSet() || Gems() >= kPriceGems;
    buyButton->interactable = canBuy;
    eng::Text* label = buyButton->GetComponentInChildren<eng::Text>(true);
    SetLabel(label, canBuy ? "buy" : "not_enough_gems");
  };
  offer(fuel, keys::FuelAdditive);
  offer(engine, keys::EngineAdditive);
  // Opening the station shop is a save point, but never for a test car.
  if (!UfoChaseRuns() && !TestDriveController::IsTestDriveActive()) {
    venue::SaveCarStateFromCar();
    venue::MarkNeedSync();
  }
}

void BuyAdditive::BuyAdditiveNow() {
  if (TestDriveController::IsTestDriveActive()) return;
  if (Gems() < kPriceGems) {
    ShowCurrencyShortfall(purchaseNeededCurrencyPanel.get(), ShortfallTitle::Additive, kPriceGems - Gems(), true);
    return;
  }
  const int end = PlayedSeconds() + kDurationSeconds;
  if (fuel) {
    keys::FuelAdditive.Set(1);
    keys::FuelAdditiveEndTime.Set(end);
  }
  if (engine) {
    keys::EngineAdditive.Set(1);
    keys::EngineAdditiveEndTime.Set(end);
  }
  SubtractGems(kPriceGems);
  if (VehicleUpgradeAndSetup::obj) VehicleUpgradeAndSetup::obj->CheckAdditives();
  UpdateAdditives();
  if (keys::AdditiveTutorial.Get() == 0) {
    CloseGasStationShop();
    if (MainGameManager::obj) Show(MainGameManager::obj->additiveTutorialPanel0.get(), true);
  }
}

void BuyAdditive::CloseGasStationShop() {
  Show(gasStationShop.get(), false);
  if (FuelController::obj) FuelController::obj->CloseGasStation(true);
}

std::string RemainingTimeText(int secondsLeft) {
  const float minutes = float(secondsLeft) / 60.0f;
  const std::string amount = minutes < 1 ? " < 1" : " " + std::to_string(int(minutes));
  return Term("remaining_time") + amount + " " + Term("minutes");
}

void AdditiveObject::UpdateValues() {
  const int endTime = fuel ? keys::FuelAdditiveEndTime.Get() : keys::EngineAdditiveEndTime.Get();
  if (remainingTime) remainingTime->text = RemainingTimeText(endTime - PlayedSeconds());
}

}  // namespace offroad
