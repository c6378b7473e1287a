#pragma once
// The game around the car. The vehicle code reaches every game singleton it
// needs (water, fuel panel, race timer, spawner, cameras, touch input, HUD)
// through this one interface, so the library builds and runs without the
// game. `current` is null in tests and tools: every call site then behaves
// as if the singleton were absent.
#include <string>

namespace eng {
class GameObject;
}

namespace offroad {

class VehicleController;

class VehicleHost {
 public:
  virtual ~VehicleHost() = default;
  static inline VehicleHost* current = nullptr;

  // Water.ifWater: the player's car is in water.
  virtual bool InWater() const { return false; }
  // SpawnCar.obj.vc: the player's car, or null.
  virtual VehicleController* PlayerCar() const { return nullptr; }
  // SpawnCar.obj.inShop / inGarage / inCarService.
  virtual bool PlayerCarInVenue() const { return false; }

  // The out-of-fuel sequence. FuelController.obj exists:
  virtual bool HasFuelController() const { return false; }
  virtual bool OutOfFuelPanelShowing() const { return false; }
  virtual bool FuelTeleported() const { return false; }
  // Shows the out-of-fuel panel and sets the fuel slider to 0.
  virtual void ShowOutOfFuelPanel() {}
  virtual void PlayNoFuel() {}           // SoundController.obj.PlayNoFuel
  virtual void HideMoveCarButton() {}    // GameUIManager.obj.MoveCarButton
  virtual void LockCarSettingsButton() {}  // MainGameManager.obj.carSettingsButton

  // Timer.obj.addPenalty = true, when a race timer exists.
  virtual void AddRacePenalty() {}

  // Play was pressed (MainGameManager.gameWasStarted, where the scene has a
  // MainGameManager): behind the start screen the keys do not drive, as no
  // finger could.
  virtual bool PlayerMayDrive() const { return true; }
  // MobileInputManager.obj.inputType (0 tilt, 1 wheel, 2 buttons), -1 without one.
  virtual int TouchInputType() const { return -1; }
  // CameraChanger.obj.currentCamera, -1 without a camera changer.
  virtual int CurrentCamera() const { return -1; }
  // MainGameManager.obj exists, and its dontPaint.
  virtual bool HasMainGameManager() const { return false; }
  virtual bool DontPaint() const { return false; }
  // LevelManager.obj.needHeadLights in a racing level (0 or 1), -1 without one.
  virtual int LevelNeedHeadLights() const { return -1; }
  // GameTime.obj.CheckIfNeedLights() (0 or 1), -1 without a day clock.
  virtual int NeedLights() const { return -1; }
  // GarageCameraTrigger.obj.dontNeedLights: the car stands in a garage.
  virtual bool GarageDontNeedLights() const { return false; }

  // The day clock's day factor (GameTime.obj.test), false without a running
  // clock (none, or its phase is Idle).
  virtual bool DayFactor(float&) const { return false; }
  // The racing level at the stored "levelID" uses the dark dust colours.
  virtual bool LevelDarkDust() const { return false; }
  // One step of breaking a car that reached the sea bottom: the fade, then
  // the broken-car panel and an interstitial. True once it is done.
  virtual bool AdvanceBreakCar() { return false; }
  // The exhaust's water marker on its particle object.
  virtual bool ExhaustInWater(const eng::GameObject*) const { return false; }
  // Paints a car just created from the stored colours (body, windows,
  // headlights, arrows); not called while DontPaint().
  virtual void ApplySavedPaint(VehicleController&) {}
};

}  // namespace offroad
