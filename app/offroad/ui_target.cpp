#include "ui_target.h"

#include <map>

#include "platform/core/gameobject.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace offroad::runner {
namespace {
// What each finger pressed, so the release reaches the same object even if
// its path no longer finds it.
std::map<int, eng::Ref<eng::GameObject>>& Held() {
  static std::map<int, eng::Ref<eng::GameObject>> held;
  return held;
}
}  // namespace

bool TapTarget(const std::string& path, std::string& error) {
  eng::UITarget t = eng::UI::FindButtonByPath(path);
  if (!t.ok()) {
    error = t.message;
    return false;
  }
  eng::Log::Info("tap " + path);
  eng::UI::Tap(t.object);
  return true;
}

bool PressTarget(const std::string& path, int finger, std::string& error) {
  eng::UITarget t = eng::UI::FindPointerTargetByPath(path);
  if (!t.ok()) {
    error = t.message;
    return false;
  }
  eng::Log::Info("hold " + path);
  eng::UI::PointerDown(t.object, finger);
  Held()[finger] = t.object;
  return true;
}

void ReleaseTarget(int finger) {
  auto it = Held().find(finger);
  if (it == Held().end()) return;
  if (eng::GameObject* go = it->second.get()) {
    eng::UI::PointerUp(go, finger);
    eng::UI::PointerClick(go, finger);
  }
  Held().erase(it);
}

}  // namespace offroad::runner
