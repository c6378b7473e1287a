#pragma once
// The real game scene, loaded from the repository's assets, and the taps a
// player would make on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "cloud/synchronization_manager.h"
#include "vehicle/wheel_ray_pass.h"

namespace offroad::testing {

using eng::testing::Make;

// Runs frames until the first cloud sync has ended (the games service
// answers on later frames), then one more; false when it never ends.
inline bool UntilFirstSync(eng::testing::ScopedWorld& sw, int maxFrames = 120) {
  for (int i = 0; i < maxFrames; ++i) {
    if (SynchronizationManager::obj && SynchronizationManager::obj->InitialCloudSyncFinished()) {
      sw.Frames(1);
      return true;
    }
    sw.Frames(1);
  }
  return false;
}

inline bool LoadGameScene(std::string* error) {
  eng::Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  offroad::InstallDriving();
  if (!eng::World::Get().LoadSceneList(error)) return false;
  return eng::World::Get().LoadSceneNow("Game", error);
}

// A tap as the headless runner makes it: the path must lead to a shown,
// interactable button.
inline ::testing::AssertionResult Tap(const std::string& path) {
  eng::UITarget t = eng::UI::FindButtonByPath(path);
  if (!t.ok()) return ::testing::AssertionFailure() << t.message;
  if (!t.button->Press()) return ::testing::AssertionFailure() << path << " did not fire";
  return ::testing::AssertionSuccess();
}

// "Root/Child/Object", as messages and scripts name objects.
inline std::string PathOf(const eng::GameObject* go) {
  std::string p = go->name;
  for (const eng::Transform* t = go->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

// Images the game fills with a picture by name: icons, the avatar, the car and
// toy pictures, the currency marks. They carry a default in the data.
inline bool NamedAsPicture(const std::string& n) {
  auto ends = [&](std::string_view tail) { return n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0; };
  return ends("Icon") || n == "EmployerImage" || n == "ToyImage" || n == "Picture" || n == "Currency" ||
         n == "Avatar";
}

inline eng::GameObject* At(const std::string& path) {
  auto found = eng::UI::FindObjectsByPath(path);
  return found.size() == 1 ? found[0] : nullptr;
}

inline bool Shown(const std::string& path) {
  eng::GameObject* go = At(path);
  return go && eng::UI::IsShown(go);
}

// The store of one run, carried into the next as a fresh process would find it.
inline std::string StoreSnapshot() { return eng::PrefsToJson(eng::PlayerPrefs::Backend()); }
inline void RestoreStore(const std::string& json) {
  std::string err;
  ASSERT_TRUE(eng::PrefsMergeJson(eng::PlayerPrefs::Backend(), json, &err)) << err;
}

}  // namespace offroad::testing
