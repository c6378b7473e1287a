/*
 * Mirrors the player vehicle's fuel on two sliders, colours them by band, counts low-fuel
 * warnings, and opens and closes the gas station panel. The vehicle's own fuel value is the
 * source: Update only reads it, while GasStationButton raises it during refuelling. Opening the
 * station pulls the handbrake, hides other HUD parts and prepares the refuel button; closing it
 * releases the brake and hides the panel again. The gas_station helpers here are shared with that
 * button.
 */
#include "ownership/fuel_controller.h"

#include "missions/ufo_controller.h"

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
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/my_real_time_played.h"
#include "shell/core/show.h"
#include "shell/sound_controller.h"
#include "world/map_marker.h"
#include "vehicle/vehicle_controller.h"
#include "ownership/gas_station_point.h"
#include "ownership/gas_station_button.h"

namespace offroad {

using namespace gas_station;

ENG_REGISTER_COMPONENT(FuelController);
ENG_STATIC_RESET([] {
  // The static reference is dropped on a static reset, and the next Awake sets it again.
  FuelController::obj = nullptr;
});
namespace {

std::string Term(std::string_view t) { return eng::Localization::GetTranslation(t); }
}  // namespace

namespace gas_station {

void SetLabel(eng::Text* t, std::string_view term) {
  if (t) t->text = Term(term);
}
int Gems() { return keys::PlayerGemsAmount.Get(); }
// The fallback stores the plain difference without comparing it with the balance, so the caller
// must know that n is covered.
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
}  // namespace gas_station

namespace {

void SetFill(FuelController& f, const eng::Color& c) {
  if (f.foregroundSlider) f.foregroundSlider->color = c;
  if (f.foregroundGasStationSlider) f.foregroundGasStationSlider->color = c;
}
void StopNoFuelSound() {}
}  // namespace

namespace gas_station {

// A UfoController that exists on an inactive object counts as no chase.
bool UfoChaseRuns() { return UfoController::obj && UfoController::obj->gameObject()->activeInHierarchy(); }
}  // namespace gas_station

// Both limits are exclusive: exactly 0.55 is still Medium and exactly 0.30 is already Low.
FuelBand BandOf(float p) {
  if (p > 0.55f) return FuelBand::High;
  if (p > 0.30f) return FuelBand::Medium;
  return FuelBand::Low;
}

// --- gauge ---

void FuelController::Awake() { obj = this; }

// Works in a fixed order: slider range, needle, colour and warnings, then the out-of-fuel panel.
// With no player vehicle it only resets the sliders and returns, so the band and the warning flags
// keep their last state.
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
  // Another car can bring another tank size, so the range follows the capacity before the needle
  // values are compared.
  for (eng::Slider* s : {fuelSlider.get(), gasStationSlider.get()})
    if (s && s->maxValue != fuel.capacity) s->maxValue = fuel.capacity;
  // Small differences leave the needles still.
  const bool off = (fuelSlider && std::fabs(fuelSlider->value() - fuel.amount) > 1) ||
                   (gasStationSlider && std::fabs(gasStationSlider->value() - fuel.amount) > 1);
  // One gauge being off by more than 1 moves both. With 40 shown, an amount of 39.5 changes
  // nothing, while 38.9 is written to both sliders.
  if (off) SetBoth(*this, fuel.amount);
  const float p = fuel.FuelPercentage();
  // The two flags make each warning count once per descent. High rearms both, Medium rearms only
  // the low one. Falling from 0.6 to 0.5 and then 0.2 counts two warnings; refuelling to 0.4 and
  // falling to 0.2 again adds just one, because the medium flag is still set.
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
  // This runs on every frame with a vehicle, so the panel cannot stay open once there is fuel in
  // the tank.
  if (p > 0 && outOfFuelPanel && outOfFuelPanel->activeSelf()) outOfFuelPanel->SetActive(false);
}

// Passing false does not clear an earlier teleported mark; that mark stays until
// GasStationButton::FixedUpdate adds fuel.
void FuelController::HideNoFuel(bool teleport) {
  StopNoFuelSound();
  if (outOfFuelPanel && outOfFuelPanel->activeSelf()) outOfFuelPanel->SetActive(false);
  if (teleport) teleported = true;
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
    // The component has to be enabled before the manual OnEnable call, because OnEnable disables
    // it again when the tank is full or no car is found. The call also overrides the interactable
    // flag set just above and refreshes the remembered vehicle and the label.
    if (auto* b = refuelButton->GetComponent<GasStationButton>()) {
      b->SetEnabled(true);
      b->OnEnable();
    }
  }
  Show(m->map.get(), false);
  if (VehicleController* vc = venue::PlayerVehicle()) {
    if (eng::Rigidbody* rb = vc->GetComponent<eng::Rigidbody>()) {
      // The constraints go on and come off within this one block, so the body is not left frozen.
      // What holds the car while the panel is open is the handbrake below, released in
      // CloseGasStation.
      rb->SetConstraints(eng::kFreezeAll);
      rb->Sleep();
      rb->WakeUp();
      rb->SetConstraints(0);
    }
    vc->input.SetHandbrake(1);
  }
  venue::SetCarSettingsInteractable(false);
}

// With noAds set, the closing skips the interstitial and does everything else the same.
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
  // The station prompt comes back only if the car still stands at a gas station point.
  if (GasStationPoint::onGasStationPoint) Show(m->buttonGasStation.get(), true);
  venue::SetMinimapAfterVenue();
  if (!noAds) venue::WatchInterstitial();
  venue::RestoreCarSettingsButton();
}

// Whole minutes are rounded down: 59 seconds give "< 1", 60 give "1" and 150 give "2". Zero and
// negative values also fall under "< 1". Each amount brings its own leading space, so none is
// added after the first term.
std::string RemainingTimeText(int secondsLeft) {
  const float minutes = float(secondsLeft) / 60.0f;
  const std::string amount = minutes < 1 ? " < 1" : " " + std::to_string(int(minutes));
  return Term("remaining_time") + amount + " " + Term("minutes");
}

}  // namespace offroad
