#pragma once
// The store's in-app review prompt: request a flow, then launch it with the
// ticket. Both answer on the main thread on a later frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/services/services.h"

namespace eng {

enum class ReviewErrorCode { NoError, NetworkError, StoreNotFound, InvalidRequest, Other };
const char* ReviewErrorCodeName(ReviewErrorCode code);

// What a successful request hands out; good for one launch.
struct ReviewTicket {
  uint64_t id = 0;
};

class IInAppReview {
 public:
  virtual ~IInAppReview() = default;
  // On NoError the ticket is set.
  virtual void RequestReviewFlow(std::function<void(ReviewErrorCode, std::shared_ptr<const ReviewTicket>)> done) = 0;
  virtual void LaunchReviewFlow(std::shared_ptr<const ReviewTicket> ticket, std::function<void(ReviewErrorCode)> done) = 0;

  static IInAppReview& Get();
  static void Set(std::shared_ptr<IInAppReview> instance);
};

// Answers NoError unless scripted. A launch with a ticket this service did
// not hand out, or one already used, answers InvalidRequest.
class LocalInAppReview : public IInAppReview {
 public:
  void RequestReviewFlow(std::function<void(ReviewErrorCode, std::shared_ptr<const ReviewTicket>)> done) override;
  void LaunchReviewFlow(std::shared_ptr<const ReviewTicket> ticket, std::function<void(ReviewErrorCode)> done) override;

  // Scripted results, used once each in order; NoError when none is queued.
  void QueueRequestResult(ReviewErrorCode code) { requestResults_.push_back(code); }
  void QueueLaunchResult(ReviewErrorCode code) { launchResults_.push_back(code); }
  void SetLatency(double seconds) { latency_ = seconds; }
  // Without the store on the device every request answers StoreNotFound.
  void SetAvailable(bool available) { available_ = available; }

  int requestCount() const { return requestCount_; }
  int launchCount() const { return launchCount_; }
  // Launches that answered NoError: the prompt was shown.
  int shownCount() const { return shownCount_; }

  static LocalInAppReview* Current();

 private:
  std::deque<ReviewErrorCode> requestResults_, launchResults_;
  double latency_ = 0;
  bool available_ = true;
  int requestCount_ = 0, launchCount_ = 0, shownCount_ = 0;
  uint64_t nextTicket_ = 0;
  std::deque<uint64_t> unusedTickets_;
  detail::ServiceLife life_;
};

}  // namespace eng
