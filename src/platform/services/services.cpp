/*
 * Holds the data folder and the delayed callbacks shared by the local services. PostAfter hands an
 * immediate callback straight to MainThread and parks a delayed one in g_timed with a deadline on
 * World's clock. QueueDueAnswers later moves those whose deadline has come to MainThread, earliest
 * first.
 */
#include "platform/services/services.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/main_thread.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace eng {
namespace {

std::string g_dataDir;

struct Timed {
  double due;
  // Breaks ties between equal deadlines in call order.
  uint64_t seq;
  std::function<void()> f;
};
std::vector<Timed> g_timed;
uint64_t g_seq = 0;

// Clocks add float frame times; a deadline this close counts as reached.
constexpr double kSlack = 1e-4;

}  // namespace

void Services::QueueDueAnswers() {
  if (g_timed.empty()) return;
  const double now = World::Get().clock().Now();
  std::vector<Timed> due;
  // Entries not yet due are kept at the front; the due tail is taken out of g_timed before
  // anything is posted.
  auto it = std::stable_partition(g_timed.begin(), g_timed.end(),
                                  [now](const Timed& t) { return t.due > now + kSlack; });
  due.assign(std::make_move_iterator(it), std::make_move_iterator(g_timed.end()));
  g_timed.erase(it, g_timed.end());
  std::sort(due.begin(), due.end(),
            [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (auto& t : due) MainThread::Post(std::move(t.f));
}

namespace {

ENG_STATIC_RESET([] {
  g_dataDir.clear();
  g_timed.clear();
});

}  // namespace

void Services::SetDataDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  g_dataDir = std::move(dir);
}

const std::string& Services::DataDir() { return g_dataDir; }

std::string Services::DataPath(std::string_view relative) {
  if (g_dataDir.empty()) return {};
  std::string p = g_dataDir;
  if (p.back() != '/') p += '/';
  p += relative;
  return p;
}

void Services::PostAfter(double delaySeconds, std::function<void()> f) {
  // Written as a negated test so that NaN also counts as no delay.
  if (!(delaySeconds > 0)) {
    MainThread::Post(std::move(f));
    return;
  }
  g_timed.push_back({World::Get().clock().Now() + delaySeconds, ++g_seq, std::move(f)});
}

size_t Services::PendingTimed() { return g_timed.size(); }

}  // namespace eng
