/*
 * Mutes the scene being left when the loading screen is enabled, then loads the chosen scene when
 * LoadSceneNow is called. OnEnable branches on the active scene's name, LoadSceneNow on the two
 * flags, which must be set before that call; with neither set nothing loads.
 */
#include "shell/load_scene.h"

#include "missions/racing/level_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "shell/main_game_manager.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(LoadScene);

void LoadScene::OnEnable() {
  const std::string& scene = SceneManager::GetActiveScene().name;
  if (scene == "Game") {
    if (MainGameManager* mgm = MainGameManager::obj.get()) {
      mgm->SetMixerProperties(-80);
      mgm->SetRegionSourcesEnabled(false);
    }
  }
  if (scene == "Racing") {
    if (LevelManager* level = LevelManager::obj.get()) {
      level->SetIdle2VolumeParameter(-80);
      level->SetSurfaceNoiceVolumeParameter(-80);
    }
  }
}

void LoadScene::LoadSceneNow() {
  if (loadRacing)
    SceneManager::LoadScene("Racing");
  else if (loadGame)
    SceneManager::LoadScene("Game");
}

}  // namespace offroad
