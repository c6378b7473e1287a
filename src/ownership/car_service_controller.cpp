/*
 * Sells the wheel and engine levels of the selected car and shows their state in the service menu.
 * A purchase passes its checks first, is then recorded in the level's key and paid for, and
 * finally the level's factor is stored for the car and applied through VehicleUpgradeAndSetup. No
 * menu state is kept here: UpdateButtons rebuilds it from the saved keys and the coin count, so it
 * has to run after each purchase. An engine purchase also animates the power bar, and the
 * manager's tweeningSlider flag keeps the refresh off the bar meanwhile.
 */
#include "ownership/car_service_controller.h"

#include "services/achievements.h"

#include <cstdio>
#include <string>

#include "shell/core/saturating.h"
#include "ownership/ownership_rules.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CarServiceController);
ENG_STATIC_RESET([] { CarServiceController::obj = nullptr; });

namespace {
// The level must already be known to lie in 1..3, because it indexes the table unchecked;
// LevelBought and BuyUpgrade test it first.
const IntKeyFamily& LevelKey(UpgradeKind kind, int level) {
  static const IntKeyFamily* wheels[] = {&keys::WheelUpgrade1, &keys::WheelUpgrade2, &keys::WheelUpgrade3};
  static const IntKeyFamily* engine[] = {&keys::EngineUpgrade1, &keys::EngineUpgrade2, &keys::EngineUpgrade3};
  return *(kind == UpgradeKind::Wheels ? wheels : engine)[level - 1];
}

// Prefers the component on the player's car and falls back to the registered instance. The result
// can still be null, so callers test it.
VehicleUpgradeAndSetup* CarUpgrades() {
  eng::GameObject* car = venue::PlayerCar();
  VehicleUpgradeAndSetup* u = car ? car->GetComponent<VehicleUpgradeAndSetup>() : nullptr;
  return u ? u : VehicleUpgradeAndSetup::obj.get();
}

float Factor(const VehicleUpgradeAndSetup& u, UpgradeKind kind, int level) {
  const float wheels[] = {u.tireRadiusUpgrade1, u.tireRadiusUpgrade2, u.tireRadiusUpgrade3};
  const float engine[] = {u.enginePercentUpgrade1, u.enginePercentUpgrade2, u.enginePercentUpgrade3};
  return (kind == UpgradeKind::Wheels ? wheels : engine)[level - 1];
}

template <class T>
T* At(const std::vector<eng::Ref<T>>& list, int i) {
  // A list with fewer than three entries gives null for the rest, and UpdateButtons skips those
  // levels.
  return i < int(list.size()) ? list[i].get() : nullptr;
}
}  // namespace

void CarServiceController::Awake() { obj = this; }

// The result is also 0 when the selected car has no catalogue entry, so 0 alone does not mean a
// free level.
int CarServiceController::UpgradeCost(UpgradeKind kind, int level) {
  const Cars* c = ownership::CarAt(keys::SelectedCar.Get());
  if (!c || level < 1 || level > 3) return 0;
  const int wheels[] = {c->tireRadiusUpgrade1Cost, c->tireRadiusUpgrade2Cost, c->tireRadiusUpgrade3Cost};
  const int engine[] = {c->engineUpgrade1Cost, c->engineUpgrade2Cost, c->engineUpgrade3Cost};
  return (kind == UpgradeKind::Wheels ? wheels : engine)[level - 1];
}

bool CarServiceController::LevelBought(UpgradeKind kind, int level) {
  return level >= 1 && level <= 3 && LevelKey(kind, level).Get(keys::SelectedCar.Get()) > 0;
}

void CarServiceController::BuyUpgrade(UpgradeKind kind, int level) {
  // A level outside 1..3, one already bought or one whose lower level is
  // missing buys nothing (and never resets the car for free).
  if (level < 1 || level > 3 || LevelBought(kind, level) || (level > 1 && !LevelBought(kind, level - 1))) return;
  VehicleUpgradeAndSetup* u = CarUpgrades();
  MainGameManager* m = MainGameManager::obj.get();
  // Without this check an unknown car would get a cost of 0 from UpgradeCost, and the purchase
  // would pass the coin test below.
  if (!u || !ownership::CarAt(keys::SelectedCar.Get())) return;
  const int cost = UpgradeCost(kind, level);
  const int coins = keys::PlayerCoinsAmount.Get();
  // Having exactly the price is enough. With a cost of 500 and 320 coins the panel is given a
  // shortfall of 180, and nothing has been stored yet.
  if (coins < cost) {
    auto* panel = m && m->purchaseNeededCurrencyPanel ? m->purchaseNeededCurrencyPanel->GetComponent<PurchaseNeededPanel>() : nullptr;
    ShowCurrencyShortfall(panel, ShortfallTitle::Tuning, SaturatingSub(cost, coins), false);
    return;
  }
  const int car = keys::SelectedCar.Get();
  LevelKey(kind, level).Set(car, 1);
  // The controller takes the payment when there is one; otherwise the balance read above is
  // reduced directly, which cannot go negative because coins >= cost here.
  if (CoinsController::obj)
    CoinsController::obj->SubtractCoins(cost);
  else
    keys::PlayerCoinsAmount.Set(coins - cost);
  Achievements::UpgradeBought();
  // The level's own factor replaces the one before; it does not multiply.
  const float factor = Factor(*u, kind, level);
  if (kind == UpgradeKind::Wheels) {
    keys::CarWheelSizeModificator.Set(car, factor);
    u->ChangeWheelSize();
    UpdateButtons(kind);
  } else {
    if (u->engineUpgradeParticle) u->engineUpgradeParticle->Play();
    // Read before the change below, since the log line shows the old power next to the new one.
    const float before = u->vc ? u->vc->engine.maxPower : 0;
    keys::CarEngineMaxPowerModificator.Set(car, factor);
    u->ChangeEngineMaxPower();
    if (u->vc) {
      char line[120];
      std::snprintf(line, sizeof line, "car service: engine level %d, max power %.1f -> %.1f", level, before,
                    u->vc->engine.maxPower);
      eng::Log::Info(line);
    }
    // Must be set before UpdateButtons, which would otherwise put the bar at the new power at once
    // and leave the tween nothing to cover.
    if (m) m->tweeningSlider = true;
    UpdateButtons(kind);
    TweenPowerBar();
  }
  venue::MarkNeedSync();
}

// Runs after the new power has been applied, because the target is read from the engine when the
// tween starts. If the bar or the vehicle is missing, the flag is cleared here, as no onComplete
// would ever do it.
void CarServiceController::TweenPowerBar() {
  MainGameManager* m = MainGameManager::obj.get();
  VehicleUpgradeAndSetup* u = CarUpgrades();
  eng::Slider* bar = m ? m->enginePowerSlider.get() : nullptr;
  if (!bar || !u || !u->vc) {
    if (m) m->tweeningSlider = false;
    return;
  }
  // The callbacks outlive this call, so they capture Refs and test them each time instead of
  // holding raw pointers to a menu that may be gone.
  eng::Ref<eng::Slider> ref = bar;
  eng::Ref<MainGameManager> mgr = m;
  eng::TweenOptions o;
  o.onComplete = [mgr] {
    if (mgr) mgr->tweeningSlider = false;
  };
  eng::TweenFloat(
      ref, [ref] { return ref ? ref->value() : 0.f; },
      [ref](float v) {
        if (ref) ref->SetValue(v);
      },
      u->vc->engine.maxPower, kPowerBarSeconds, o);
}

void CarServiceController::SetBuildingShadows(bool on) {
  if (!carService) return;
  for (eng::MeshRenderer* r : carService->GetComponentsInChildren<eng::MeshRenderer>(true))
    r->shadowCastingMode = on ? eng::ShadowCastingMode::On : eng::ShadowCastingMode::Off;
}

void CarServiceController::UpdateButtons(UpgradeKind kind) {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  const bool engine = kind == UpgradeKind::Engine;
  const auto& prices = engine ? m->engineUpgradesPrices : m->wheelUpgradesPrices;
  const auto& buttons = engine ? m->engineUpgradesButtons : m->wheelUpgradesButtons;
  for (int level = 1; level <= 3; ++level) {
    const bool bought = LevelBought(kind, level);
    // Just one level can be next. With level 1 bought, level 2 is next, while level 3 stays locked
    // because level 2 is missing.
    const bool next = !bought && (level == 1 || LevelBought(kind, level - 1));
    if (eng::Text* t = At(prices, level - 1))
      t->text = bought ? eng::Localization::GetTranslation("purchased") : std::to_string(UpgradeCost(kind, level));
    if (eng::Button* b = At(buttons, level - 1)) {
      // After the tutorial an unaffordable level still opens the shortfall panel.
      const bool affordable = keys::PlayerCoinsAmount.Get() >= UpgradeCost(kind, level);
      b->interactable = next && (affordable || keys::TutorialPassed.IsSet());
    }
  }
  // During a tween the bar is left alone, so a refresh in that second does not cut the animation
  // short.
  if (engine && m->enginePowerSlider && !m->tweeningSlider)
    if (VehicleUpgradeAndSetup* u = CarUpgrades(); u && u->vc) m->enginePowerSlider->SetValue(u->vc->engine.maxPower);
}

}  // namespace offroad
