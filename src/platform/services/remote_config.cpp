/*
 * Serves typed configuration values in layers: an active value wins over a default, and a key in
 * neither gives an empty ConfigValue. A fetch parses the served JSON or the data folder's file
 * into a staging map; activation moves that map into the active one and persists it, so reads do
 * not see fetched values before then. Stored state is loaded from PlayerPrefs on first use.
 * Defaults should be registered before a fetch answers, since a default's type decides what the
 * fetch accepts for its key.
 */
#include "platform/services/remote_config.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"

namespace eng {
namespace {
detail::ServiceSlot<IRemoteConfig, LocalRemoteConfig> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });

constexpr const char* kFileName = "remote-config.json";
constexpr const char* kActiveKey = "remote_config_active";
constexpr const char* kFetchTimeKey = "remote_config_fetch_time";

using Values = std::map<std::string, RemoteConfigValue, std::less<>>;

// Accepts the text only when from_chars consumes all of it: "42" gives 42, while "42x", " 42",
// "+42" and "" fail. A number outside int64 fails too, through ec.
bool ParseInt(std::string_view s, int64_t* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool ParseDouble(std::string_view s, double* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

const char* JsonTypeName(const nlohmann::json& j) {
  if (j.is_number_integer()) return "an integer";
  if (j.is_number()) return "a number";
  return j.type_name();
}

// Converts one JSON value to the type `want` asks for (any scalar when
// `want` is null). False with a reason when it does not fit.
bool FromJson(const nlohmann::json& j, const RemoteConfigValue* want, RemoteConfigValue* out, std::string* why) {
  // kind is the index in RemoteConfigValue's order (0 int64, 1 bool, 2 double, 3 text), so
  // reordering the variant would break these branches. With -1 the JSON type picks the branch, and
  // the integer test must come before the general number test: 5 becomes an int64, 5.0 a double.
  const int kind = want ? int(want->index()) : -1;
  if (kind == 0 || (kind < 0 && j.is_number_integer())) {
    // Unsigned values above 9223372036854775807 do not fit int64 and would change value in the
    // conversion below, so they are refused, with or without a default.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
      *why = "is outside the 64-bit integer range";
      return false;
    }
    if (!j.is_number_integer()) {
      *why = std::string("should be an integer, got ") + JsonTypeName(j);
      return false;
    }
    *out = j.get<int64_t>();
    return true;
  }
  if (kind == 1 || (kind < 0 && j.is_boolean())) {
    if (!j.is_boolean()) {
      *why = std::string("should be true or false, got ") + JsonTypeName(j);
      return false;
    }
    *out = j.get<bool>();
    return true;
  }
  if (kind == 2 || (kind < 0 && j.is_number())) {
    // An integer is accepted for a double key, so 3 reads as 3.0; the reverse, 3.0 for an integer
    // key, is refused above.
    if (!j.is_number()) {
      *why = std::string("should be a number, got ") + JsonTypeName(j);
      return false;
    }
    *out = j.get<double>();
    return true;
  }
  if (kind == 3 || (kind < 0 && j.is_string())) {
    if (!j.is_string()) {
      *why = std::string("should be text, got ") + JsonTypeName(j);
      return false;
    }
    *out = j.get<std::string>();
    return true;
  }
  *why = std::string("has an unsupported type (") + JsonTypeName(j) + ")";
  return false;
}

nlohmann::json ToJson(const Values& values) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& entry : values) std::visit([&](const auto& x) { j[entry.first] = x; }, entry.second);
  return j;
}

std::chrono::system_clock::time_point FromUnixMs(int64_t ms) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
}
int64_t ToUnixMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "?";
}

// --- ConfigValue ------------------------------------------------------------

int64_t ConfigValue::LongValue() const {
  if (!value_) return 0;
  const auto& v = *value_;
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  auto fromDouble = [](double d) -> int64_t {
    // Outside the range the cast is undefined; such a value reads as 0.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return 0;
    return int64_t(d);
  };
  if (auto* d = std::get_if<double>(&v)) return fromDouble(*d);
  const std::string& s = std::get<std::string>(v);
  int64_t i = 0;
  // Integer parsing goes first to keep full precision, since doubles skip integers past 2^53. Text
  // like "3.9" then takes the double path and truncates to 3.
  if (ParseInt(s, &i)) return i;
  double d = 0;
  return ParseDouble(s, &d) ? fromDouble(d) : 0;
}

// Text is true only for the listed words, compared in lower case: "Yes" reads as true, but "2"
// reads as false although the integer 2 reads as true.
bool ConfigValue::BooleanValue() const {
  if (!value_) return false;
  const auto& v = *value_;
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  std::string s = std::get<std::string>(v);
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s == "1" || s == "true" || s == "t" || s == "yes" || s == "y" || s == "on";
}

double ConfigValue::DoubleValue() const {
  if (!value_) return 0;
  const auto& v = *value_;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  double d = 0;
  return ParseDouble(std::get<std::string>(v), &d) ? d : 0;
}

std::string ConfigValue::StringValue() const {
  if (!value_) return {};
  const auto& v = *value_;
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  // to_chars writes the shortest text that parses back to the same double, so 0.1 gives "0.1" and
  // 5.0 gives "5"; 64 bytes are ample for that.
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
  return ec == std::errc() ? std::string(buf, p) : std::string();
}

// --- LocalRemoteConfig --------------------------------------------------------

struct LocalRemoteConfig::State {
  Values defaults;
  Values fetched;  // last successful fetch, not yet activated
  // Tells an empty successful fetch apart from no fetch at all: activating an empty one clears the
  // active values.
  bool hasFetched = false;
  Values active;
  ConfigInfo info;
  bool loaded = false;
  int pendingFetches = 0;
};

IRemoteConfig& IRemoteConfig::Get() { return g_slot.Get(); }
void IRemoteConfig::Set(std::shared_ptr<IRemoteConfig> instance) { g_slot.Set(std::move(instance)); }
LocalRemoteConfig* LocalRemoteConfig::Current() { return g_slot.AsLocal(); }

LocalRemoteConfig::LocalRemoteConfig() : state_(std::make_shared<State>()) {}
LocalRemoteConfig::~LocalRemoteConfig() = default;

// Does its work once per instance, ahead of the code that reads or replaces the active values or
// the fetch time; run later, it would overwrite newer values with stored ones. Bad stored entries
// are logged and dropped one by one, leaving the defaults to answer for those keys.
void LocalRemoteConfig::LoadPersisted() const {
  State& s = *state_;
  if (s.loaded) return;
  s.loaded = true;
  if (PlayerPrefs::HasKey(kActiveKey)) {
    const std::string text = PlayerPrefs::GetString(kActiveKey);
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
      Log::Warning(std::string("Remote config: stored \"") + kActiveKey + "\" is not a JSON object; ignored");
    } else {
      for (auto it = j.begin(); it != j.end(); ++it) {
        RemoteConfigValue v;
        std::string why;
        if (FromJson(it.value(), nullptr, &v, &why))
          s.active[it.key()] = std::move(v);
        else
          Log::Warning("Remote config: stored value \"" + it.key() + "\" " + why + "; ignored");
      }
    }
  }
  if (PlayerPrefs::HasKey(kFetchTimeKey)) {
    int64_t ms = 0;
    if (ParseInt(PlayerPrefs::GetString(kFetchTimeKey), &ms))
      s.info.fetchTime = FromUnixMs(ms);
    else
      Log::Warning(std::string("Remote config: stored \"") + kFetchTimeKey + "\" is not a number; ignored");
  }
}

void LocalRemoteConfig::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  const DependencyStatus status = dependencyStatus_;
  Services::PostAfter(latency_, life_.Guard([status, done = std::move(done)] {
    if (done) done(status);
  }));
}

void LocalRemoteConfig::SetDefaultsAsync(std::vector<std::pair<std::string, RemoteConfigValue>> defaults,
                                         std::function<void()> done) {
  // Stored at once, so a read before the answer already sees them.
  for (auto& [k, v] : defaults) state_->defaults[k] = std::move(v);
  Services::PostAfter(latency_, life_.Guard([done = std::move(done)] {
    if (done) done();
  }));
}

void LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(bool)> done) {
  LoadPersisted();
  ++fetchCount_;
  lastCacheExpiration_ = cacheExpirationSeconds;
  ++state_->pendingFetches;
  state_->info.lastFetchStatus = LastFetchStatus::Pending;
  // A snapshot, so SetFetchScript affects later calls only. The served text and the defaults, by
  // contrast, are read when the fetch answers.
  const FetchScript script = fetchScript_;
  // A fetch that never answers stays pending, as one without a network does.
  if (!script.answers) return;
  Services::PostAfter(script.delaySeconds, life_.Guard([this, script, done = std::move(done)] {
    State& s = *state_;
    // Undoes the increment made at the call, ahead of the failure exits, so a failed fetch does
    // not hold Info() at Pending. With two overlapping fetches Info() reports Pending until both
    // have answered.
    --s.pendingFetches;
    const auto now = World::Get().clock().UtcNow();
    // Records the reason and answers false, leaving fetched and active values as they were. A
    // throttled failure also sets the end time: with 3600 it lies one hour from now.
    auto fail = [&](FetchFailureReason reason) {
      s.info.lastFetchStatus = LastFetchStatus::Failure;
      s.info.lastFetchFailureReason = reason;
      if (reason == FetchFailureReason::Throttled)
        s.info.throttledEndTime =
            now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      std::chrono::duration<double>(script.throttleSeconds));
      if (done) done(false);
    };
    if (script.failure != FetchFailureReason::None) return fail(script.failure);

    Values values;
    std::string path = Services::DataPath(kFileName);
    std::string text;
    bool have = false;
    // Served text replaces the file completely. With neither, values stays empty and the fetch
    // still succeeds, so a following activation clears the active set.
    if (!servedValues_.empty()) {
      path = "the services file's remote values";
      text = servedValues_;
      have = true;
    } else if (!path.empty()) {
      std::ifstream in(path, std::ios::binary);
      if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        have = true;
      }
    }
    if (have) {
      auto j = nlohmann::json::parse(text, nullptr, false);
      if (!j.is_object()) {
        Log::Error("Remote config: " + path + (j.is_discarded() ? " is not valid JSON" : " is not a JSON object") +
                   "; fetch failed, values unchanged");
        return fail(FetchFailureReason::Error);
      }
      const bool served = !servedValues_.empty();
      for (auto it = j.begin(); it != j.end(); ++it) {
        auto def = s.defaults.find(it.key());
        RemoteConfigValue v;
        std::string why;
        // The services file scripts the game's own keys: any other is a typo.
        if (served && def == s.defaults.end()) {
          Log::Error("Remote config: " + path + ": \"" + it.key() + "\" is not a remote value of the game; ignored");
          ++rejectedValues_;
        } else if (FromJson(it.value(), def == s.defaults.end() ? nullptr : &def->second, &v, &why)) {
          values[it.key()] = std::move(v);
        } else {
          Log::Error("Remote config: " + path + ": \"" + it.key() + "\" " + why + "; ignored");
          ++rejectedValues_;
        }
      }
    }
    s.fetched = std::move(values);
    s.hasFetched = true;
    s.info.lastFetchStatus = LastFetchStatus::Success;
    s.info.lastFetchFailureReason = FetchFailureReason::None;
    s.info.fetchTime = now;
    PlayerPrefs::SetString(kFetchTimeKey, std::to_string(ToUnixMs(now)));
    if (done) done(true);
  }));
}

// The swap happens when the answer is delivered, not at the call, so a fetch that lands within the
// latency is included.
void LocalRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
  Services::PostAfter(latency_, life_.Guard([this, done = std::move(done)] {
    LoadPersisted();
    State& s = *state_;
    bool changed = false;
    if (s.hasFetched) {
      // The comparison must precede the move. Variants compare by type as well as value, so int64
      // 1 replaced by bool true counts as a change.
      changed = s.fetched != s.active;
      s.active = std::move(s.fetched);
      s.fetched.clear();
      s.hasFetched = false;
      PlayerPrefs::SetString(kActiveKey, ToJson(s.active).dump());
    }
    if (done) done(changed);
  }));
}

ConfigValue LocalRemoteConfig::GetValue(std::string_view key) const {
  LoadPersisted();
  const State& s = *state_;
  // An active value wins even when its type differs from the default's, as can happen with stored
  // values, which are loaded without a type to match; ConfigValue then converts on reading.
  if (auto it = s.active.find(key); it != s.active.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = s.defaults.find(key); it != s.defaults.end()) return {it->second, ValueSource::DefaultValue};
  return {};
}

ConfigInfo LocalRemoteConfig::Info() const {
  LoadPersisted();
  ConfigInfo info = state_->info;
  // state_->info holds the last outcome written; a fetch still in flight overrides it in the
  // returned copy only.
  if (state_->pendingFetches > 0) info.lastFetchStatus = LastFetchStatus::Pending;
  return info;
}

}  // namespace eng
