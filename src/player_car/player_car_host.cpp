/*
 * Answers the vehicle code's questions and requests by forwarding them to the game's singletons,
 * so that code depends only on the VehicleHost interface. Where a singleton may be absent, the
 * query gives a fallback and the request does nothing. PlayerCarHost hands out the single Host,
 * while PlayerCarStatusLine goes through VehicleHost::current, whichever host that is.
 */
#include "player_car/player_car_host.h"

#include <cstdio>

#include "missions/racing/level_manager.h"
#include "ownership/fuel_controller.h"
#include "ownership/garage_camera_trigger.h"
#include "platform/core/gameobject.h"
#include "platform/ui/controls.h"
#include "player_car/camera_changer.h"
#include "player_car/car_paint.h"
#include "player_car/game_ui_manager.h"
#include "player_car/mobile_input_manager.h"
#include "player_car/race_hooks.h"
#include "player_car/player_car.h"
#include "services/ads_manager.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/fade_image.h"
#include "shell/main_game_manager.h"
#include "shell/sound_controller.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "world/game_time.h"
#include "world/water.h"

namespace offroad {

namespace {

class Host final : public VehicleHost {
 public:
  // The offroad:: prefix is needed because inside Host the plain name PlayerCar means this method,
  // not the class.
  VehicleController* PlayerCar() const override { return offroad::PlayerCar::SpawnedVehicle(); }
  bool PlayerCarInVenue() const override { return offroad::PlayerCar::InVenue(); }
  bool InWater() const override { return Water::ifWater; }
  bool HasFuelController() const override { return FuelController::obj; }
  bool OutOfFuelPanelShowing() const override {
    FuelController* f = FuelController::obj;
    return f && f->outOfFuelPanel && f->outOfFuelPanel->activeSelf();
  }
  bool FuelTeleported() const override { return FuelController::obj && FuelController::obj->teleported; }
  void ShowOutOfFuelPanel() override {
    FuelController* f = FuelController::obj;
    if (!f) return;
    Show(f->outOfFuelPanel, true);
    // The slider is optional and is set to empty along with the panel.
    if (f->fuelSlider) f->fuelSlider->SetValue(0);
  }
  void PlayNoFuel() override {
    if (SoundController::obj) SoundController::obj->PlayNoFuel();
  }
  void HideMoveCarButton() override {
    if (GameUIManager::obj) Show(GameUIManager::obj->MoveCarButton, false);
  }
  void LockCarSettingsButton() override {
    if (MainGameManager::obj && MainGameManager::obj->carSettingsButton)
      MainGameManager::obj->carSettingsButton->interactable = false;
  }
  void AddRacePenalty() override {
    if (RaceTimer::current) RaceTimer::current->AddPenalty();
  }
  // With no main game manager in the scene nothing holds the player back; otherwise driving waits
  // for gameWasStarted.
  bool PlayerMayDrive() const override { return !MainGameManager::obj || MainGameManager::gameWasStarted; }
  // -1 means there is no manager, since 0 is already a real answer, Accelerometer. The camera and
  // light queries below use -1 in the same way.
  int TouchInputType() const override { return MobileInputManager::obj ? int(MobileInputManager::obj->inputType) : -1; }
  int CurrentCamera() const override { return CameraChanger::obj ? CameraChanger::obj->currentCamera : -1; }
  bool HasMainGameManager() const override { return MainGameManager::obj; }
  bool DontPaint() const override { return MainGameManager::obj && MainGameManager::obj->dontPaint; }
  int LevelNeedHeadLights() const override { return LevelManager::obj ? int(LevelManager::obj->needHeadLights) : -1; }
  int NeedLights() const override { return GameTime::obj ? int(GameTime::obj->CheckIfNeedLights()) : -1; }
  bool GarageDontNeedLights() const override {
    return GarageCameraTrigger::obj && GarageCameraTrigger::obj->dontNeedLights;
  }
  // t is written only when the result is true, so the caller must check the result before using
  // it.
  bool DayFactor(float& t) const override {
    GameTime* g = GameTime::obj.get();
    if (!g || g->_tod == GameTime::TimeOfDay::Idle) return false;
    t = g->test;
    return true;
  }
  bool LevelDarkDust() const override {
    ContentManager* c = ContentManager::obj.get();
    const int id = keys::levelID.Get();
    // The range is tested before the cast to size_t, where a negative id would become a huge
    // index. With 5 levels, ids 0 to 4 pass and any other gives false.
    return c && id >= 0 && id < int(c->levels.size()) && c->levels[size_t(id)].darkDustColor;
  }
  // Meant to be called repeatedly until it returns true. The first call that finds fadedOut set
  // starts the fade, later ones return false until fadedIn is set, and then one call shows the
  // panel and the ad.
  bool AdvanceBreakCar() override {
    FadeImage* fade = FadeImage::obj.get();
    if (!fade) return false;
    if (fade->fadedOut) {
      Show(fade->gameObject(), true);
      fade->FadeIn();
      // Cleared so that the next call does not start the fade again.
      fade->fadedOut = false;
    }
    // The manager and ads are checked before fadedIn is cleared; otherwise a missing one would use
    // up the finished fade and the panel would not follow.
    if (!fade->fadedIn || !MainGameManager::obj || !AdsManager::obj) return false;
    fade->fadedIn = false;
    Show(MainGameManager::obj->brokenCarPanel.get(), true);
    AdsManager::obj->WatchInterstitialAd();
    return true;
  }
  void ApplySavedPaint(VehicleController& vc) override { paint::PaintFromSavedColors(vc); }
};

}  // namespace

VehicleHost& PlayerCarHost() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that store it.
  static Host host;
  return host;
}

std::string PlayerCarStatusLine() {
  VehicleController* car = VehicleHost::current ? VehicleHost::current->PlayerCar() : nullptr;
  // No host or no car gives an empty string.
  if (!car) return {};
  const Vector3 p = car->transform()->position();
  char line[200];
  // snprintf stops at the buffer's size, so a longer line is cut rather than written past its 200
  // bytes.
  std::snprintf(line, sizeof line, "speed=%.1f km/h gear=%s rpm=%.0f pos=(%.2f, %.2f, %.2f)", car->SpeedKPH(),
                car->transmission.GearName().c_str(), car->engine.RPM(), p.x, p.y, p.z);
  return line;
}

}  // namespace offroad
