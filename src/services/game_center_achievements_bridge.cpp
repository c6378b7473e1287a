/*
 * Answers each achievements request on the spot with the fixed unavailable text, without
 * contacting any service. The start-up path creates one lasting receiver object, which passes
 * native messages here. A message is split into five fields, its payload and error are decoded,
 * and the reply goes to the callback held in PendingRequests under the message's id. All state is
 * static and shared by the callers.
 */
#include "services/game_center_achievements_bridge.h"

#include "persistence/base64.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "services/game_center_achievements_bridge_receiver.h"

namespace offroad {

using namespace eng;

// The flag and the receiver must be reset together: with initialized left true, Initialize would
// return early and create no new receiver.
ENG_STATIC_RESET([] {
  GameCenterAchievementsBridge::PendingRequests.clear();
  GameCenterAchievementsBridge::PendingAuthCallbacks.clear();
  GameCenterAchievementsBridge::initialized = false;
  GameCenterAchievementsBridge::isAuthenticated = false;
  GameCenterAchievementsBridge::authInProgress = false;
  GameCenterAchievementsBridge::receiver = nullptr;
});

void GameCenterAchievementsBridge::Initialize() {
  if (initialized) return;
  GameObject* go = GameObject::Create(kObjectName);
  // The receiver has to outlive scene changes, because the initialized flag stops a second one
  // from being created.
  DontDestroyOnLoad(go);
  receiver = go->AddComponent<GameCenterAchievementsBridgeReceiver>();
  initialized = true;
}

void GameCenterAchievementsBridge::InitializeAndAuthenticateOnStartup() {
  Initialize();
  AuthenticateIfNeeded(nullptr);
}

// onDone runs before this returns, so the caller must have its own state ready first. It may be
// empty.
void GameCenterAchievementsBridge::AuthenticateIfNeeded(std::function<void(bool, const std::string&)> onDone) {
  Initialize();
  Log::Info(kUnavailable);
  if (onDone) onDone(false, kUnavailable);
}

void GameCenterAchievementsBridge::LoadAchievements(
    std::function<void(const std::vector<GameCenterAchievementInfo>&, const std::string&)> onDone) {
  // The list is empty here too, so only the error text tells this from a player with no
  // achievements.
  if (onDone) onDone({}, kUnavailable);
}

void GameCenterAchievementsBridge::ReportAchievementPercent(const std::string&, float,
                                                            std::function<void(bool, const std::string&)> onDone) {
  if (onDone) onDone(false, kUnavailable);
}

void GameCenterAchievementsBridge::ResetAchievements(std::function<void(bool, const std::string&)> onDone) {
  if (onDone) onDone(false, kUnavailable);
}

// Gives an empty string both for empty input and for text that fails to decode; only the second
// logs a warning.
std::string GameCenterAchievementsBridge::DecodeBase64(const std::string& text) {
  if (text.empty()) return {};
  auto bytes = Base64::Decode(text);
  if (!bytes) {
    Log::Warning("Failed to decode Game Center bridge payload: the text is not padded Base64");
    return {};
  }
  return std::string(bytes->begin(), bytes->end());
}

void GameCenterAchievementsBridge::HandleNativeMessage(const std::string& message) {
  if (message.empty()) return;
  std::vector<std::string> fields;
  size_t start = 0;
  // Stops after four bars. "a|7|1|QQ==|" gives a, 7, 1, QQ== and an empty fifth field, which is
  // valid; with one bar fewer there are four fields and the message is rejected.
  while (fields.size() < 4) {
    const size_t bar = message.find('|', start);
    if (bar == std::string::npos) break;
    fields.push_back(message.substr(start, bar - start));
    start = bar + 1;
  }
  fields.push_back(message.substr(start));  // the fifth keeps any further '|'
  if (fields.size() < 5) {
    Log::Warning("Malformed Game Center bridge message: " + message);
    return;
  }
  NativeResponse r;
  r.success = fields[2] == "1";
  r.payload = DecodeBase64(fields[3]);
  std::string error = DecodeBase64(fields[4]);
  // The error stays unset when its field is empty or cannot be decoded, so a receiver of the reply
  // must also look at success.
  if (!error.empty()) r.error = std::move(error);
  auto it = PendingRequests.find(fields[1]);
  // A reply with an unknown id, or a second one for an answered id, is dropped silently.
  if (it == PendingRequests.end()) return;
  // The entry is removed before the call, so the callback can safely add a request, even under the
  // same id.
  auto callback = std::move(it->second);
  PendingRequests.erase(it);
  if (callback) callback(r);
}

}  // namespace offroad
