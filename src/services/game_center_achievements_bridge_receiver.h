#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

// Receives the native side's messages on the bridge's object.
class GameCenterAchievementsBridgeReceiver : public eng::Behaviour {
 public:
  void OnNativeMessage(const std::string& message);
  template <class V>
  void Visit(V& v) {
    v.method("OnNativeMessage", &GameCenterAchievementsBridgeReceiver::OnNativeMessage);
  }
};

}  // namespace offroad
