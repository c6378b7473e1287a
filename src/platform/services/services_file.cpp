/*
 * Turns a JSON services file into settings for the local services. Load reads the file under a
 * size limit and hands the text to Apply, which parses it, refuses duplicate keys and fills a
 * Config through the Read functions. The readers share one error string that keeps the first
 * fault, and ApplyConfig runs only if it is still empty. Registered handlers and the games service
 * get their sections as text, after the whole file has been read and before ApplyConfig.
 */
#include "platform/services/services_file.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <optional>
#include <vector>

#include "platform/core/resources.h"
#include "platform/log/log.h"
#include "platform/services/ads.h"
#include "platform/services/consent.h"
#include "platform/services/games_service.h"
#include "platform/services/in_app_review.h"
#include "platform/services/remote_config.h"
#include "platform/services/terms_dialog.h"

namespace eng {
namespace {

using json = nlohmann::json;

// Not reset between tests: sections register from static initialisers.
std::map<std::string, ServicesFile::SectionHandler>& Sections() {
  // A function-local static is built on first use, so a static initialiser in another file can
  // register a section whatever the initialisation order.
  static std::map<std::string, ServicesFile::SectionHandler> s;
  return s;
}

// Reads one section's keys, remembering the first fault with its path.
class Reader {
 public:
  // An empty error string means no fault yet, so the pointer must not be null, and readers given
  // the same string share its first fault. j is kept by reference and must outlive the reader.
  Reader(const json& j, std::string path, std::string* error) : j_(j), path_(std::move(path)), error_(error) {
    if (!j_.is_object()) Fail(path_, "expected an object");
  }
  bool ok() const { return error_->empty(); }

  void Keys(std::initializer_list<const char*> known) {
    if (!j_.is_object()) return;
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      bool found = false;
      for (const char* k : known) found |= it.key() == k;
      if (!found) Fail(Path(it.key()), "unknown key");
    }
  }
  const json* Find(const char* key) const {
    if (!j_.is_object()) return nullptr;
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  // Seconds or a chance: a finite number in [lo, hi].
  void Number(const char* key, double lo, double hi, double& out) {
    const json* v = Find(key);
    // An absent key is no fault: out keeps the default it came in with.
    if (!v) return;
    // Both bounds are inclusive. The type test must come first, because get<double>() throws on
    // text.
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo || v->get<double>() > hi)
      return Fail(Path(key), "expected a number from " + Num(lo) + " to " + Num(hi));
    out = v->get<double>();
  }
  // Leaves out untouched when the key is absent, so absence stays distinct from an explicit 0.
  // ok() looks at the shared error, so an earlier fault elsewhere also keeps it untouched.
  void Number(const char* key, double lo, double hi, std::optional<double>& out) {
    double d = 0;
    if (!Find(key)) return;
    Number(key, lo, hi, d);
    if (ok()) out = d;
  }
  void Bool(const char* key, bool& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_boolean()) return Fail(Path(key), "expected true or false");
    out = v->get<bool>();
  }
  // One of `names`; the index chosen.
  template <class E>
  void Choice(const char* key, const std::vector<std::pair<const char*, E>>& names, E& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string())
      for (auto& [n, e] : names)
        if (*v == n) {
          out = e;
          return;
        }
    Fail(Path(key), "expected one of " + List(names));
  }
  template <class E>
  bool ChoiceOf(const json& v, const std::string& path, const std::vector<std::pair<const char*, E>>& names, E& out) {
    if (v.is_string())
      for (auto& [n, e] : names)
        if (v == n) {
          out = e;
          return true;
        }
    Fail(path, "expected one of " + List(names));
    return false;
  }
  // "ads" and "seed" give "ads.seed"; the top reader has an empty path and gives the bare key.
  std::string Path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  void Fail(const std::string& path, const std::string& what) {
    if (error_->empty()) *error_ = path + ": " + what;
  }

 private:
  static std::string Num(double d) {
    // Whole numbers print without decimals, so a range reads "from 0 to 86400"; the 1e15 limit
    // keeps the cast to int64 in range.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
    return std::to_string(d);
  }
  template <class E>
  static std::string List(const std::vector<std::pair<const char*, E>>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + std::string("\"") + names[i].first + "\"";
    return s;
  }
  const json& j_;
  std::string path_;
  std::string* error_;
};

// The longest delay a file may ask for, in seconds: one day.
constexpr double kMaxDelay = 86400;

// --- what the file says, checked before anything is applied ----------------

struct TermsConfig {
  bool accept = true;
  double delay = 0.5;
};

struct RemoteConfigConfig {
  DependencyStatus dependencies = DependencyStatus::Available;
  double latency = 0.1;
  LocalRemoteConfig::FetchScript fetch{0.5, FetchFailureReason::None, 3600, true};
  std::string values;  // JSON object text; empty: the data folder's file
};

enum class ConsentAnswer { NotRequired, Obtained, Dismissed, Error, Never };
struct ConsentConfig {
  ConsentAnswer answer = ConsentAnswer::NotRequired;
  bool privacyOptions = false;
  double delay = 0.1;
};

struct AdsConfig {
  AdsDeviceProfile profile;
  AdFormatScript formats[3];
};

struct ReviewConfig {
  bool available = true;
  ReviewErrorCode request = ReviewErrorCode::NoError;
  ReviewErrorCode launch = ReviewErrorCode::NoError;
  double delay = 0.2;
};

// Starts out with the defaults of each part, and ApplyConfig works from the whole of it, so a
// section missing from the file still sends its defaults to the service.
struct Config {
  TermsConfig terms;
  RemoteConfigConfig remote;
  ConsentConfig consent;
  AdsConfig ads;
  ReviewConfig review;
  std::vector<std::pair<std::string, std::string>> sections;  // registered, as JSON text
};

void ReadTerms(const json& j, TermsConfig& c, std::string* error) {
  Reader r(j, "terms", error);
  r.Keys({"answer", "delay"});
  r.Choice<bool>("answer", {{"accept", true}, {"never", false}}, c.accept);
  r.Number("delay", 0, kMaxDelay, c.delay);
}

void ReadRemote(const json& j, RemoteConfigConfig& c, std::string* error) {
  Reader r(j, "remoteConfig", error);
  r.Keys({"dependencies", "latency", "fetch", "fetchDelay", "throttleSeconds", "values"});
  r.Choice<DependencyStatus>("dependencies",
                             {{"available", DependencyStatus::Available},
                              {"disabled", DependencyStatus::UnavailableDisabled},
                              {"missing", DependencyStatus::UnavailableMissing},
                              {"updateRequired", DependencyStatus::UnavailableUpdateRequired},
                              {"other", DependencyStatus::UnavailableOther}},
                             c.dependencies);
  r.Number("latency", 0, kMaxDelay, c.latency);
  enum class Fetch { Success, Error, Throttled, Never };
  Fetch f = Fetch::Success;
  r.Choice<Fetch>("fetch",
                  {{"success", Fetch::Success}, {"error", Fetch::Error}, {"throttled", Fetch::Throttled}, {"never", Fetch::Never}},
                  f);
  // One word in the file sets two fields: "never" clears answers and leaves failure at None, while
  // "throttled" still answers, but with a failure.
  c.fetch.answers = f != Fetch::Never;
  c.fetch.failure = f == Fetch::Error       ? FetchFailureReason::Error
                    : f == Fetch::Throttled ? FetchFailureReason::Throttled
                                            : FetchFailureReason::None;
  r.Number("fetchDelay", 0, kMaxDelay, c.fetch.delaySeconds);
  r.Number("throttleSeconds", 0, 1e9, c.fetch.throttleSeconds);
  // Only the outer shape is checked here; key names and types are checked against the registered
  // defaults when a fetch reads the text. An empty object dumps as "{}", which is not empty text,
  // so it still replaces the data folder's file.
  if (const json* v = r.Find("values")) {
    if (!v->is_object())
      r.Fail(r.Path("values"), "expected an object of key -> value");
    else
      c.values = v->dump();
  }
}

void ReadConsent(const json& j, ConsentConfig& c, std::string* error) {
  Reader r(j, "consent", error);
  r.Keys({"answer", "privacyOptions", "delay"});
  r.Choice<ConsentAnswer>("answer",
                          {{"notRequired", ConsentAnswer::NotRequired},
                           {"obtained", ConsentAnswer::Obtained},
                           {"dismissed", ConsentAnswer::Dismissed},
                           {"error", ConsentAnswer::Error},
                           {"never", ConsentAnswer::Never}},
                          c.answer);
  r.Bool("privacyOptions", c.privacyOptions);
  r.Number("delay", 0, kMaxDelay, c.delay);
}

void ReadAdFormat(const json& j, const std::string& path, AdFormatScript& f, std::string* error) {
  Reader r(j, path, error);
  r.Keys({"pattern", "fill", "loadDelay", "showFailure"});
  if (const json* p = r.Find("pattern")) {
    if (!p->is_array() || p->empty()) {
      r.Fail(r.Path("pattern"), "expected a list of \"fill\", \"noFill\" or \"never\"");
    } else {
      // Stops at the first bad entry, and the message names its place, for example
      // ads.rewarded.pattern[2].
      for (size_t i = 0; i < p->size() && r.ok(); ++i) {
        AdLoadOutcome o{};
        if (r.ChoiceOf<AdLoadOutcome>((*p)[i], r.Path("pattern[" + std::to_string(i) + "]"),
                                      {{"fill", AdLoadOutcome::Fill}, {"noFill", AdLoadOutcome::NoFill}, {"never", AdLoadOutcome::Never}},
                                      o))
          f.pattern.push_back(o);
      }
    }
  }
  r.Number("fill", 0, 1, f.fill);
  r.Number("loadDelay", 0, kMaxDelay, f.loadLatency);
  r.Number("showFailure", 0, 1, f.showFailure);
}

void ReadAds(const json& j, AdsConfig& c, std::string* error) {
  Reader r(j, "ads", error);
  r.Keys({"initialize", "initDelay", "closeAfter", "rewardAfter", "bannerDensity", "seed", "interstitial", "rewarded",
          "banner"});
  r.Choice<bool>("initialize", {{"answer", true}, {"never", false}}, c.profile.initAnswers);
  r.Number("initDelay", 0, kMaxDelay, c.profile.initLatency);
  r.Number("closeAfter", -1, kMaxDelay, c.profile.closeAfter);
  r.Number("rewardAfter", -1, kMaxDelay, c.profile.rewardAfter);
  // Reader::Number writes a double, so the density passes through a local that starts from the
  // profile's own value and keeps it when the key is absent.
  double density = c.profile.density;
  r.Number("bannerDensity", 0.5, 8, density);
  c.profile.density = float(density);
  double seed = 0;
  // The range ends at uint32_t's maximum, which keeps the cast below defined; a fraction is cut
  // off, so 7.9 gives 7.
  r.Number("seed", 0, 4294967295.0, seed);
  c.profile.seed = uint32_t(seed);
  // The position here is the index into formats, which ApplyConfig casts to AdFormat, so this
  // order must match that enum.
  const char* names[3] = {"interstitial", "rewarded", "banner"};
  for (int i = 0; i < 3 && r.ok(); ++i)
    if (const json* f = r.Find(names[i])) ReadAdFormat(*f, r.Path(names[i]), c.formats[i], error);
}

void ReadReview(const json& j, ReviewConfig& c, std::string* error) {
  Reader r(j, "review", error);
  r.Keys({"available", "request", "launch", "delay"});
  r.Bool("available", c.available);
  const std::vector<std::pair<const char*, ReviewErrorCode>> codes = {
      {"NoError", ReviewErrorCode::NoError},
      {"NetworkError", ReviewErrorCode::NetworkError},
      {"StoreNotFound", ReviewErrorCode::StoreNotFound},
      {"InvalidRequest", ReviewErrorCode::InvalidRequest},
      {"Other", ReviewErrorCode::Other}};
  r.Choice("request", codes, c.request);
  r.Choice("launch", codes, c.launch);
  r.Number("delay", 0, kMaxDelay, c.delay);
}

// For remote config and review, Current() creates the local service if the slot is empty and
// returns null if another implementation was set, which is then left alone.
void ApplyConfig(const Config& c) {
  if (auto* t = LocalTermsDialog::Current()) t->SetAutoAccept(c.terms.accept, c.terms.delay);

  if (auto* rc = LocalRemoteConfig::Current()) {
    rc->SetDependencyStatus(c.remote.dependencies);
    rc->SetLatency(c.remote.latency);
    rc->SetFetchScript(c.remote.fetch);
    rc->SetServedValues(c.remote.values);
  }

  if (auto* cs = LocalConsent::Current()) {
    // One answer spreads over several settings: "dismissed" gives a required region whose form
    // yields no consent, while "error" and "never" mark the region required and change the update
    // mode.
    const bool required = c.consent.answer != ConsentAnswer::NotRequired;
    cs->SetRegion(required, c.consent.privacyOptions);
    cs->SetFormGivesConsent(c.consent.answer != ConsentAnswer::Dismissed);
    cs->SetLatency(c.consent.delay);
    cs->SetUpdateMode(c.consent.answer == ConsentAnswer::Error   ? LocalConsent::UpdateMode::Fail
                      : c.consent.answer == ConsentAnswer::Never ? LocalConsent::UpdateMode::Never
                                                                 : LocalConsent::UpdateMode::Answer);
  }

  if (auto* ads = LocalAds::Current()) {
    ads->SetProfile(c.ads.profile);
    for (int i = 0; i < 3; ++i) ads->SetFormatScript(AdFormat(i), c.ads.formats[i]);
  }

  if (auto* rv = LocalInAppReview::Current()) {
    rv->SetAvailable(c.review.available);
    rv->SetLatency(c.review.delay);
    // NoError is what an empty queue already answers, so it is not queued. A queued failure is
    // used once, after which requests fall back to NoError.
    if (c.review.request != ReviewErrorCode::NoError) rv->QueueRequestResult(c.review.request);
    if (c.review.launch != ReviewErrorCode::NoError) rv->QueueLaunchResult(c.review.launch);
  }
}

}  // namespace

// A null handler removes the section, and registering a name again replaces its handler. Apply
// matches the built-in names first, so a handler for "terms" would not be called, whereas one for
// "gamesService" takes over from LocalGamesService.
void ServicesFile::RegisterSection(const std::string& name, SectionHandler handler) {
  if (handler)
    Sections()[name] = std::move(handler);
  else
    Sections().erase(name);
}

// Returns false with the first fault in error, which may be null. Section handlers run before
// ApplyConfig, so a refusal by one of them also holds back the built-in settings.
bool ServicesFile::Apply(const std::string& jsonText, std::string* error) {
  std::string err;
  // A key given twice would silently take its last value: refused, as a typo
  // or a merge gone wrong.
  std::vector<std::set<std::string>> objects;
  std::string duplicate;
  json j = json::parse(
      jsonText,
      [&](int, json::parse_event_t event, json& parsed) {
        // objects holds one key set for each object still open, so the same key in two sibling
        // objects is fine, while {"a":1,"a":2} sets duplicate. Returning true keeps the parsed
        // value; the callback only observes.
        if (event == json::parse_event_t::object_start) objects.emplace_back();
        if (event == json::parse_event_t::object_end && !objects.empty()) objects.pop_back();
        if (event == json::parse_event_t::key && !objects.empty() && duplicate.empty() &&
            !objects.back().insert(parsed.get<std::string>()).second)
          duplicate = parsed.get<std::string>();
        return true;
      },
      false);
  // Parsing runs without exceptions, so bad syntax arrives here as a discarded value.
  if (j.is_discarded()) {
    if (error) *error = "not valid JSON";
    return false;
  }
  if (!duplicate.empty()) {
    if (error) *error = "\"" + duplicate + "\" is given twice";
    return false;
  }
  Config c;
  {
    Reader top(j, "", &err);
    // The reader's own message would begin with an empty path, as ": expected an object", so it is
    // replaced.
    if (!err.empty()) err = "expected a JSON object";
    if (err.empty()) {
      // nlohmann's default object sorts its keys, so sections are read in name order, not file
      // order; that decides which of several faults is reported.
      for (auto it = j.begin(); it != j.end() && err.empty(); ++it) {
        const std::string& k = it.key();
        if (k == "terms") ReadTerms(*it, c.terms, &err);
        else if (k == "remoteConfig") ReadRemote(*it, c.remote, &err);
        else if (k == "consent") ReadConsent(*it, c.consent, &err);
        else if (k == "ads") ReadAds(*it, c.ads, &err);
        else if (k == "review") ReadReview(*it, c.review, &err);
        else if (k == "gamesService" || Sections().count(k)) {
          // Only collected here; handlers wait until the whole file has been read without a fault.
          if (!it->is_object()) err = k + ": expected an object";
          else c.sections.emplace_back(k, it->dump());
        } else {
          err = k + ": unknown section";
        }
      }
    }
  }
  for (auto& [name, text] : c.sections) {
    // Also stops the loop before its first handler when reading found a fault.
    if (!err.empty()) break;
    auto h = Sections().find(name);
    std::string why;
    if (h != Sections().end()) {
      if (!h->second(text, &why)) err = name + ": " + why;
    } else if (name == "gamesService") {
      // The local games service reads its own section.
      if (auto* games = LocalGamesService::Current(); games && !games->Configure(text, &why)) err = name + ": " + why;
    } else {
      // Reached only if the handler was unregistered between the reading above and this loop, for
      // instance by an earlier handler.
      Log::Info("services file: section \"" + name + "\" is not read by this build");
    }
  }
  if (!err.empty()) {
    if (error) *error = err;
    return false;
  }
  ApplyConfig(c);
  return true;
}

bool ServicesFile::Load(const std::string& path, std::string* error) {
  // A services file is a few hundred bytes; anything past this is not one.
  constexpr size_t kMaxServicesFileBytes = size_t(1) << 20;
  std::string text;
  if (const ReadResult r = ReadFileBounded(path, text, kMaxServicesFileBytes); r != ReadResult::Ok) {
    if (error) *error = ReadFailure(r, path, kMaxServicesFileBytes);
    return false;
  }
  std::string why;
  // The path goes in front of the fault, as in "services.json: review.delay: expected a number
  // from 0 to 86400".
  if (!Apply(text, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace eng
