/*
 * Keeps a process-wide list of reset callbacks and runs them on request.
 */
#include "platform/core/statics.h"

#include <vector>

namespace eng {
namespace {
// Function-local, so the list exists even for a registrar that runs during static initialisation.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void RegisterStaticReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetAllStatics() {
  for (auto& r : Resets()) r();
}
}  // namespace eng
