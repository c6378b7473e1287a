#pragma once
// A small scene with the cloud sync's collaborators (catalogue, played-time
// clock, status panel) and a scripted games service, for the manager's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cloud/synchronization_manager.h"
#include "persistence/serialization.h"
#include "platform/core/world.h"
#include "platform/services/games_service.h"
#include "platform/services/services.h"
#include "platform/store/player_prefs.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"

namespace offroad::testing {

inline constexpr int kVersion = 5;
inline constexpr const char* kSave = "save";

// index 0 "Game": the manager, the clock, a catalogue of 3 cars and 2 toys,
// the status panel and a marker that tells a reload.
inline const char* kTinyScene = R"({ "objects": [
  { "id": 1, "name": "ContentManager", "components": [
      { "type": "ContentManager", "cars": [{}, {}, {}], "interiorToys": [{}, {}] } ] },
  { "id": 2, "name": "SynchronizationManager", "components": [
      { "type": "SynchronizationManager", "saveName": "save", "versionId": 5,
        "synchronizationStatusBackground": "@4" } ] },
  { "id": 3, "name": "MyRealTimePlayed", "components": [ { "type": "MyRealTimePlayed" } ] },
  { "id": 4, "name": "SyncStatus", "active": false, "components": [ { "type": "SyncStatusReference" } ],
    "children": [ { "id": 5, "name": "SynchronizationStatus", "components": [ { "type": "Text", "text": "" } ] } ] },
  { "id": 6, "name": "SceneMarker" }
] })";

struct SyncWorld {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::filesystem::path dir;
  eng::LocalGamesService* games = nullptr;
  int finished = 0;  // raises of OnInitialCloudSyncFinished
  eng::Ref<eng::GameObject> marker;

  explicit SyncWorld(const std::string& name, bool cloudFolder = false) : dir(eng::testing::FreshDir("cloud-" + name)) {
    eng::testing::WriteTextFile(dir / "assets" / "scenes" / "index.json", R"({ "scenes": ["Game", "Other"] })");
    eng::testing::WriteTextFile(dir / "assets" / "scenes" / "Game.json", kTinyScene);
    eng::testing::WriteTextFile(dir / "assets" / "scenes" / "Other.json", R"({ "objects": [] })");
    eng::Assets::SetRoot((dir / "assets").string());
    if (cloudFolder) eng::Services::SetDataDir((dir / "data").string());
    games = eng::LocalGamesService::Current();
  }
  ~SyncWorld() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Loads the scene (set the store and the service up first).
  void Load() {
    std::string err;
    ASSERT_TRUE(eng::World::Get().LoadSceneList(&err)) << err;
    ASSERT_TRUE(eng::World::Get().LoadSceneNow("Game", &err)) << err;
    ASSERT_TRUE(SynchronizationManager::obj);
    SynchronizationManager::obj->OnInitialCloudSyncFinished.Subscribe([this] { ++finished; });
    marker = eng::GameObject::Find("SceneMarker");
  }
  SynchronizationManager& sync() { return *SynchronizationManager::obj; }
  bool Reloaded() const { return !marker; }

  void Frames(int n) { sw.Frames(n); }
  // Frames until pred holds; false when it never does.
  bool Until(const std::function<bool()>& pred, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      sw.Frames(1);
    }
    return pred();
  }
  bool UntilIdle(int maxFrames = 600) {
    return Until([&] { return sync().InitialCloudSyncFinished() && !sync().PassRunning(); }, maxFrames);
  }

  void PutCloud(const std::vector<uint8_t>& bytes, double played) {
    ASSERT_TRUE(games->PutSavedGame(kSave, {bytes, played, "other device", {}}));
  }
  void PutCloud(const GameSaveStruct& r, double played) { PutCloud(Serialization::serialization(r), played); }
};

// A record another device would upload: past the tutorial, with its own wallet.
inline GameSaveStruct CloudRecord(int coins, int versionCode = kVersion) {
  GameSaveStruct r;
  r.coins = coins;
  r.gems = 7;
  r.playerLevel = 4;
  r.characterName = "Other";
  r.tutorialPassed = 1;
  r.initialCoins = 1;
  r.cars = CarArray(3);
  (*r.cars)[1] = Car{1, 1, 0, 0, 1, 0, 0, 1.1f};
  r.rimsUpgrades = std::vector<int32_t>(112, 0);
  r.steeringWheelUpgrades = std::vector<int32_t>(7, 0);
  r.interiorToys = std::vector<int32_t>(2, 0);
  r.versionCode = versionCode;
  return r;
}

// A local player past the tutorial with `played` seconds.
inline void LocalPlayer(int played, int coins = 100) {
  eng::PlayerPrefs::SetInt("TutorialPassed", 1);
  eng::PlayerPrefs::SetInt("InitialCoins", 1);
  eng::PlayerPrefs::SetInt("TotalTimePlayed", played);
  eng::PlayerPrefs::SetInt("PlayerCoinsAmount", coins);
}

}  // namespace offroad::testing
