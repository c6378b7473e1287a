/*
 * Simulates the store's review prompt in memory: a request takes the next scripted result and, on
 * NoError, issues a numbered ticket that a later launch must present. Results, counters and ticket
 * bookkeeping are settled inside the call. The callback alone waits for the latency, through
 * Services::PostAfter and the life guard, so destroying the service drops answers still pending.
 */
#include "platform/services/in_app_review.h"

#include <algorithm>

#include "platform/core/statics.h"

namespace eng {
namespace {
detail::ServiceSlot<IInAppReview, LocalInAppReview> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });

ReviewErrorCode Next(std::deque<ReviewErrorCode>& q) {
  if (q.empty()) return ReviewErrorCode::NoError;
  ReviewErrorCode c = q.front();
  q.pop_front();
  return c;
}
}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::NetworkError: return "NetworkError";
    case ReviewErrorCode::StoreNotFound: return "StoreNotFound";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::Other: return "Other";
  }
  return "?";
}

IInAppReview& IInAppReview::Get() { return g_slot.Get(); }
void IInAppReview::Set(std::shared_ptr<IInAppReview> instance) { g_slot.Set(std::move(instance)); }
LocalInAppReview* LocalInAppReview::Current() { return g_slot.AsLocal(); }

void LocalInAppReview::RequestReviewFlow(
    std::function<void(ReviewErrorCode, std::shared_ptr<const ReviewTicket>)> done) {
  ++requestCount_;
  // An unavailable store leaves the scripted queue untouched, so a queued result is still there
  // once SetAvailable(true) is called.
  const ReviewErrorCode code = available_ ? Next(requestResults_) : ReviewErrorCode::StoreNotFound;
  std::shared_ptr<const ReviewTicket> ticket;
  if (code == ReviewErrorCode::NoError) {
    ticket = std::make_shared<const ReviewTicket>(ReviewTicket{++nextTicket_});
    unusedTickets_.push_back(ticket->id);
  }
  Services::PostAfter(latency_, life_.Guard([code, ticket, done = std::move(done)] {
    if (done) done(code, ticket);
  }));
}

void LocalInAppReview::LaunchReviewFlow(std::shared_ptr<const ReviewTicket> ticket,
                                        std::function<void(ReviewErrorCode)> done) {
  ++launchCount_;
  ReviewErrorCode code = ReviewErrorCode::InvalidRequest;
  // A null ticket goes straight to end() and answers InvalidRequest without using up a scripted
  // launch result.
  auto it = ticket ? std::find(unusedTickets_.begin(), unusedTickets_.end(), ticket->id) : unusedTickets_.end();
  if (it != unusedTickets_.end()) {
    // The ticket is spent even when the scripted result is an error, so a retry needs a new
    // request.
    unusedTickets_.erase(it);
    code = Next(launchResults_);
  }
  if (code == ReviewErrorCode::NoError) ++shownCount_;
  Services::PostAfter(latency_, life_.Guard([code, done = std::move(done)] {
    if (done) done(code);
  }));
}

}  // namespace eng
