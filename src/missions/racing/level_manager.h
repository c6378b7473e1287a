#pragma once
// The racing scene's conductor: loads the level "levelID" names, arms the
// countdown, spawns the player's car, and runs the hint panels and the way
// back to the open world.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioSource;
class GameObject;
}  // namespace eng

namespace offroad {

class SpawnCar;
class VehicleController;
struct Levels;

class LevelManager : public eng::Behaviour {
 public:
  static inline eng::Ref<LevelManager> obj;

  eng::Ref<VehicleController> vc;
  eng::Ref<eng::GameObject> createdLevel;
  eng::Ref<SpawnCar> spawnCarScript;
  eng::Ref<eng::GameObject> hintSignsMenu, hintTrophy, hintMoveBtn;
  eng::Ref<eng::AudioSource> hintSFX;
  eng::Ref<eng::GameObject> restartButtonInPause, pauseButton, respawnButton, applyMovementButton,
      cameraChangeButton, loadingMenu;
  bool needHeadLights = false;

  // Exposed levels of the sound controller's mixers, in decibels (0 when absent).
  float Idle2VolumeParameter() const;
  void SetIdle2VolumeParameter(float db);
  float SurfaceNoiceVolumeParameter() const;
  void SetSurfaceNoiceVolumeParameter(float db);
  float UISFX() const;
  void SetUISFX(float db);

  // The catalogue entry of the stored "levelID", or null without a catalogue.
  static const Levels* CurrentLevel();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SpawnLevel();
  void ActivateCountdown();
  void StartRace();
  void RestartLevel();
  void LoadMainMenu();
  void ShowLoading();
  void ShowButtonsSpecialMode();
  void HideButtonsSpecialMode();
  void HintTrophy();
  void SecondHint();
  void HintMoveBtn();
  void HintDeactivate();
  void HintDeactivate2();
  void HintDeactivate3();

  template <class V>
  void Visit(V& v) {
    v.field("spawnCarScript", spawnCarScript);
    v.field("hintSignsMenu", hintSignsMenu);
    v.field("hintTrophy", hintTrophy);
    v.field("hintMoveBtn", hintMoveBtn);
    v.field("hintSFX", hintSFX);
    v.field("restartButtonInPause", restartButtonInPause);
    v.field("pauseButton", pauseButton);
    v.field("respawnButton", respawnButton);
    v.field("applyMovementButton", applyMovementButton);
    v.field("cameraChangeButton", cameraChangeButton);
    v.field("loadingMenu", loadingMenu);
    v.field("needHeadLights", needHeadLights);
    v.method("StartRace", &LevelManager::StartRace);
    v.method("RestartLevel", &LevelManager::RestartLevel);
    v.method("LoadMainMenu", &LevelManager::LoadMainMenu);
    v.method("ShowLoading", &LevelManager::ShowLoading);
    v.method("HintTrophy", &LevelManager::HintTrophy);
    v.method("SecondHint", &LevelManager::SecondHint);
    v.method("HintMoveBtn", &LevelManager::HintMoveBtn);
    v.method("HintDeactivate", &LevelManager::HintDeactivate);
    v.method("HintDeactivate2", &LevelManager::HintDeactivate2);
    v.method("HintDeactivate3", &LevelManager::HintDeactivate3);
  }

 private:
  void Hint(eng::GameObject* panel);
  void EndHint();
};

}  // namespace offroad
