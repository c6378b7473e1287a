/*
 * Keeps events, user properties and consent in memory for inspection, and appends each event
 * logged while collection is on to a file as one line of JSON. Switching collection off stops the
 * file output but not the in-memory record.
 */
#include "platform/services/analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace {
detail::ServiceSlot<IAnalytics, LocalAnalytics> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });

}  // namespace

const char* AnalyticsConsentTypeName(AnalyticsConsentType type) {
  switch (type) {
    case AnalyticsConsentType::AdStorage: return "ad_storage";
    case AnalyticsConsentType::AnalyticsStorage: return "analytics_storage";
    case AnalyticsConsentType::AdUserData: return "ad_user_data";
    case AnalyticsConsentType::AdPersonalization: return "ad_personalization";
  }
  return "?";
}

IAnalytics& IAnalytics::Get() { return g_slot.Get(); }
void IAnalytics::Set(std::shared_ptr<IAnalytics> instance) { g_slot.Set(std::move(instance)); }
LocalAnalytics* LocalAnalytics::Current() { return g_slot.AsLocal(); }

void LocalAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParam> params) {
  // Each event stores whether collection was on at the time, so dropped events can be told from
  // sent ones.
  events_.push_back({std::string(name), std::move(params), collectionEnabled_});
  if (!collectionEnabled_) return;
  const std::string path = Services::DataPath("analytics.log");
  if (path.empty()) return;

  nlohmann::json line;
  line["time"] = UtcIso8601(World::Get().clock().UtcNow());
  line["event"] = events_.back().name;
  // Starts as an object so that an event without parameters writes {} and not null. With a
  // repeated name the last value wins in the file, while events_ keeps both.
  nlohmann::json p = nlohmann::json::object();
  for (const auto& param : events_.back().params)
    std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
  line["params"] = std::move(p);

  std::error_code ec;
  // The error code only prevents a throw; a folder that could not be made shows up when the file
  // fails to open.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // Replace bad UTF-8 rather than throw: an event name is outside input.
  if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  if (!out) {
    // Once per instance: a read-only folder should not flood the log.
    if (!logFailed_) Log::Warning("Analytics: cannot append to " + path);
    logFailed_ = true;
  }
}

void LocalAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  userProperties_[std::string(name)] = std::string(value);
}

void LocalAnalytics::SetConsent(const std::map<AnalyticsConsentType, AnalyticsConsent>& consent) {
  // Merges: types not named in the call keep their earlier value.
  for (const auto& [type, value] : consent) consent_[type] = value;
}

void LocalAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
  collectionEnabled_ = enabled;
  ++collectionCalls_;
}

int LocalAnalytics::CountEvents(std::string_view name) const {
  int n = 0;
  for (const auto& e : events_) n += e.name == name;
  return n;
}

// Searches from the newest back. The pointer goes into events_, so do not hold it across a later
// LogEvent or Clear.
const LocalAnalytics::Event* LocalAnalytics::LastEvent(std::string_view name) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// Leaves the collection switch, the log file and the warn-once flag untouched.
void LocalAnalytics::Clear() {
  events_.clear();
  userProperties_.clear();
  consent_.clear();
  collectionCalls_ = 0;
}

}  // namespace eng
