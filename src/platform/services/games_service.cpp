#include "platform/services/games_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/crc32.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace fs = std::filesystem;
namespace {
detail::ServiceSlot<IGamesService, LocalGamesService> g_slot;
std::string g_cloudDir;
ENG_STATIC_RESET([] {
  g_slot.Set(nullptr);
  g_cloudDir.clear();
});

constexpr size_t kMaxNameBytes = 100;

int64_t ToUnixMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

bool ReadAll(const fs::path& p, std::string* out) { return ReadFileBytes(p.string(), *out); }

uint32_t Crc32(std::string_view bytes) { return eng::Crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

// Writes, flushes and syncs a file; with `cutHalfway` only the first half is
// written and the call stops there, as a killed process would.
bool WriteSynced(const fs::path& p, std::string_view bytes, bool cutHalfway = false) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const size_t n = cutHalfway ? bytes.size() / 2 : bytes.size();
  size_t done = 0;
  bool ok = true;
  while (done < n) {
    const ssize_t w = ::write(fd, bytes.data() + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += size_t(w);
  }
  if (ok && !cutHalfway) ok = ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool ValidPlayedTime(double t) { return std::isfinite(t) && t >= 0; }

// The generation in "<stem>.g<N>.bin", or 0.
uint64_t GenerationOf(const std::string& file, const std::string& stem) {
  const std::string prefix = stem + ".g";
  if (file.size() <= prefix.size() + 4 || file.compare(0, prefix.size(), prefix) != 0) return 0;
  if (file.compare(file.size() - 4, 4, ".bin") != 0) return 0;
  const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - 4);
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(digits);
}

std::string BinName(const std::string& stem, uint64_t generation) {
  return generation ? stem + ".g" + std::to_string(generation) + ".bin" : stem + ".bin";
}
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

std::string LocalGamesService::CloudDir() { return g_cloudDir.empty() ? Services::DataPath("cloud") : g_cloudDir; }

void LocalGamesService::SetCloudDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  g_cloudDir = std::move(dir);
}

// --- storage ---------------------------------------------------------------------

bool LocalGamesService::Load(const std::string& filename, Stored* out, bool* exists) const {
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
  const fs::path meta = fs::path(dir) / (stem + ".meta.json");
  const fs::path legacyBin = fs::path(dir) / BinName(stem, 0);
  std::error_code ec;
  const bool hasMeta = fs::exists(meta, ec);
  // Without metadata nothing was ever committed: leftovers of an interrupted
  // first commit are not a saved game. (Bytes alone in the old layout are.)
  if (!hasMeta) {
    if (!fs::exists(legacyBin, ec)) return true;
    *exists = true;
    std::string bytes;
    if (!ReadAll(legacyBin, &bytes)) {
      Log::Error("Games service: cannot read " + legacyBin.string());
      return false;
    }
    out->version.data.assign(bytes.begin(), bytes.end());
    Log::Warning("Games service: no readable metadata " + meta.string() + "; played time read as 0");
    return true;
  }
  *exists = true;
  std::string text;
  nlohmann::json j;
  if (ReadAll(meta, &text)) j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    // Bad metadata is reported and read as defaults; the bytes stay as they are.
    Log::Warning("Games service: " + meta.string() + " is not a JSON object; played time read as 0");
    j = nlohmann::json::object();
  }
  if (auto it = j.find("generation"); it != j.end() && it->is_number_unsigned()) out->generation = it->get<uint64_t>();
  const fs::path bin = fs::path(dir) / BinName(stem, out->generation);
  std::string bytes;
  if (fs::exists(bin, ec) && !ReadAll(bin, &bytes)) {
    Log::Error("Games service: cannot read " + bin.string());
    return false;
  }
  if (out->generation) {
    // Committed bytes that are not what the metadata says were damaged
    // outside the service: fail the read rather than hand them out.
    const auto size = j.find("size");
    const auto crc = j.find("crc32");
    if (size == j.end() || !size->is_number_unsigned() || size->get<uint64_t>() != bytes.size() || crc == j.end() ||
        !crc->is_number_unsigned() || crc->get<uint64_t>() != Crc32(bytes)) {
      Log::Error("Games service: " + bin.string() + " does not match its metadata");
      return false;
    }
  }
  out->version.data.assign(bytes.begin(), bytes.end());
  if (auto it = j.find("totalTimePlayed"); it != j.end() && it->is_number() && ValidPlayedTime(it->get<double>()))
    out->version.totalTimePlayed = it->get<double>();
  else
    Log::Warning("Games service: " + meta.string() + ": \"totalTimePlayed\" is not a number of seconds; read as 0");
  if (auto it = j.find("description"); it != j.end() && it->is_string()) out->version.description = it->get<std::string>();
  if (auto it = j.find("lastModified"); it != j.end() && it->is_number_integer())
    out->version.modified = std::chrono::system_clock::time_point(std::chrono::milliseconds(it->get<int64_t>()));
  return true;
}

bool LocalGamesService::Store(const std::string& filename, const SavedGameVersion& v, uint64_t generation) {
  const std::string dir = CloudDir();
  if (dir.empty()) {
    memory_[filename] = {v, generation};
    return true;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path folder(dir);
  const std::string stem = FileStem(filename);
  const std::string binName = BinName(stem, generation);
  const std::string_view bytes(reinterpret_cast<const char*>(v.data.data()), v.data.size());
  nlohmann::json meta;
  meta["filename"] = filename;
  meta["description"] = v.description;
  meta["totalTimePlayed"] = v.totalTimePlayed;
  meta["lastModified"] = ToUnixMs(v.modified);
  meta["generation"] = generation;
  meta["data"] = binName;
  meta["size"] = v.data.size();
  meta["crc32"] = Crc32(bytes);
  const std::string metaText = meta.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

  const std::optional<CommitStep> cut = std::exchange(interrupt_, std::nullopt);
  auto failed = [&] {
    Log::Error("Games service: cannot write saved game \"" + filename + "\" in " + dir);
    return false;
  };
  const fs::path binTmp = folder / (binName + ".tmp");
  if (!WriteSynced(binTmp, bytes, cut == CommitStep::BytesHalfWritten)) return failed();
  if (cut == CommitStep::BytesHalfWritten || cut == CommitStep::BytesWritten) return false;
  fs::rename(binTmp, folder / binName, ec);
  if (ec) return failed();
  SyncFolder(folder);
  if (cut == CommitStep::BytesRenamed) return false;
  const fs::path metaTmp = folder / (stem + ".meta.json.tmp");
  if (!WriteSynced(metaTmp, metaText, cut == CommitStep::MetaHalfWritten)) return failed();
  if (cut == CommitStep::MetaHalfWritten || cut == CommitStep::MetaWritten) return false;
  fs::rename(metaTmp, folder / (stem + ".meta.json"), ec);  // the commit
  if (ec) return failed();
  SyncFolder(folder);
  if (cut == CommitStep::MetaRenamed) return false;

  // Committed: what older generations and interrupted commits left goes.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name == binName || name.compare(0, stem.size() + 1, stem + ".") != 0) continue;
    const std::string rest = name.substr(stem.size() + 1);
    const bool ours = rest == "bin" || rest == "meta.json.tmp" || GenerationOf(name, stem) ||
                      (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                       GenerationOf(name.substr(0, name.size() - 4), stem));
    if (ours) fs::remove(e.path(), ec);
  }
  return true;
}

bool LocalGamesService::Remove(const std::string& filename) {
  const std::string dir = CloudDir();
  if (dir.empty()) return memory_.erase(filename) > 0;
  const std::string stem = FileStem(filename);
  std::error_code ec;
  // The metadata first: once it is gone the saved game is gone, whatever
  // bytes a kill leaves behind.
  bool any = fs::remove(fs::path(dir) / (stem + ".meta.json"), ec);
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name == stem + ".bin" || name == stem + ".meta.json.tmp" || GenerationOf(name, stem) ||
        (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
         GenerationOf(name.substr(0, name.size() - 4), stem)))
      any |= fs::remove(e.path(), ec);
  }
  return any;
}

bool LocalGamesService::PutSavedGame(const std::string& filename, const SavedGameVersion& version) {
  if (FileStem(filename).empty()) return false;
  Stored cur;
  bool exists = false;
  Load(filename, &cur, &exists);
  return Store(filename, version, cur.generation + 1);
}

std::optional<LocalGamesService::SavedGameVersion> LocalGamesService::GetSavedGame(const std::string& filename) const {
  if (FileStem(filename).empty()) return std::nullopt;
  Stored v;
  bool exists = false;
  if (!Load(filename, &v, &exists) || !exists) return std::nullopt;
  return v.version;
}

void LocalGamesService::StageConflict(const std::string& filename, SavedGameVersion original,
                                      SavedGameVersion unmerged) {
  conflicts_[filename] = {std::move(original), std::move(unmerged)};
}

SavedGameMetadata LocalGamesService::MetadataOf(const std::string& filename, const SavedGameVersion& v,
                                                bool open) const {
  SavedGameMetadata m{filename, v.description, v.totalTimePlayed, v.modified, open};
  return m;
}

bool LocalGamesService::IsOpen(const std::string& filename) const { return open_.count(filename) > 0; }

std::optional<SavedGameRequestStatus> LocalGamesService::TakeFailure(Op op) {
  auto& q = failures_[int(op)];
  if (!q.empty()) {
    auto s = q.front();
    q.pop_front();
    return s;
  }
  if (answers_[int(op)] == Answer::Fail) return SavedGameRequestStatus::InternalError;
  return std::nullopt;
}

double LocalGamesService::LatencyOf(Op op) const { return opLatency_[int(op)].value_or(latency_); }

// --- services file -----------------------------------------------------------------

bool LocalGamesService::Configure(std::string_view sectionJson, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const auto j = nlohmann::json::parse(sectionJson, nullptr, false);
  if (!j.is_object()) return fail("must be an object");
  static const std::pair<const char*, Op> kOps[] = {{"open", Op::Open},
                                                     {"read", Op::Read},
                                                     {"commit", Op::Commit},
                                                     {"silentSignIn", Op::SilentSignIn},
                                                     {"interactiveSignIn", Op::InteractiveSignIn}};
  auto opNamed = [&](const std::string& name) -> std::optional<Op> {
    for (auto& [n, op] : kOps)
      if (name == n) return op;
    return std::nullopt;
  };
  auto seconds = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0; };

  // Checked whole before anything changes.
  Answer answers[int(Op::Count)];
  std::copy(std::begin(answers_), std::end(answers_), answers);
  SignInStatus silent = silentAnswer_, interactive = interactiveAnswer_;
  std::optional<double> delay;
  std::vector<std::pair<Op, double>> delays;
  std::vector<std::pair<Op, int>> failFirst;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    if (key == "delay") {
      if (!seconds(v)) return fail("\"delay\" must be a number of seconds, 0 or more");
      delay = v.get<double>();
    } else if (key == "delays" || key == "failFirst") {
      if (!v.is_object()) return fail("\"" + key + "\" must be an object");
      for (auto e = v.begin(); e != v.end(); ++e) {
        const auto op = opNamed(e.key());
        if (!op) return fail("\"" + key + "\": unknown operation \"" + e.key() + "\"");
        if (key == "delays") {
          if (!seconds(e.value())) return fail("\"delays\": \"" + e.key() + "\" must be a number of seconds, 0 or more");
          delays.push_back({*op, e.value().get<double>()});
        } else {
          if (!e.value().is_number_integer() || e.value().get<int64_t>() < 0 || e.value().get<int64_t>() > 1000 ||
              *op == Op::SilentSignIn || *op == Op::InteractiveSignIn)
            return fail("\"failFirst\": \"" + e.key() + "\" must be a count of open, read or commit calls, 0 to 1000");
          failFirst.push_back({*op, int(e.value().get<int64_t>())});
        }
      }
    } else if (const auto op = opNamed(key)) {
      const std::string a = v.is_string() ? v.get<std::string>() : std::string();
      const bool signIn = *op == Op::SilentSignIn || *op == Op::InteractiveSignIn;
      SignInStatus& standing = *op == Op::SilentSignIn ? silent : interactive;
      if (a == "success") {
        answers[int(*op)] = Answer::Normal;
        if (signIn) standing = SignInStatus::Success;
      } else if (a == "never") {
        answers[int(*op)] = Answer::Never;
      } else if (a == "error") {
        answers[int(*op)] = signIn ? Answer::Normal : Answer::Fail;
        if (signIn) standing = SignInStatus::InternalError;
      } else if (a == "canceled" && signIn) {
        answers[int(*op)] = Answer::Normal;
        standing = SignInStatus::Canceled;
      } else {
        return fail("\"" + key + "\" must be " +
                    std::string(signIn ? "\"success\", \"canceled\", \"error\" or \"never\"" : "\"success\", \"error\" or \"never\""));
      }
    } else {
      return fail("unknown entry \"" + key + "\"");
    }
  }
  std::copy(std::begin(answers), std::end(answers), answers_);
  silentAnswer_ = silent;
  interactiveAnswer_ = interactive;
  if (delay) latency_ = *delay;
  for (auto& [op, s] : delays) opLatency_[int(op)] = s;
  for (auto& [op, n] : failFirst)
    for (int i = 0; i < n; ++i) failures_[int(op)].push_back(SavedGameRequestStatus::InternalError);
  return true;
}

// --- sign-in ---------------------------------------------------------------------

void LocalGamesService::SignIn(Op op, std::deque<SignInStatus>& queue, SignInStatus standing,
                               std::function<void(SignInStatus)> done) {
  SignInStatus status = standing;
  if (!queue.empty()) {
    status = queue.front();
    queue.pop_front();
  } else if (answers_[int(op)] == Answer::Never) {
    return;
  }
  Services::PostAfter(LatencyOf(op), life_.Guard([this, status, done = std::move(done)] {
    if (status == SignInStatus::Success) authenticated_ = true;
    if (done) done(status);
  }));
}

void LocalGamesService::Authenticate(std::function<void(SignInStatus)> done) {
  ++silentSignIns_;
  SignIn(Op::SilentSignIn, silentQueue_, silentAnswer_, std::move(done));
}

void LocalGamesService::ManuallyAuthenticate(std::function<void(SignInStatus)> done) {
  ++interactiveSignIns_;
  SignIn(Op::InteractiveSignIn, interactiveQueue_, interactiveAnswer_, std::move(done));
}

// --- saved games -------------------------------------------------------------------

void LocalGamesService::OpenWithAutomaticConflictResolution(
    const std::string& filename, DataSource source, ConflictResolutionStrategy,
    std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) {
  opens_.push_back({filename, source});
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Open);
  if (!failure && answers_[int(Op::Open)] == Answer::Never) return;
  Services::PostAfter(LatencyOf(Op::Open), life_.Guard([this, filename, failure, done = std::move(done)] {
    auto answer = [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
      if (done) done(s, m);
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    if (FileStem(filename).empty()) {
      Log::Warning("Games service: saved-game name must be 1 to 100 bytes");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (failure) return answer(*failure, {});

    Stored v;
    bool exists = false;
    if (auto c = conflicts_.find(filename); c != conflicts_.end()) {
      // Longest played time wins; on a tie the original stays.
      auto& [original, unmerged] = c->second;
      const SavedGameVersion& winner = unmerged.totalTimePlayed > original.totalTimePlayed ? unmerged : original;
      Load(filename, &v, &exists);
      const bool stored = Store(filename, winner, v.generation + 1);
      conflicts_.erase(c);
      ++conflictsResolved_;
      if (!stored) return answer(SavedGameRequestStatus::InternalError, {});
    }
    if (!Load(filename, &v, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    ++open_[filename];
    SavedGameMetadata m = MetadataOf(filename, v.version, true);
    m.generation = v.generation;
    answer(SavedGameRequestStatus::Success, m);
  }));
}

void LocalGamesService::ReadBinaryData(const SavedGameMetadata& game,
                                       std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done) {
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Read);
  if (!failure && answers_[int(Op::Read)] == Answer::Never) return;
  const std::string filename = game.filename;
  const bool handleOpen = game.isOpen;
  Services::PostAfter(LatencyOf(Op::Read), life_.Guard([this, filename, handleOpen, failure, done = std::move(done)] {
    auto answer = [&](SavedGameRequestStatus s, std::vector<uint8_t> d) {
      if (done) done(s, std::move(d));
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    if (!handleOpen || !IsOpen(filename)) {
      Log::Warning("Games service: read of saved game \"" + filename + "\" that is not open");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (failure) return answer(*failure, {});
    Stored v;
    bool exists = false;
    if (!Load(filename, &v, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    answer(SavedGameRequestStatus::Success, std::move(v.version.data));
  }));
}

void LocalGamesService::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                                     std::vector<uint8_t> data,
                                     std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) {
  ++commitCount_;
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Commit);
  if (!failure && answers_[int(Op::Commit)] == Answer::Never) return;
  const std::string filename = game.filename;
  const bool handleOpen = game.isOpen;
  const uint64_t openedAt = game.generation;
  Services::PostAfter(LatencyOf(Op::Commit), life_.Guard([this, filename, handleOpen, openedAt, update, failure,
                                                          data = std::move(data), done = std::move(done)]() mutable {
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
    Stored cur;
    bool exists = false;
    if (!Load(filename, &cur, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    if (failure) return answer(*failure, MetadataOf(filename, cur.version, true));
    SavedGameVersion v = cur.version;
    if (update.totalTimePlayed) v.totalTimePlayed = *update.totalTimePlayed;
    if (update.description) v.description = *update.description;
    v.data = std::move(data);
    v.modified = World::Get().clock().UtcNow();
    const bool interrupted = interrupt_.has_value();
    if (cur.generation > openedAt && cur.version.totalTimePlayed > v.totalTimePlayed) {
      // Another device committed after this open and played longer: its
      // version stays, as the service's conflict rule keeps the longest.
      ++conflictsResolved_;
      Log::Info("Games service: \"" + filename + "\" changed since it was opened; the longer played version is kept");
      if (--open_[filename] <= 0) open_.erase(filename);
      SavedGameMetadata m = MetadataOf(filename, cur.version, false);
      m.generation = cur.generation;
      return answer(SavedGameRequestStatus::Success, m);
    }
    if (!Store(filename, v, cur.generation + 1)) {
      if (interrupted) return;  // the process "died" mid-commit: no answer
      return answer(SavedGameRequestStatus::InternalError, MetadataOf(filename, v, true));
    }
    if (--open_[filename] <= 0) open_.erase(filename);
    SavedGameMetadata m = MetadataOf(filename, v, false);
    m.generation = cur.generation + 1;
    answer(SavedGameRequestStatus::Success, m);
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
