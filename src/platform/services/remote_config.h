#pragma once
// Remote configuration: the app's dependency check, defaults, fetch,
// activate and typed reads. Every answer arrives on the main thread on a
// later frame.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/services.h"

namespace eng {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableUpdateRequired, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

// A default or remote value as registered or delivered.
using RemoteConfigValue = std::variant<int64_t, bool, double, std::string>;

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

// One key's value with its source. Reading it as another type converts as
// the service would (text "42" reads as 42; what does not convert reads as
// 0, false or ""); a key with neither a default nor a remote value is a
// static value: 0, false, 0.0, "".
class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(RemoteConfigValue value, ValueSource source) : value_(std::move(value)), source_(source) {}
  int64_t LongValue() const;
  bool BooleanValue() const;
  double DoubleValue() const;
  std::string StringValue() const;
  ValueSource source() const { return source_; }

 private:
  std::optional<RemoteConfigValue> value_;
  ValueSource source_ = ValueSource::StaticValue;
};

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
  std::chrono::system_clock::time_point throttledEndTime{};
  // UTC time of the last successful fetch (epoch when none).
  std::chrono::system_clock::time_point fetchTime{};
};

class IRemoteConfig {
 public:
  virtual ~IRemoteConfig() = default;

  // Checks (and where it can, fixes) what the service needs on the device.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  // Registers defaults; later calls replace the same keys.
  virtual void SetDefaultsAsync(std::vector<std::pair<std::string, RemoteConfigValue>> defaults,
                                std::function<void()> done) = 0;
  // Fetches remote values; they are used only once activated. `completed`
  // is false when the fetch task failed; Info() tells how.
  virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(bool completed)> done) = 0;
  // Makes the last fetched values the active ones; `changed` is false when
  // there was nothing new to activate.
  virtual void ActivateAsync(std::function<void(bool changed)> done) = 0;
  virtual ConfigValue GetValue(std::string_view key) const = 0;
  virtual ConfigInfo Info() const = 0;

  static IRemoteConfig& Get();
  static void Set(std::shared_ptr<IRemoteConfig> instance);
};

// Reads remote values from "remote-config.json" in the data folder when a
// fetch answers: one JSON object, key -> value. A value must have the type
// of its key's default (an integer for int64, true/false for bool, a number
// for double, text for string; keys without a default take any of these);
// a value that does not is reported and skipped, and a file that is not a
// JSON object fails the fetch (reason Error) and is ignored. No file: the
// fetch succeeds with no remote values.
//
// Like the real package it keeps the active values and the last fetch time
// in the preference store ("remote_config_active", "remote_config_fetch_time"),
// read back on first use.
class LocalRemoteConfig : public IRemoteConfig {
 public:
  struct FetchScript {
    double delaySeconds = 0;  // real seconds before the fetch answers
    FetchFailureReason failure = FetchFailureReason::None;
    double throttleSeconds = 3600;  // throttle end = now + this, when throttled
    bool answers = true;  // false: the fetch stays pending for ever (no network)
  };

  LocalRemoteConfig();
  ~LocalRemoteConfig() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  void SetDefaultsAsync(std::vector<std::pair<std::string, RemoteConfigValue>> defaults,
                        std::function<void()> done) override;
  void FetchAsync(double cacheExpirationSeconds, std::function<void(bool completed)> done) override;
  void ActivateAsync(std::function<void(bool changed)> done) override;
  ConfigValue GetValue(std::string_view key) const override;
  ConfigInfo Info() const override;

  // --- scripting ---
  void SetDependencyStatus(DependencyStatus status) { dependencyStatus_ = status; }
  void SetFetchScript(const FetchScript& script) { fetchScript_ = script; }
  const FetchScript& fetchScript() const { return fetchScript_; }
  // What the server holds, as the JSON object text the file would carry; a
  // fetch then reads this in place of "remote-config.json". Empty: the file.
  void SetServedValues(std::string json) { servedValues_ = std::move(json); }
  // Real seconds before the dependency check, defaults and activation answer.
  void SetLatency(double seconds) { latency_ = seconds; }

  // --- record ---
  int fetchCount() const { return fetchCount_; }
  double lastCacheExpiration() const { return lastCacheExpiration_; }
  // Values a fetch refused (of the wrong type, or, from the services file,
  // not a key the game registered): a run that meets one fails.
  int rejectedValues() const { return rejectedValues_; }

  static LocalRemoteConfig* Current();

 private:
  struct State;
  void LoadPersisted() const;
  std::shared_ptr<State> state_;
  DependencyStatus dependencyStatus_ = DependencyStatus::Available;
  FetchScript fetchScript_;
  std::string servedValues_;
  double latency_ = 0;
  int fetchCount_ = 0;
  int rejectedValues_ = 0;
  double lastCacheExpiration_ = -1;
  detail::ServiceLife life_;
};

}  // namespace eng
