#include "ui_target.h"

#include <map>

#include "platform/core/gameobject.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace offroad::runner {
namespace {
// What each held path pressed, so the release reaches the same object even if
// the path no longer finds it.
std::map<std::string, eng::Ref<eng::GameObject>>& Held() {
  static std::map<std::string, eng::Ref<eng::GameObject>> held;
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

bool PressTarget(const std::string& path, std::string& error) {
  eng::UITarget t = eng::UI::FindPointerTargetByPath(path);
  if (!t.ok()) {
    error = t.message;
    return false;
  }
  eng::Log::Info("hold " + path);
  eng::UI::PointerDown(t.object);
  Held()[path] = t.object;
  return true;
}

void ReleaseTarget(const std::string& path) {
  auto it = Held().find(path);
  if (it == Held().end()) return;
  if (eng::GameObject* go = it->second.get()) {
    eng::UI::PointerUp(go);
    eng::UI::PointerClick(go);
  }
  Held().erase(it);
}

}  // namespace offroad::runner
