#include "platform/services/haptics.h"

#include "platform/core/statics.h"
#include "platform/log/log.h"

namespace eng {
namespace {
detail::ServiceSlot<IHaptics, LocalHaptics> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });
}  // namespace

IHaptics& IHaptics::Get() { return g_slot.Get(); }
void IHaptics::Set(std::shared_ptr<IHaptics> instance) { g_slot.Set(std::move(instance)); }
LocalHaptics* LocalHaptics::Current() { return g_slot.AsLocal(); }

// Logged so a headless run shows the pulses a phone would give.
void LocalHaptics::LightImpact() {
  ++lightImpacts_;
  Log::Info("haptics: light impact");
}
void LocalHaptics::MediumImpact() {
  ++mediumImpacts_;
  Log::Info("haptics: medium impact");
}
void LocalHaptics::HeavyImpact() {
  ++heavyImpacts_;
  Log::Info("haptics: heavy impact");
}

}  // namespace eng
