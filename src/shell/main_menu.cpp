/*
 * Controls what the start screen offers and hides the interface beneath it. Enabling it either
 * shows the menu directly or, while the first cloud sync is unfinished, shows the loading text and
 * subscribes to the sync's signal. Both ways meet in ShowMenuAfterInitialCloudSync, which opens
 * the language panel if no initial coins are stored and otherwise calls EnableMenu. Disabling it
 * ends the subscription and brings the layers below back.
 */
#include "shell/main_menu.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "cloud/synchronization_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(MainMenu);
ENG_STATIC_RESET([] { MainMenu::needUpdateGame = false; });

namespace {
GameObject* RateButton() { return MainGameManager::obj ? MainGameManager::obj->rateProButton.get() : nullptr; }
}  // namespace

void MainMenu::OnEnable() {
  Screen::sleepTimeout = SleepTimeout::NeverSleep;
  ShowLayersBelow(false);
  if (ShouldWaitForInitialCloudSync()) {
    SetMenuWaitingForCloudSync(true);
    // Drops any earlier subscription first, so that one signal can't run the handler twice.
    Unsubscribe();
    subscribedTo_ = SynchronizationManager::obj;
    subscription_ = subscribedTo_->OnInitialCloudSyncFinished.Subscribe([this] { HandleInitialCloudSyncFinished(); });
  } else {
    ShowMenuAfterInitialCloudSync();
  }
}

void MainMenu::OnDisable() {
  // The subscribed lambda captures this, so it must not stay registered once the screen is off.
  Unsubscribe();
  ShowLayersBelow(true);
}

void MainMenu::ShowLayersBelow(bool shown) {
  for (auto& layer : layersBelow) {
    if (!layer) continue;
    // Alpha alone would leave invisible controls that still take touches, so raycasts and
    // interaction are switched along with it.
    layer->alpha = shown ? 1.0f : 0.0f;
    layer->blocksRaycasts = shown;
    layer->interactable = shown;
  }
}

void MainMenu::Unsubscribe() {
  // Uses the manager remembered at subscription time, since the id belongs to its signal. An id of
  // zero means no subscription, which makes repeated calls harmless.
  if (subscribedTo_ && subscription_) subscribedTo_->OnInitialCloudSyncFinished.Unsubscribe(subscription_);
  subscribedTo_ = nullptr;
  subscription_ = 0;
}

bool MainMenu::ShouldWaitForInitialCloudSync() const {
  return SynchronizationManager::obj && !SynchronizationManager::obj->InitialCloudSyncFinished();
}

void MainMenu::SetMenuWaitingForCloudSync(bool waiting) {
  Show(loadingTextGO, waiting);
  // Everything but the loading text is hidden in both cases; the caller then shows what applies.
  Show(playButton, false);
  Show(needUpdateMessage, false);
  Show(playMarketButton, false);
  Show(appStoreButton, false);
  Show(selectLanguagePanel, false);
  Show(RateButton(), false);
}

void MainMenu::HandleInitialCloudSyncFinished() {
  Unsubscribe();
  ShowMenuAfterInitialCloudSync();
}

void MainMenu::ShowMenuAfterInitialCloudSync() {
  SetMenuWaitingForCloudSync(false);
  if (keys::InitialCoins.IsSet())
    EnableMenu();
  else
    Show(selectLanguagePanel, true);  // first launch: language, then profile, then Play
}

void MainMenu::EnableMenu() {
  if (needUpdateGame) {
    Show(playButton, false);
    Show(needUpdateMessage, true);
    Show(RateButton(), false);
    Show(playMarketButton, true);
  } else {
    Show(playButton, true);
    Show(needUpdateMessage, false);
    Show(RateButton(), !keys::GameRated.IsSet());
  }
}

void MainMenu::InitializeGame() {
  MainGameManager* mgm = MainGameManager::obj.get();
  if (!mgm) return;
  mgm->InitializeGame();
  mgm->SetMixerProperties(0);
  mgm->SetRegionSourcesEnabled(true);
}

}  // namespace offroad
