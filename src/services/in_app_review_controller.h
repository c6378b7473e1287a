#pragma once
// Asks the store for an in-app review when the tutorial ends, and then at
// most once every seven days. The attempt is recorded before the flow runs,
// so a failed or dismissed prompt also waits the seven days.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
struct ReviewTicket;
}

namespace offroad {

class InAppReviewController : public eng::Behaviour {
 public:
  static inline eng::Ref<InAppReviewController> obj;
  static InAppReviewController* Instance() { return obj.get(); }

  static constexpr const char* LastAttemptKey = "review_last_attempt_utc";
  static constexpr int CooldownDays = 7;

  void Awake() override;
  void OnDestroy() override;

  void RequestReview();
  bool IsCooldownPassed() const;
  void SaveAttemptNow();
  bool isReviewFlowRunning() const { return _isReviewFlowRunning; }

  // A UTC instant as the signed 64-bit date-time code kept in the store:
  // 100-ns ticks since 1 January of year 1 in the low 62 bits, kind UTC (1)
  // in the top two.
  static int64_t EncodeUtc(std::chrono::system_clock::time_point t);
  // Nothing for a code that is no valid date-time.
  static std::optional<std::chrono::system_clock::time_point> DecodeUtc(int64_t code);

  template <class V>
  void Visit(V& v) {
    v.method("RequestReview", &InAppReviewController::RequestReview);
  }

 private:
  eng::Routine RequestAndLaunchReviewAndroid();
  bool _isReviewFlowRunning = false;
  std::shared_ptr<const eng::ReviewTicket> _playReviewInfo;
  eng::RoutineHandle flow_;
};

}  // namespace offroad
