/*
 * Runs the store review prompt as a routine, at most one at a time, behind a cooldown kept in the
 * player preferences. RequestReview checks the running flag and the cooldown, saves the attempt,
 * then starts the routine, which asks for a ticket, waits for it frame by frame and launches the
 * prompt with it. The saved time is a 64-bit date code, written and read back by EncodeUtc and
 * DecodeUtc.
 */
#include "services/in_app_review_controller.h"

#include <charconv>
#include <string>

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/services/in_app_review.h"
#include "platform/store/player_prefs.h"
#include "shell/core/persistent.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(InAppReviewController);
ENG_STATIC_RESET([] { InAppReviewController::obj = nullptr; });

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
// The low 62 bits, which hold the ticks without the kind.
constexpr int64_t kTicksMask = (int64_t(1) << 62) - 1;
constexpr uint64_t kKindUtc = uint64_t(1) << 62;

// Counts from year 1 rather than 1970: 1970-01-02 gives 864,000,000,000 ticks plus
// kUnixEpochTicks.
int64_t Ticks(std::chrono::system_clock::time_point t) {
  using Ticks100ns = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  return std::chrono::duration_cast<Ticks100ns>(t.time_since_epoch()).count() + kUnixEpochTicks;
}

// Shared between a waiting routine and the service's callback, which fills it and sets done.
struct Answer {
  bool done = false;
  ReviewErrorCode code = ReviewErrorCode::NoError;
  std::shared_ptr<const ReviewTicket> ticket;
};

// Clears the running flag however the routine ends, stopped included.
struct FlowFlag {
  bool& flag;
  explicit FlowFlag(bool& f) : flag(f) { flag = true; }
  ~FlowFlag() { flag = false; }
};
}  // namespace

int64_t InAppReviewController::EncodeUtc(std::chrono::system_clock::time_point t) {
  return int64_t(uint64_t(Ticks(t)) | kKindUtc);
}

std::optional<std::chrono::system_clock::time_point> InAppReviewController::DecodeUtc(int64_t code) {
  // The shift is done unsigned; on a signed value the sign bit would spread and kinds 2 and 3
  // would come out negative.
  const int kind = int(uint64_t(code) >> 62);
  const int64_t ticks = code & kTicksMask;
  // Kinds 0 to 2 are dates (unspecified, UTC, local); 3 is none, nor are ticks past year 9999.
  if (kind == 3 || ticks > kMaxTicks) return std::nullopt;
  using Ticks100ns = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks100ns(ticks - kUnixEpochTicks)));
}

void InAppReviewController::Awake() { ClaimPersistentInstance(this); }

void InAppReviewController::OnDestroy() {
  // Only the registered instance clears the reference, so destroying a duplicate leaves the real
  // one in place.
  if (obj.get() == this) obj = nullptr;
}

bool InAppReviewController::IsCooldownPassed() const {
  if (!PlayerPrefs::HasKey(LastAttemptKey)) return true;
  const std::string text = PlayerPrefs::GetString(LastAttemptKey, "");
  int64_t code = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  // The whole text must be one number: "123x" or an empty value is treated like no earlier
  // attempt.
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return true;
  const auto last = DecodeUtc(code);
  const auto now = World::Get().clock().UtcNow();
  // A code that is no date, or a time still to come, cannot hold the prompt
  // back for ever: the cooldown counts as passed and the next attempt overwrites it.
  if (!last || *last > now) return true;
  // Fractions of a day count, so 6 days and 12 hours give 6.5 and the prompt still waits.
  const double days = double(Ticks(now) - Ticks(*last)) / double(kTicksPerDay);
  return days >= double(CooldownDays);
}

void InAppReviewController::SaveAttemptNow() {
  PlayerPrefs::SetString(LastAttemptKey, std::to_string(EncodeUtc(World::Get().clock().UtcNow())));
  PlayerPrefs::Save();
}

void InAppReviewController::RequestReview() {
  if (_isReviewFlowRunning || !IsCooldownPassed()) return;
  SaveAttemptNow();
  flow_ = StartRoutine(RequestAndLaunchReviewAndroid());
}

Routine InAppReviewController::RequestAndLaunchReviewAndroid() {
  FlowFlag running(_isReviewFlowRunning);
  // The callback holds its own share of the answer, so a reply that comes after the routine was
  // stopped still writes to live memory.
  auto request = std::make_shared<Answer>();
  IInAppReview::Get().RequestReviewFlow([request](ReviewErrorCode code, std::shared_ptr<const ReviewTicket> ticket) {
    request->done = true;
    request->code = code;
    request->ticket = std::move(ticket);
  });
  while (!request->done) co_await NextFrame();
  if (request->code != ReviewErrorCode::NoError) {
    Log::Warning(std::string("InAppReview Request failed: ") + ReviewErrorCodeName(request->code));
    co_return;
  }
  _playReviewInfo = request->ticket;
  auto launch = std::make_shared<Answer>();
  IInAppReview::Get().LaunchReviewFlow(_playReviewInfo, [launch](ReviewErrorCode code) {
    launch->done = true;
    launch->code = code;
  });
  while (!launch->done) co_await NextFrame();
  // The ticket is dropped whether the launch succeeded or not, so the next attempt requests a new
  // one.
  _playReviewInfo = nullptr;
  if (launch->code != ReviewErrorCode::NoError)
    Log::Warning(std::string("InAppReview Launch failed: ") + ReviewErrorCodeName(launch->code));
  else
    Log::Info("InAppReview flow finished (success status).");
}

}  // namespace offroad
