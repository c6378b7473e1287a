/*
 * Builds a race from the stored levelID and runs the scene's buttons, hints and restarts. Start
 * resets three mixer levels and calls SpawnLevel, which instantiates the level, arms CountDown and
 * then spawns the car. CountDown reads the car from vc and calls back here to show the buttons
 * when the race begins. The hints share the global time scale and listener volume, so each opened
 * hint needs its matching deactivate call before play goes on.
 */
#include "missions/racing/level_manager.h"

#include "missions/racing/count_down.h"
#include "missions/racing/pause_menu.h"
#include "missions/racing/timer.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/sound_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(LevelManager);
ENG_STATIC_RESET([] { LevelManager::obj = nullptr; });

namespace {

using MixerField = std::shared_ptr<AudioMixer> SoundController::*;

// The member pointer picks which of the controller's mixers to read. With no controller or no
// mixer the result is 0, which is also a real level in decibels, so callers can't tell the two
// apart.
float ReadMixer(MixerField mixer, std::string_view param) {
  float db = 0;
  if (SoundController* s = SoundController::obj; s && s->*mixer) (s->*mixer)->GetFloat(param, db);
  return db;
}
void WriteMixer(MixerField mixer, std::string_view param, float db) {
  if (SoundController* s = SoundController::obj; s && s->*mixer) (s->*mixer)->SetFloat(param, db);
}

}  // namespace

float LevelManager::Idle2VolumeParameter() const { return ReadMixer(&SoundController::carEngineIdle2, "Idle2Volume"); }
void LevelManager::SetIdle2VolumeParameter(float db) { WriteMixer(&SoundController::carEngineIdle2, "Idle2Volume", db); }
float LevelManager::SurfaceNoiceVolumeParameter() const { return ReadMixer(&SoundController::surfaceNoise, "attenuation"); }
void LevelManager::SetSurfaceNoiceVolumeParameter(float db) {
  WriteMixer(&SoundController::surfaceNoise, "attenuation", db);
}
float LevelManager::UISFX() const { return ReadMixer(&SoundController::uISfx, "attenuation"); }
void LevelManager::SetUISFX(float db) { WriteMixer(&SoundController::uISfx, "attenuation", db); }

// With 10 levels, ids 0 to 9 pick their own entry, while 10 and -1 both give entry 9. The pointer
// refers into the catalogue's own list, so it must not be kept across a change to that list.
const Levels* LevelManager::CurrentLevel() {
  ContentManager* content = ContentManager::obj;
  if (!content || content->levels.empty()) return nullptr;
  const int id = keys::levelID.Get();
  // A stored id past the catalogue (an old or a foreign save) plays the last
  // level rather than indexing past the end.
  if (id < 0 || id >= int(content->levels.size())) return &content->levels.back();
  return &content->levels[size_t(id)];
}

void LevelManager::Awake() { obj = this; }

void LevelManager::OnDestroy() {
  // A newer manager may already have taken the static slot, so only the current owner clears it.
  if (obj.get() == this) obj = nullptr;
}

void LevelManager::Start() {
  SetIdle2VolumeParameter(0);
  SetSurfaceNoiceVolumeParameter(0);
  SetUISFX(0);
  SpawnLevel();
}

// Order matters here: the level is created before the car is spawned into it. A missing catalogue
// or template ends the method early, with no countdown armed and no car.
void LevelManager::SpawnLevel() {
  Time::timeScale = 1;
  const int id = keys::levelID.Get();
  // Records only progress: with 5 stored, id 6 raises it to 6, while replaying 2 leaves it at 5.
  if (id > keys::MaxLevelReached.Get()) keys::MaxLevelReached.Set(id);
  const Levels* level = CurrentLevel();
  if (!level) {
    Log::Error("LevelManager: no racing levels in the catalogue (the racing scene is entered from the game)");
    return;
  }
  // The catalogue pointer needs no test here, since CurrentLevel returns null without one.
  if (id < 0 || id >= int(ContentManager::obj->levels.size()))
    Log::Warning("LevelManager: levelID " + std::to_string(id) + " is past the catalogue; playing the last level");
  auto prefab = Resources::Load<Prefab>(level->resourceNameLevel);
  if (!prefab) {
    Log::Error("LevelManager: no level template at '" + level->resourceNameLevel + "'");
    return;
  }
  createdLevel = Instantiate(*prefab);
  if (keys::FirstHintShown.Get() == 0) Invoke([this] { HintTrophy(); }, 0.9f);
  needHeadLights = level->headLightsOn;
  ActivateCountdown();
  if (spawnCarScript) {
    spawnCarScript->SpawnCarAtPosition();
    // CountDown holds the handbrake through this reference and skips that step while it is null.
    vc = spawnCarScript->vc;
  }
}

void LevelManager::ActivateCountdown() { CountDown::countDownState = true; }

void LevelManager::StartRace() { Time::timeScale = 1; }

// The time scale is not touched here; a LevelManager starting in the reloaded scene sets it to 1
// in SpawnLevel.
void LevelManager::RestartLevel() {
  Timer::raceTime = 0;
  SceneManager::LoadScene(SceneManager::GetActiveScene().name);
  PauseMenu::gameIsPaused = false;
}

void LevelManager::LoadMainMenu() { ShowLoading(); }

void LevelManager::ShowLoading() {
  Time::timeScale = 1;
  Show(loadingMenu, true);
}

void LevelManager::ShowButtonsSpecialMode() {
  Show(pauseButton, true);
  Show(respawnButton, true);
  Show(cameraChangeButton, true);
}

void LevelManager::HideButtonsSpecialMode() {
  Show(restartButtonInPause, false);
  Show(pauseButton, false);
  Show(respawnButton, false);
  Show(cameraChangeButton, false);
}

// Shared opening of the hints: time scale and listener volume both go to 0 and stay there until
// EndHint.
void LevelManager::Hint(GameObject* panel) {
  Show(panel, true);
  if (hintSFX) hintSFX->Play();
  Time::timeScale = 0;
  AudioListener::volume = 0;
}

// Unlike the other two hints this one also sets the pause flag, which makes CountDown pause its
// sound.
void LevelManager::HintTrophy() {
  Hint(hintTrophy);
  PauseMenu::gameIsPaused = true;
  keys::FirstHintShown.Set(1);
}

void LevelManager::SecondHint() {
  Hint(hintSignsMenu);
  keys::SecondHintShown.Set(1);
}

void LevelManager::HintMoveBtn() {
  Hint(hintMoveBtn);
  keys::ThirdHintShown.Set(1);
}

// The volume comes back from the stored setting, not from its value before the hint.
void LevelManager::EndHint() {
  Time::timeScale = 1;
  AudioListener::volume = keys::GeneralVolume.Get();
}

// Closes either panel and also clears the pause flag that HintTrophy sets.
void LevelManager::HintDeactivate() {
  Show(hintSignsMenu, false);
  Show(hintTrophy, false);
  PauseMenu::gameIsPaused = false;
  EndHint();
}

// Same as HintDeactivate but leaves the pause flag alone, so it does not undo the flag set by
// HintTrophy.
void LevelManager::HintDeactivate2() {
  Show(hintSignsMenu, false);
  Show(hintTrophy, false);
  EndHint();
}

void LevelManager::HintDeactivate3() {
  Show(hintMoveBtn, false);
  EndHint();
}

}  // namespace offroad
