#include "platform/services/haptics.h"

#include "platform/core/statics.h"

namespace eng {
namespace {
detail::ServiceSlot<IHaptics, LocalHaptics> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });
}  // namespace

IHaptics& IHaptics::Get() { return g_slot.Get(); }
void IHaptics::Set(std::shared_ptr<IHaptics> instance) { g_slot.Set(std::move(instance)); }
LocalHaptics* LocalHaptics::Current() { return g_slot.AsLocal(); }

}  // namespace eng
