#pragma once
// The start screen: waits for the first cloud sync, then offers the language
// panel (very first launch), Play, or the update message.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/signal.h"

namespace eng {
class CanvasGroup;
class GameObject;
}

namespace offroad {

class SynchronizationManager;

class MainMenu : public eng::Behaviour {
 public:
  // A newer cloud save needs a newer build: the update message replaces Play.
  static inline bool needUpdateGame = false;

  eng::Ref<eng::GameObject> playButton;
  eng::Ref<eng::GameObject> needUpdateMessage;
  eng::Ref<eng::GameObject> playMarketButton;
  eng::Ref<eng::GameObject> appStoreButton;  // never shown on this platform
  eng::Ref<eng::GameObject> selectLanguagePanel;
  eng::Ref<eng::GameObject> loadingTextGO;
  // The layers under the start screen (the HUD, hints, panels): they keep
  // their state for Play but are neither drawn nor pressed while it shows.
  std::vector<eng::Ref<eng::CanvasGroup>> layersBelow;

  void OnEnable() override;
  void OnDisable() override;

  // Play.
  void InitializeGame();
  bool ShouldWaitForInitialCloudSync() const;
  void SetMenuWaitingForCloudSync(bool waiting);
  void ShowMenuAfterInitialCloudSync();
  void HandleInitialCloudSyncFinished();
  void EnableMenu();

  template <class V>
  void Visit(V& v) {
    v.field("playButton", playButton);
    v.field("needUpdateMessage", needUpdateMessage);
    v.field("playMarketButton", playMarketButton);
    v.field("appStoreButton", appStoreButton);
    v.field("selectLanguagePanel", selectLanguagePanel);
    v.field("loadingTextGO", loadingTextGO);
    v.field("layersBelow", layersBelow);
    v.method("InitializeGame", &MainMenu::InitializeGame);
    v.method("EnableMenu", &MainMenu::EnableMenu);
    v.method("ShowMenuAfterInitialCloudSync", &MainMenu::ShowMenuAfterInitialCloudSync);
  }

 private:
  void Unsubscribe();
  void ShowLayersBelow(bool shown);
  eng::Ref<SynchronizationManager> subscribedTo_;
  eng::Signal<>::Id subscription_ = 0;
};

}  // namespace offroad
