#pragma once
// Statics that outlive a scene (singletons, request flags, service state)
// register a reset here so a test can start from a clean process state.
#include <functional>

namespace eng {

void RegisterStaticReset(std::function<void()> reset);
// Runs every registered reset, in registration order.
void ResetAllStatics();

// Registers at static-initialisation time:
//   ENG_STATIC_RESET(MyType, []{ MyType::obj = {}; });
struct StaticResetRegistrar {
  explicit StaticResetRegistrar(std::function<void()> reset) { RegisterStaticReset(std::move(reset)); }
};
#define ENG_STATIC_RESET_CAT2(a, b) a##b
#define ENG_STATIC_RESET_CAT(a, b) ENG_STATIC_RESET_CAT2(a, b)
#define ENG_STATIC_RESET(fn) \
  static ::eng::StaticResetRegistrar ENG_STATIC_RESET_CAT(engStaticReset_, __LINE__){fn}

}  // namespace eng
