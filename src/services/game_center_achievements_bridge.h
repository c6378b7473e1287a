/*
 * Declares the static state and entry points of the bridge, together with the records it passes
 * around. Requests take a completion callback and report through it, while HandleNativeMessage
 * turns incoming text into a NativeResponse for the callback waiting under that id. The receiver
 * component is the link between the engine's object messages and these static functions.
 */
#pragma once
// The bridge to the iOS achievements service. This build runs on no iOS
// device, so every request fails with one fixed text; the reply parser is
// the native side's contract.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class GameCenterAchievementsBridgeReceiver;

struct NativeResponse {
  bool success = false;
  std::string payload;
  // Set only when the message carried a non-empty decoded error.
  std::optional<std::string> error;
};

struct GameCenterAchievementInfo {
  std::string identifier;
  float percentComplete = 0;
  bool completed = false;
  std::string lastReportedDate;
  std::string title;
};

struct AchievementListPayload {
  std::vector<GameCenterAchievementInfo> items;
};

// Has no instance data: the members are static, so all callers share one set of flags and waiting
// callbacks.
struct GameCenterAchievementsBridge {
  static constexpr const char* kObjectName = "__GameCenterAchievementsBridge";
  static constexpr const char* kUnavailable = "Game Center bridge is only available on iOS device runtime.";

  // Keyed by the id in the message's second field; an entry is used once and erased before its
  // callback runs.
  static inline std::map<std::string, std::function<void(const NativeResponse&)>> PendingRequests;
  static inline std::vector<std::function<void(bool, const std::string&)>> PendingAuthCallbacks;
  // Once true, Initialize does nothing more.
  static inline bool initialized = false;
  static inline bool isAuthenticated = false;
  static inline bool authInProgress = false;
  static inline eng::Ref<GameCenterAchievementsBridgeReceiver> receiver;

  static void Initialize();
  static void InitializeAndAuthenticateOnStartup();
  static void AuthenticateIfNeeded(std::function<void(bool ok, const std::string& error)> onDone);
  static void LoadAchievements(std::function<void(const std::vector<GameCenterAchievementInfo>&, const std::string&)> onDone);
  static void ReportAchievementPercent(const std::string& achievementId, float percent,
                                       std::function<void(bool ok, const std::string& error)> onDone);
  static void ResetAchievements(std::function<void(bool ok, const std::string& error)> onDone);
  // "kind|id|ok|payload|error", payload and error in Base64.
  static void HandleNativeMessage(const std::string& message);
  static std::string DecodeBase64(const std::string& text);
};

}  // namespace offroad
