#pragma once
// Analytics: events with parameters, user properties, consent settings and
// the collection switch. Calls return at once; nothing answers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/services/services.h"

namespace eng {

using AnalyticsValue = std::variant<int64_t, double, std::string>;

struct AnalyticsParam {
  std::string name;
  AnalyticsValue value;
};

enum class AnalyticsConsentType { AdStorage, AnalyticsStorage, AdUserData, AdPersonalization };
enum class AnalyticsConsent { Denied, Granted };
const char* AnalyticsConsentTypeName(AnalyticsConsentType type);  // "ad_storage", ...

class IAnalytics {
 public:
  // The standard level-up event and its level parameter.
  static constexpr const char* kEventLevelUp = "level_up";
  static constexpr const char* kParamLevel = "level";
  // The user property that allows ad-personalisation signals.
  static constexpr const char* kUserPropertyAllowAdPersonalizationSignals = "allow_personalized_ads";

  virtual ~IAnalytics() = default;

  virtual void LogEvent(std::string_view name, std::vector<AnalyticsParam> params) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void SetConsent(const std::map<AnalyticsConsentType, AnalyticsConsent>& consent) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;

  void LogEvent(std::string_view name) { LogEvent(name, std::vector<AnalyticsParam>{}); }
  void LogEvent(std::string_view name, std::string_view param, std::string_view value) {
    LogEvent(name, {{std::string(param), AnalyticsValue(std::string(value))}});
  }
  void LogEvent(std::string_view name, std::string_view param, int64_t value) {
    LogEvent(name, {{std::string(param), AnalyticsValue(value)}});
  }
  void LogEvent(std::string_view name, std::string_view param, int value) { LogEvent(name, param, int64_t(value)); }
  void LogEvent(std::string_view name, std::string_view param, double value) {
    LogEvent(name, {{std::string(param), AnalyticsValue(value)}});
  }
  void LogLevelUp(int64_t level) { LogEvent(kEventLevelUp, kParamLevel, level); }

  static IAnalytics& Get();
  static void Set(std::shared_ptr<IAnalytics> instance);
};

// Records every call in memory. Events sent while collection is enabled
// (the default) are also appended to "analytics.log" in the data folder,
// one JSON object per line.
class LocalAnalytics : public IAnalytics {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParam> params;
    bool sent;  // collection was enabled
  };

  using IAnalytics::LogEvent;
  void LogEvent(std::string_view name, std::vector<AnalyticsParam> params) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetConsent(const std::map<AnalyticsConsentType, AnalyticsConsent>& consent) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;

  const std::vector<Event>& events() const { return events_; }
  // Last value of each user property.
  const std::map<std::string, std::string>& userProperties() const { return userProperties_; }
  const std::map<AnalyticsConsentType, AnalyticsConsent>& consent() const { return consent_; }
  bool collectionEnabled() const { return collectionEnabled_; }
  int collectionCalls() const { return collectionCalls_; }
  int CountEvents(std::string_view name) const;
  // The last event of that name, or null.
  const Event* LastEvent(std::string_view name) const;
  void Clear();

  // The current instance when it is a local one, else null.
  static LocalAnalytics* Current();

 private:
  std::vector<Event> events_;
  std::map<std::string, std::string> userProperties_;
  std::map<AnalyticsConsentType, AnalyticsConsent> consent_;
  bool collectionEnabled_ = true;
  int collectionCalls_ = 0;
  bool logFailed_ = false;
};

}  // namespace eng
