// The sync in the real game scene: a player past the tutorial uploads at
// start and the status panel says so in the player's language.
#include <gtest/gtest.h>

#include "cloud/synchronization_manager.h"
#include "persistence/serialization.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/services/games_service.h"
#include "platform/store/player_prefs.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui.h"

namespace offroad {
namespace {
using namespace eng;

// Starts the shipped scene as a player past the tutorial and follows one upload from the first
// panel text to the record in the cloud. The store, the language and the commit's delay are set
// before the scene loads, because the sync begins with the scene. PanelText turns the panel into
// one string, "<hidden>" unless exactly one such object exists and is shown, so the test can wait
// on it and compare it with the translations.
std::string PanelText() {
  auto found = UI::FindObjectsByPath("Canvas/SyncStatus/SynchronizationStatus");
  if (found.size() != 1 || !UI::IsShown(found[0])) return "<hidden>";
  return found[0]->GetComponent<Text>()->text;
}

TEST(GameSceneSync, APlayerPastTheTutorialUploadsAndThePanelSaysSo) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics, false);
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  Localization::LoadFolder(Assets::Path("localization"));
  Localization::SetLanguage("Russian");
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  PlayerPrefs::SetInt("GasStationPassed", 1);
  PlayerPrefs::SetInt("TotalTimePlayed", 321);
  PlayerPrefs::SetInt("PlayerCoinsAmount", 4321);
  LocalGamesService::Current()->SetLatency(LocalGamesService::Op::Commit, 2.5);
  std::string err;
  ASSERT_TRUE(World::Get().LoadSceneList(&err)) << err;
  ASSERT_TRUE(World::Get().LoadSceneNow("Game", &err)) << err;
  // Allows up to 30 frames for the panel to appear. If it never does, the loop ends with
  // "<hidden>" and the next check fails.
  for (int i = 0; i < 30 && PanelText() == "<hidden>"; ++i) sw.Frames(1);
  EXPECT_EQ(PanelText(), Localization::GetTranslation("sync_status_saving"));
  EXPECT_NE(PanelText(), "sync_status_saving") << "the term is translated";
  // Three seconds outlast the 2.5 second commit set above, so the answer has arrived and the text
  // has changed. The later 2.5 seconds outlast the time the result stays on screen.
  sw.Seconds(3);
  EXPECT_EQ(PanelText(), Localization::GetTranslation("sync_status_saved"));
  sw.Seconds(2.5);
  EXPECT_EQ(PanelText(), "<hidden>");
  auto saved = LocalGamesService::Current()->GetSavedGame("MainSave");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->totalTimePlayed, 321);
  EXPECT_EQ(Serialization::deserialization(saved->data).coins, 4321);
  EXPECT_EQ(Serialization::deserialization(saved->data).versionCode, SynchronizationManager::obj->versionId);
  EXPECT_GT(SynchronizationManager::obj->versionId, 0);
}

}  // namespace
}  // namespace offroad
