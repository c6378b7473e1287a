/*
 * Sells a fuel or engine additive for gems and keeps the offer's button and label in line with the
 * stored state. The fuel and engine flags choose which keys are read and written. A purchase
 * stores an active mark and an end time in played seconds, takes the gems, has the car check its
 * additives and redraws the offer. UpdateAdditives does that drawing, also on enabling, and saves
 * the car's state on the way.
 */
#include "ownership/buy_additive.h"

#include <cmath>
#include <limits>
#include <string>

#include "shell/core/saturating.h"
#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/localization/localization.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"
#include "shell/my_real_time_played.h"
#include "shell/sound_controller.h"
#include "vehicle/vehicle_controller.h"
#include "world/map_marker.h"

namespace offroad {

using namespace gas_station;

ENG_REGISTER_COMPONENT(BuyAdditive);

// --- additives ---

void BuyAdditive::OnEnable() { UpdateAdditives(); }

void BuyAdditive::UpdateAdditives() {
  // Shows either the button or the purchased text, depending on whether the key is 1. An additive
  // that is already active returns before the price is looked at.
  auto offer = [&](bool sells, const IntKey& key) {
    if (!sells) return;
    const bool active = key.Get() == 1;
    if (buyButton) buyButton->gameObject()->SetActive(!active);
    Show(purchasedText.get(), active);
    if (active || !buyButton) return;
    // Once TutorialPassed is set, the button stays usable without enough gems, so a press can
    // reach the shortfall panel in BuyAdditiveNow. Until then, 12 gems disable it.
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
    // With 12 gems the panel is given a shortfall of 8.
    ShowCurrencyShortfall(purchaseNeededCurrencyPanel.get(), ShortfallTitle::Additive, SaturatingSub(kPriceGems, Gems()), true);
    return;
  }
  // A clock near the int limit (a cloud may carry one) ends it there.
  const int end = SaturatingAdd(PlayedSeconds(), kDurationSeconds);
  // Bought at 5000 played seconds, the additive gets the end time 5900.
  if (fuel) {
    keys::FuelAdditive.Set(1);
    keys::FuelAdditiveEndTime.Set(end);
  }
  if (engine) {
    keys::EngineAdditive.Set(1);
    keys::EngineAdditiveEndTime.Set(end);
  }
  SubtractGems(kPriceGems);
  // The keys are written before this, so the car's check and the redraw below come after the new
  // state is stored.
  if (VehicleUpgradeAndSetup::obj) VehicleUpgradeAndSetup::obj->CheckAdditives();
  UpdateAdditives();
  // While this key is 0, a purchase closes the shop and brings up the first tutorial panel; the
  // key itself is not changed here.
  if (keys::AdditiveTutorial.Get() == 0) {
    CloseGasStationShop();
    if (MainGameManager::obj) Show(MainGameManager::obj->additiveTutorialPanel0.get(), true);
  }
}

void BuyAdditive::CloseGasStationShop() {
  Show(gasStationShop.get(), false);
  if (FuelController::obj) FuelController::obj->CloseGasStation(true);
}

}  // namespace offroad
