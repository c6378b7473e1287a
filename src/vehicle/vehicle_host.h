#pragma once
// The game around the car. The vehicle code reaches every game singleton it
// needs (water, fuel panel, race timer, spawner, cameras, touch input, HUD)
// through this one interface, so the library builds and runs without the
// game. `current` is null in tests and tools: every call site then behaves
// as if the singleton were absent.
#include <string>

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
  // MainGameManager.obj.dontPaint.
  virtual bool DontPaint() const { return false; }
  // Paints a car just created from the stored colours (body, windows,
  // headlights, arrows); not called while DontPaint().
  virtual void ApplySavedPaint(VehicleController&) {}
};

}  // namespace offroad
