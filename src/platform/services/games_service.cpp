#include "platform/services/games_service.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
detail::ServiceSlot<IGamesService, LocalGamesService> g_slot;
ENG_STATIC_RESET([] { g_slot.Set(nullptr); });

constexpr size_t kMaxNameBytes = 100;

int64_t ToUnixMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

bool ReadAll(const fs::path& p, std::string* out) { return ReadFileBytes(p.string(), *out); }

// Written beside and renamed over, so a crash leaves the old file or the new.
bool WriteAtomic(const fs::path& p, std::string_view bytes) {
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

bool ValidPlayedTime(double t) { return std::isfinite(t) && t >= 0; }
}  // namespace

const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success: return "Success";
    case SignInStatus::Canceled: return "Canceled";
    case SignInStatus::InternalError: return "InternalError";
    case SignInStatus::NetworkError: return "NetworkError";
    case SignInStatus::DeveloperError: return "DeveloperError";
  }
  return "?";
}

const char* SavedGameRequestStatusName(SavedGameRequestStatus status) {
  switch (status) {
    case SavedGameRequestStatus::Success: return "Success";
    case SavedGameRequestStatus::TimeoutError: return "TimeoutError";
    case SavedGameRequestStatus::InternalError: return "InternalError";
    case SavedGameRequestStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError: return "BadInputError";
  }
  return "?";
}

IGamesService& IGamesService::Get() { return g_slot.Get(); }
void IGamesService::Set(std::shared_ptr<IGamesService> instance) { g_slot.Set(std::move(instance)); }
LocalGamesService* LocalGamesService::Current() { return g_slot.AsLocal(); }

std::string LocalGamesService::FileStem(std::string_view filename) {
  if (filename.empty() || filename.size() > kMaxNameBytes) return {};
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : filename) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string LocalGamesService::CloudDir() { return Services::DataPath("cloud"); }

// --- storage ---------------------------------------------------------------------

bool LocalGamesService::Load(const std::string& filename, SavedGameVersion* out, bool* exists) const {
  *out = {};
  *exists = false;
  const std::string dir = CloudDir();
  if (dir.empty()) {
    auto it = memory_.find(filename);
    if (it != memory_.end()) {
      *out = it->second;
      *exists = true;
    }
    return true;
  }
  const std::string stem = FileStem(filename);
  const fs::path bin = fs::path(dir) / (stem + ".bin");
  const fs::path meta = fs::path(dir) / (stem + ".meta.json");
  std::error_code ec;
  const bool hasBin = fs::exists(bin, ec);
  const bool hasMeta = fs::exists(meta, ec);
  if (!hasBin && !hasMeta) return true;
  *exists = true;
  if (hasBin) {
    std::string bytes;
    if (!ReadAll(bin, &bytes)) {
      Log::Error("Games service: cannot read " + bin.string());
      return false;
    }
    out->data.assign(bytes.begin(), bytes.end());
  }
  // Bad metadata is reported and read as defaults; the bytes stay as they are.
  std::string text;
  if (!hasMeta || !ReadAll(meta, &text)) {
    Log::Warning("Games service: no readable metadata " + meta.string() + "; played time read as 0");
    return true;
  }
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("Games service: " + meta.string() + " is not a JSON object; played time read as 0");
    return true;
  }
  if (auto it = j.find("totalTimePlayed"); it != j.end() && it->is_number() && ValidPlayedTime(it->get<double>()))
    out->totalTimePlayed = it->get<double>();
  else
    Log::Warning("Games service: " + meta.string() + ": \"totalTimePlayed\" is not a number of seconds; read as 0");
  if (auto it = j.find("description"); it != j.end() && it->is_string()) out->description = it->get<std::string>();
  if (auto it = j.find("lastModified"); it != j.end() && it->is_number_integer())
    out->modified = std::chrono::system_clock::time_point(std::chrono::milliseconds(it->get<int64_t>()));
  return true;
}

bool LocalGamesService::Store(const std::string& filename, const SavedGameVersion& v) {
  const std::string dir = CloudDir();
  if (dir.empty()) {
    memory_[filename] = v;
    return true;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string stem = FileStem(filename);
  nlohmann::json meta;
  meta["filename"] = filename;
  meta["description"] = v.description;
  meta["totalTimePlayed"] = v.totalTimePlayed;
  meta["lastModified"] = ToUnixMs(v.modified);
  // Bytes first: metadata that claims a played time always has its bytes.
  const bool ok =
      WriteAtomic(fs::path(dir) / (stem + ".bin"),
                  std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size())) &&
      WriteAtomic(fs::path(dir) / (stem + ".meta.json"),
                  meta.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!ok) Log::Error("Games service: cannot write saved game \"" + filename + "\" in " + dir);
  return ok;
}

bool LocalGamesService::Remove(const std::string& filename) {
  const std::string dir = CloudDir();
  if (dir.empty()) return memory_.erase(filename) > 0;
  const std::string stem = FileStem(filename);
  std::error_code ec;
  bool any = fs::remove(fs::path(dir) / (stem + ".bin"), ec);
  any |= fs::remove(fs::path(dir) / (stem + ".meta.json"), ec);
  return any;
}

bool LocalGamesService::PutSavedGame(const std::string& filename, const SavedGameVersion& version) {
  if (FileStem(filename).empty()) return false;
  return Store(filename, version);
}

std::optional<LocalGamesService::SavedGameVersion> LocalGamesService::GetSavedGame(const std::string& filename) const {
  if (FileStem(filename).empty()) return std::nullopt;
  SavedGameVersion v;
  bool exists = false;
  if (!Load(filename, &v, &exists) || !exists) return std::nullopt;
  return v;
}

void LocalGamesService::StageConflict(const std::string& filename, SavedGameVersion original,
                                      SavedGameVersion unmerged) {
  conflicts_[filename] = {std::move(original), std::move(unmerged)};
}

SavedGameMetadata LocalGamesService::MetadataOf(const std::string& filename, const SavedGameVersion& v,
                                                bool open) const {
  return {filename, v.description, v.totalTimePlayed, v.modified, open};
}

bool LocalGamesService::IsOpen(const std::string& filename) const { return open_.count(filename) > 0; }

std::optional<SavedGameRequestStatus> LocalGamesService::TakeFailure(Op op) {
  auto& q = failures_[int(op)];
  if (q.empty()) return std::nullopt;
  auto s = q.front();
  q.pop_front();
  return s;
}

// --- sign-in ---------------------------------------------------------------------

void LocalGamesService::SignIn(std::deque<SignInStatus>& queue, std::function<void(SignInStatus)> done) {
  SignInStatus status = SignInStatus::Success;
  if (!queue.empty()) {
    status = queue.front();
    queue.pop_front();
  }
  Services::PostAfter(latency_, life_.Guard([this, status, done = std::move(done)] {
    if (status == SignInStatus::Success) authenticated_ = true;
    if (done) done(status);
  }));
}

void LocalGamesService::Authenticate(std::function<void(SignInStatus)> done) {
  ++silentSignIns_;
  SignIn(silentQueue_, std::move(done));
}

void LocalGamesService::ManuallyAuthenticate(std::function<void(SignInStatus)> done) {
  ++interactiveSignIns_;
  SignIn(interactiveQueue_, std::move(done));
}

// --- saved games -------------------------------------------------------------------

void LocalGamesService::OpenWithAutomaticConflictResolution(
    const std::string& filename, DataSource source, ConflictResolutionStrategy,
    std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) {
  opens_.push_back({filename, source});
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Open);
  Services::PostAfter(latency_, life_.Guard([this, filename, failure, done = std::move(done)] {
    auto answer = [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
      if (done) done(s, m);
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    if (FileStem(filename).empty()) {
      Log::Warning("Games service: saved-game name must be 1 to 100 bytes");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (failure) return answer(*failure, {});

    if (auto c = conflicts_.find(filename); c != conflicts_.end()) {
      // Longest played time wins; on a tie the original stays.
      auto& [original, unmerged] = c->second;
      const SavedGameVersion& winner = unmerged.totalTimePlayed > original.totalTimePlayed ? unmerged : original;
      const bool stored = Store(filename, winner);
      conflicts_.erase(c);
      ++conflictsResolved_;
      if (!stored) return answer(SavedGameRequestStatus::InternalError, {});
    }
    SavedGameVersion v;
    bool exists = false;
    if (!Load(filename, &v, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    ++open_[filename];
    answer(SavedGameRequestStatus::Success, MetadataOf(filename, v, true));
  }));
}

void LocalGamesService::ReadBinaryData(const SavedGameMetadata& game,
                                       std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done) {
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Read);
  const std::string filename = game.filename;
  const bool handleOpen = game.isOpen;
  Services::PostAfter(latency_, life_.Guard([this, filename, handleOpen, failure, done = std::move(done)] {
    auto answer = [&](SavedGameRequestStatus s, std::vector<uint8_t> d) {
      if (done) done(s, std::move(d));
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    if (!handleOpen || !IsOpen(filename)) {
      Log::Warning("Games service: read of saved game \"" + filename + "\" that is not open");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (failure) return answer(*failure, {});
    SavedGameVersion v;
    bool exists = false;
    if (!Load(filename, &v, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    answer(SavedGameRequestStatus::Success, std::move(v.data));
  }));
}

void LocalGamesService::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                                     std::vector<uint8_t> data,
                                     std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) {
  ++commitCount_;
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Commit);
  const std::string filename = game.filename;
  const bool handleOpen = game.isOpen;
  Services::PostAfter(latency_, life_.Guard([this, filename, handleOpen, update, failure, data = std::move(data),
                                             done = std::move(done)]() mutable {
    auto answer = [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
      if (done) done(s, m);
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    if (!handleOpen || !IsOpen(filename)) {
      Log::Warning("Games service: commit of saved game \"" + filename + "\" that is not open");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (update.totalTimePlayed && !ValidPlayedTime(*update.totalTimePlayed)) {
      Log::Warning("Games service: commit with a played time that is not a number of seconds");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    SavedGameVersion v;
    bool exists = false;
    if (!Load(filename, &v, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    if (failure) return answer(*failure, MetadataOf(filename, v, true));
    if (update.totalTimePlayed) v.totalTimePlayed = *update.totalTimePlayed;
    if (update.description) v.description = *update.description;
    v.data = std::move(data);
    v.modified = World::Get().clock().UtcNow();
    if (!Store(filename, v)) return answer(SavedGameRequestStatus::InternalError, MetadataOf(filename, v, true));
    if (--open_[filename] <= 0) open_.erase(filename);
    answer(SavedGameRequestStatus::Success, MetadataOf(filename, v, false));
  }));
}

void LocalGamesService::Delete(const SavedGameMetadata& game) {
  if (!authenticated_) {
    Log::Warning("Games service: delete while not signed in ignored");
    return;
  }
  if (FileStem(game.filename).empty()) {
    Log::Warning("Games service: delete of a saved game without a valid name ignored");
    return;
  }
  deleted_.push_back(game.filename);
  open_.erase(game.filename);
  conflicts_.erase(game.filename);
  Remove(game.filename);
}

void LocalGamesService::ShowSelectSavedGameUI(const SavedGamePickerRequest& request,
                                              std::function<void(SelectUIStatus, const SavedGameMetadata&)> done) {
  pickerRequests_.push_back(request);
  Services::PostAfter(latency_, life_.Guard([this, done = std::move(done)] {
    if (done) done(authenticated_ ? SelectUIStatus::UserClosedUI : SelectUIStatus::AuthenticationError, {});
  }));
}

void LocalGamesService::IncrementAchievement(const std::string& achievementId, int steps,
                                             std::function<void(bool)> done) {
  Services::PostAfter(latency_, life_.Guard([this, achievementId, steps, done = std::move(done)] {
    const bool ok = authenticated_ && !achievementId.empty() && steps > 0;
    if (ok) achievements_[achievementId] += steps;
    if (done) done(ok);
  }));
}

}  // namespace eng
