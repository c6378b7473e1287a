/*
 * Simulates a games service with sign-in, saved games and achievements, keeping saved games as
 * files in a cloud folder, or in memory when there is no folder. A game signs in, opens a saved
 * game, reads it and commits through the open handle; scripted failures are drawn when a call is
 * made, while sign-in and handles are checked when its answer runs. Load and Store carry all
 * saved-game traffic. Each commit writes new numbered files, and the rename of the main metadata
 * file makes them current, so an interrupted commit leaves the earlier version readable. Load
 * falls back on older generations when the current one is damaged.
 */
#include "platform/services/games_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <cstring>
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
// Clears the folder override along with the service, so CloudDir goes back to its default place.
ENG_STATIC_RESET([] {
  g_slot.Set(nullptr);
  g_cloudDir.clear();
});

// Counts the raw bytes of the name, before FileStem escapes them.
constexpr size_t kMaxNameBytes = 100;

// Parts of a millisecond are dropped, so a time read back from metadata can be slightly earlier
// than the one committed.
int64_t ToUnixMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The eng:: prefix is needed: an unqualified name would find this overload first and hide the one
// taking a pointer and a size.
uint32_t Crc32(std::string_view bytes) { return eng::Crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

// Writes, flushes and syncs a file; with `cutHalfway` only the first half is
// written and the call stops there, as a killed process would.
bool WriteSynced(const fs::path& p, std::string_view bytes, bool cutHalfway = false) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Half is rounded down, so 7 bytes become 3. A cut write still returns true, and Store tells it
  // apart by its own CommitStep.
  const size_t n = cutHalfway ? bytes.size() / 2 : bytes.size();
  size_t done = 0;
  bool ok = true;
  while (done < n) {
    // write may take fewer bytes than asked, so the loop goes on from what is done; a signal that
    // interrupts it before any byte is written only causes a retry.
    const ssize_t w = ::write(fd, bytes.data() + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += size_t(w);
  }
  if (ok && !cutHalfway) ok = ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even after a failed
  // write, and its own error counts as a failure as well.
  ok = (::close(fd) == 0) && ok;
  return ok;
}

// Syncing a file does not cover its directory entry, so a rename needs the folder synced too
// before it can be relied on after a power loss.
void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool ValidPlayedTime(double t) { return std::isfinite(t) && t >= 0; }

// Generation 0 stands for the layout without numbers: "save" gives "save.bin", and generation 7
// gives "save.g7.bin".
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

// Turns a name into one usable as a file name, or into an empty string when the name is empty or
// too long, which callers take as invalid. Every other byte becomes % and two hex digits, so "save
// 1" gives "save%201". The % sign is escaped as well, so two names never share a stem, and a dot
// becomes %2E, which leaves the dot free as the separator Classify relies on.
std::string LocalGamesService::FileStem(std::string_view filename) {
  if (filename.empty() || filename.size() > kMaxNameBytes) return {};
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned because a negative char would index outside the hex table.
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

// When this is empty, Load, Store and Remove keep saved games in memory_ instead of files.
std::string LocalGamesService::CloudDir() { return g_cloudDir.empty() ? Services::DataPath("cloud") : g_cloudDir; }

// Trailing slashes go, but a lone "/" stays the root folder. An empty string brings back the
// default folder.
void LocalGamesService::SetCloudDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  g_cloudDir = std::move(dir);
}

// --- storage ---------------------------------------------------------------------

namespace {
// A saved game larger than this is not one the service would have taken:
// it is damage, and is neither read nor committed.
constexpr size_t kMaxMetaBytes = size_t(64) << 10;

// What a file of the cloud folder is to the saved game with `stem`.
enum class FileKind { Other, Meta, LegacyBin, GenBin, GenMeta, Temp, Aside };
// Generation and id are filled only for GenBin and GenMeta; the other kinds keep 0 and an empty
// id.
struct CloudFile {
  FileKind kind = FileKind::Other;
  uint64_t generation = 0;
  std::string id;  // "g<N>" or "g<N>.<token>": the generation's bytes and metadata share it
};

// Sorts a file name by what follows the stem. For the stem "save", "save.g12.ab.bin" is GenBin
// with generation 12 and id "g12.ab", "save.g12.json" is GenMeta with id "g12", and "save.g0.bin"
// is Other. Load, Prune and Remove act on the result, so a new kind of file must be recognised
// here before they can handle it.
CloudFile Classify(const std::string& name, const std::string& stem) {
  CloudFile f;
  // A stem has no '.', so "<stem>." is no other saved game's prefix.
  if (name.compare(0, stem.size() + 1, stem + ".") != 0) return f;
  const std::string rest = name.substr(stem.size() + 1);
  auto endsWith = [&](std::string_view s) { return rest.size() >= s.size() && rest.compare(rest.size() - s.size(), s.size(), s) == 0; };
  if (rest == "meta.json") return f.kind = FileKind::Meta, f;
  if (rest == "bin") return f.kind = FileKind::LegacyBin, f;
  // Tested before the endings, so a file set aside counts as Aside even when it ends in .bin,
  // .json or .tmp, and Prune leaves it alone.
  if (rest.compare(0, 8, "damaged.") == 0 || rest.compare(0, 9, "replaced.") == 0) return f.kind = FileKind::Aside, f;
  if (endsWith(".tmp")) return f.kind = FileKind::Temp, f;
  const bool bin = endsWith(".bin"), json = endsWith(".json");
  // The ending test comes first, which guarantees that rest has a first character to look at.
  if ((!bin && !json) || rest[0] != 'g') return f;
  const std::string id = rest.substr(0, rest.size() - (bin ? 4 : 5));
  const size_t dot = id.find('.');
  // For "g12.ab" the dot is at 3, so two characters from position 1 give "12". Without a dot
  // everything after the g must be digits.
  const std::string digits = id.substr(1, dot == std::string::npos ? std::string::npos : dot - 1);
  // Eighteen digits always fit in 64 bits, so the stoull below cannot overflow and throw.
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return f;
  // The token is optional: names such as "save.g12.bin", which BinName makes, count as generations
  // as well.
  if (dot != std::string::npos) {
    const std::string token = id.substr(dot + 1);
    if (token.empty() || token.size() > 32 || token.find_first_not_of("0123456789abcdef") != std::string::npos) return f;
  }
  f.generation = std::stoull(digits);
  // Zero means no generation elsewhere in this code, so no file may claim it.
  if (f.generation == 0) return f;
  f.id = id;
  f.kind = bin ? FileKind::GenBin : FileKind::GenMeta;
  return f;
}

// A name no other writer, on this device or another, picks for its files.
// The process id is part of it, so even processes forked with one random
// state never share a name.
std::string WriterToken() {
  static std::mt19937_64 rng = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  char buf[32];
  // Eight digits of process id and sixteen of random number make 24 lowercase hex digits, within
  // the 32 that Classify accepts. A longer token or other characters would make it ignore the
  // files of a commit.
  std::snprintf(buf, sizeof buf, "%08x%016llx", unsigned(::getpid()), static_cast<unsigned long long>(rng()));
  return buf;
}

// The metadata of one generation, as the commit wrote it.
struct MetaRecord {
  std::string description;
  double totalTimePlayed = 0;
  // Unix time in milliseconds; it stays 0 when the metadata has none.
  int64_t lastModified = 0;
  uint64_t generation = 0;
  std::string data;  // the bytes' file
  // The length and checksum the bytes must have; ReadGeneration refuses them otherwise.
  uint64_t size = 0;
  uint32_t crc = 0;
};

// False with `why` when the text is not a whole metadata of a generation.
bool ParseMeta(const std::string& text, const std::string& stem, MetaRecord* m, std::string* why) {
  // Parsing without exceptions gives a discarded value for broken text, and that is not an object
  // either.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return *why = "the metadata is not a JSON object", false;
  // Accepts only non-negative integers, so -1, 1.5 and "1" all count as missing. The pointer leads
  // into j and is good only while j lives.
  auto num = [&](const char* key) { auto it = j.find(key); return it != j.end() && it->is_number_unsigned() ? &*it : nullptr; };
  const auto* gen = num("generation");
  const auto* size = num("size");
  const auto* crc = num("crc32");
  const auto data = j.find("data");
  const auto played = j.find("totalTimePlayed");
  if (!gen || gen->get<uint64_t>() == 0) return *why = "the metadata names no generation", false;
  // The range is checked while the CRC is still 64 bits wide, since narrowing it below would
  // silently drop the upper bits.
  if (!size || !crc || crc->get<uint64_t>() > 0xffffffffu) return *why = "the metadata has no size and CRC", false;
  if (played == j.end() || !played->is_number() || !ValidPlayedTime(played->get<double>()))
    return *why = "\"totalTimePlayed\" is not a number of seconds", false;
  // The record is filled before the file name is judged, so when only that check fails Load still
  // learns the generation and numbers the next commit above it.
  m->generation = gen->get<uint64_t>();
  m->size = size->get<uint64_t>();
  m->crc = uint32_t(crc->get<uint64_t>());
  m->totalTimePlayed = played->get<double>();
  // Metadata without a "data" entry means the name without a token: generation 7 of "save" has its
  // bytes in "save.g7.bin".
  m->data = data != j.end() && data->is_string() ? data->get<std::string>() : BinName(stem, m->generation);
  // The file must be one of this saved game's generations, never a path.
  const CloudFile f = Classify(m->data, stem);
  if (f.kind != FileKind::GenBin || f.generation != m->generation)
    return *why = "the metadata names \"" + m->data + "\", not bytes of its generation", false;
  // Description and time are optional: a missing or mistyped entry keeps the default and does not
  // make the metadata damaged.
  if (auto it = j.find("description"); it != j.end() && it->is_string()) m->description = it->get<std::string>();
  if (auto it = j.find("lastModified"); it != j.end() && it->is_number_integer()) m->lastModified = it->get<int64_t>();
  return true;
}

// False with `why` when the generation's bytes are missing, too large or not
// what its metadata says.
bool ReadGeneration(const fs::path& dir, const MetaRecord& m, std::string* bytes, std::string* why) {
  const fs::path bin = dir / m.data;
  std::error_code ec;
  if (!fs::is_regular_file(bin, ec)) return *why = m.data + " is missing", false;
  const ReadResult r = ReadFileBounded(bin.string(), *bytes, kMaxSavedGameBytes);
  if (r != ReadResult::Ok) return *why = ReadFailure(r, m.data, kMaxSavedGameBytes), false;
  // After a mismatch the buffer still holds the wrong bytes, so callers use it only when this
  // function returns true.
  if (bytes->size() != m.size || Crc32(*bytes) != m.crc) return *why = m.data + " does not match its metadata", false;
  return true;
}

// Builds the text that Store writes twice, as the generation's own metadata and as the main one.
// Size and CRC describe v.data, so a reader can tell whether the bytes file is the one this commit
// wrote. The filename entry is not read back by ParseMeta.
std::string MetaText(const std::string& filename, const LocalGamesService::SavedGameVersion& v, uint64_t generation,
                     const std::string& data, uint32_t crc) {
  nlohmann::json meta;
  meta["filename"] = filename;
  meta["description"] = v.description;
  meta["totalTimePlayed"] = v.totalTimePlayed;
  meta["lastModified"] = ToUnixMs(v.modified);
  meta["generation"] = generation;
  meta["data"] = data;
  meta["size"] = v.data.size();
  meta["crc32"] = crc;
  // The replace handler puts a substitute character where a name or description is not valid
  // UTF-8; the default handler would throw in the middle of a commit.
  return meta.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Moves a damaged file out of the way under a name nothing prunes.
void SetAside(const fs::path& dir, const std::string& stem, const std::string& file, const char* why) {
  std::error_code ec;
  // "save.g3.ab.bin" set aside as "damaged" becomes "save.damaged.g3.ab.bin", which Classify
  // reports as Aside.
  const std::string rest = file.substr(stem.size() + 1);
  fs::rename(dir / file, dir / (stem + "." + why + "." + rest), ec);
}
// Older generations and what interrupted commits left go, but only once
// they are older than pruneAge_: a file as young as that may belong to a
// commit another device is still making, whose metadata will name it. The
// generation the commit replaced stays, the fallback should the new one be
// damaged.
void Prune(const fs::path& folder, const std::string& stem, const std::string& id, uint64_t previous,
           std::chrono::duration<double> pruneAge) {
  std::error_code ec;
  // The file clock is used because last_write_time answers in it, and its epoch need not be that
  // of the system clock.
  const auto now = fs::file_time_type::clock::now();
  // The listing is finished before anything is removed, so the folder does not change under the
  // iterator.
  std::vector<std::pair<CloudFile, fs::path>> files;
  for (const auto& e : fs::directory_iterator(folder, ec))
    files.push_back({Classify(e.path().filename().string(), stem), e.path()});
  for (const auto& [f, path] : files) {
    // With id "g8.x" and previous 7, the files of generation 6 may go, and so may those of a rival
    // "g8.y"; generation 7 and "g8.x" stay. The main metadata, files set aside and files of other
    // saved games are never prunable.
    const bool prunable = f.kind == FileKind::LegacyBin || f.kind == FileKind::Temp ||
                          ((f.kind == FileKind::GenBin || f.kind == FileKind::GenMeta) && f.id != id &&
                           f.generation != previous);
    if (!prunable) continue;
    const auto written = fs::last_write_time(path, ec);
    // A file whose time cannot be read is kept, and so is one dated in the future, since its age
    // comes out negative.
    if (ec || now - written < std::chrono::duration_cast<fs::file_time_type::duration>(pruneAge)) continue;
    fs::remove(path, ec);
  }
}
}  // namespace

// Finds the version to present and the number the next commit should take. True with exists unset
// means there is no such saved game; false means its bytes could not be read. Although const, it
// may copy or rename damaged files in the folder.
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
    out->next = out->generation + 1;
    return true;
  }
  const std::string stem = FileStem(filename);
  const fs::path folder(dir);
  const fs::path meta = folder / (stem + ".meta.json");
  // Generation 0 gives "<stem>.bin", the bytes file of the unnumbered layout.
  const fs::path legacyBin = folder / BinName(stem, 0);
  std::error_code ec;
  auto readLegacy = [&](const std::string& what) {
    std::string bytes;
    // A missing bytes file is not a failure here: it leaves the data empty. Only a file that
    // exists but cannot be read, or is too large, makes the load fail.
    const ReadResult r = fs::exists(legacyBin, ec) ? ReadFileBounded(legacyBin.string(), bytes, kMaxSavedGameBytes) : ReadResult::Ok;
    if (r != ReadResult::Ok) {
      Log::Error("Games service: " + ReadFailure(r, legacyBin.string(), kMaxSavedGameBytes));
      return false;
    }
    out->version.data.assign(bytes.begin(), bytes.end());
    Log::Warning("Games service: " + what + "; played time read as 0");
    return true;
  };
  // Without metadata nothing was ever committed: leftovers of an interrupted
  // first commit are not a saved game. (Bytes alone in the old layout are.)
  if (!fs::exists(meta, ec)) {
    if (!fs::exists(legacyBin, ec)) return true;
    *exists = true;
    return readLegacy("no readable metadata " + meta.string());
  }
  *exists = true;

  // Every generation file present: a commit made now is numbered above them
  // all, and a damaged metadata falls back on the newest whole one.
  std::map<uint64_t, std::vector<std::string>, std::greater<>> generationMetas;
  uint64_t highest = 0;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const CloudFile f = Classify(name, stem);
    if (f.kind != FileKind::GenBin && f.kind != FileKind::GenMeta) continue;
    // Bytes without metadata raise the number as well, although they can never be a fallback: an
    // interrupted commit may have left them, and its number is not used again.
    highest = std::max(highest, f.generation);
    if (f.kind == FileKind::GenMeta) generationMetas[f.generation].push_back(name);
  }

  std::string text, why, bytes;
  MetaRecord m;
  const ReadResult r = ReadFileBounded(meta.string(), text, kMaxMetaBytes);
  if (r != ReadResult::Ok) {
    why = ReadFailure(r, meta.filename().string(), kMaxMetaBytes);
  } else {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    // Metadata that parses but has no generation is the unnumbered layout, not damage, so it must
    // be caught before ParseMeta would reject it.
    if (j.is_object() && !j.contains("generation")) {
      // The layout of earlier builds: <stem>.bin beside a metadata file of
      // the played time only, read leniently as it always was.
      if (auto it = j.find("totalTimePlayed"); it != j.end() && it->is_number() && ValidPlayedTime(it->get<double>())) {
        out->version.totalTimePlayed = it->get<double>();
        if (!readLegacy("")) return false;
        if (auto d = j.find("description"); d != j.end() && d->is_string()) out->version.description = d->get<std::string>();
        // The next commit moves this saved game to numbered files; with no generation files in the
        // folder it becomes generation 1.
        out->next = highest + 1;
        return true;
      }
      out->next = highest + 1;
      return readLegacy(meta.string() + ": \"totalTimePlayed\" is not a number of seconds");
    }
    // ReadGeneration runs only on a record ParseMeta accepted, and why keeps the reason of
    // whichever of the two failed.
    if (ParseMeta(text, stem, &m, &why) && ReadGeneration(folder, m, &bytes, &why)) {
      out->version.data.assign(bytes.begin(), bytes.end());
      out->version.totalTimePlayed = m.totalTimePlayed;
      out->version.description = m.description;
      out->version.modified = std::chrono::system_clock::time_point(std::chrono::milliseconds(m.lastModified));
      out->generation = m.generation;
      // If the metadata names generation 5 and an unfinished commit left bytes of generation 6,
      // the next commit is 7.
      out->next = std::max(highest, m.generation) + 1;
      return true;
    }
    // The damaged metadata may name a generation whose files are gone, and its number must not be
    // given out again. It is 0 here when parsing stopped before reaching it.
    highest = std::max(highest, m.generation);
  }

  // Damaged: kept aside for whoever can mend it, never read as an older
  // version that a commit may overwrite; the newest whole generation is the
  // saved game until the next commit.
  Log::Error("Games service: saved game \"" + filename + "\" is damaged (" + why +
             "); it is kept aside and the last whole version is read");
  // The text is copied, not moved: without a main metadata file the saved game would look as if it
  // had never been committed. The CRC in the name makes repeated loads of the same damage share
  // one copy.
  if (!text.empty()) {
    const std::string aside = stem + ".damaged.meta." + std::to_string(Crc32(text)) + ".json";
    if (!fs::exists(folder / aside, ec)) WriteSynced(folder / aside, text);
  }
  if (!m.data.empty()) {
    // The bytes it names, with their own metadata, when they fail that too.
    const CloudFile f = Classify(m.data, stem);
    // The id ties the two files together: bytes "save.g6.ab.bin" belong with "save.g6.ab.json".
    const std::string ownMeta = stem + "." + f.id + ".json";
    std::string own, ownWhy, ownBytes;
    MetaRecord om;
    // Damage to the main metadata alone does not condemn the bytes. If the generation's own
    // metadata matches them, both files stay where they are and the search below can pick this
    // same generation.
    const bool whole = ReadFileBounded((folder / ownMeta).string(), own, kMaxMetaBytes) == ReadResult::Ok &&
                       ParseMeta(own, stem, &om, &ownWhy) && om.data == m.data && ReadGeneration(folder, om, &ownBytes, &ownWhy);
    if (!whole) {
      if (fs::exists(folder / m.data, ec)) SetAside(folder, stem, m.data, "damaged");
      if (fs::exists(folder / ownMeta, ec)) SetAside(folder, stem, ownMeta, "damaged");
      // The file has just been renamed, so its old name is dropped from the candidates.
      auto& same = generationMetas[f.generation];
      same.erase(std::remove(same.begin(), same.end(), ownMeta), same.end());
    }
  }
  // Numbers of damaged generations count too: if 6 is damaged and 5 is read in its place, the next
  // commit is still 7.
  out->next = highest + 1;
  // The map is sorted in descending order, so the newest generation is tried first. One number can
  // have several metadata files when two devices committed it at once, and the first whole one is
  // taken.
  for (const auto& [generation, metas] : generationMetas) {
    for (const std::string& name : metas) {
      std::string gen;
      MetaRecord gm;
      std::string gwhy;
      // Besides being whole, the metadata must name its own twin: with .bin and .json cut off,
      // both names have to be equal. ParseMeta has by then ensured that the data name is long
      // enough to cut.
      if (ReadFileBounded((folder / name).string(), gen, kMaxMetaBytes) != ReadResult::Ok || !ParseMeta(gen, stem, &gm, &gwhy) ||
          gm.data.substr(0, gm.data.size() - 4) != name.substr(0, name.size() - 5) || !ReadGeneration(folder, gm, &bytes, &gwhy))
        continue;
      out->version.data.assign(bytes.begin(), bytes.end());
      out->version.totalTimePlayed = gm.totalTimePlayed;
      out->version.description = gm.description;
      out->version.modified = std::chrono::system_clock::time_point(std::chrono::milliseconds(gm.lastModified));
      out->generation = gm.generation;
      return true;
    }
  }
  // Exists stays true with empty data, so an open succeeds and the next commit starts the saved
  // game over above the damaged generations.
  Log::Error("Games service: no whole version of saved game \"" + filename + "\" is left; it reads as new");
  return true;
}

// Commits one version as a new generation. Bytes go first, then the generation's own metadata,
// then the main metadata, whose rename switches readers over. Files of the replaced version are
// touched only after that, so a stop at any earlier point leaves it current.
bool LocalGamesService::Store(const std::string& filename, const SavedGameVersion& v, uint64_t generation,
                              const Stored* replaced) {
  const std::string dir = CloudDir();
  if (dir.empty()) {
    memory_[filename] = {v, generation};
    return true;
  }
  std::error_code ec;
  // An error here is not checked at once; it shows when the first file cannot be opened.
  fs::create_directories(dir, ec);
  const fs::path folder(dir);
  const std::string stem = FileStem(filename);
  // Every file of this commit carries a token of its own: two devices
  // committing the same generation at once never write the same file.
  const std::string id = "g" + std::to_string(generation) + "." + WriterToken();
  const std::string binName = stem + "." + id + ".bin";
  const std::string genMetaName = stem + "." + id + ".json";
  const std::string_view bytes(reinterpret_cast<const char*>(v.data.data()), v.data.size());
  const std::string metaText = MetaText(filename, v, generation, binName, Crc32(bytes));

  // Taken and cleared in one go, so a scripted interruption hits a single store and the next one
  // runs normally.
  const std::optional<CommitStep> cut = std::exchange(interrupt_, std::nullopt);
  // Reports errno, so the helpers below must leave the cause of the failure there.
  auto failed = [&] {
    Log::Error("Games service: cannot write saved game \"" + filename + "\" in " + dir + ": " + std::strerror(errno));
    return false;
  };
  // Written whole under a temporary name, then renamed: a reader sees a
  // file complete or not at all.
  auto tmpOf = [&](const std::string& name) { return folder / (name + "." + id + ".tmp"); };
  auto write = [&](const std::string& name, std::string_view content, bool half) {
    if (WriteSynced(tmpOf(name), content, half)) return true;
    // Removing the temporary file can change errno, so the cause of the failed write is saved
    // around it.
    const int err = errno;
    fs::remove(tmpOf(name), ec);
    errno = err;
    return false;
  };
  auto rename = [&](const std::string& name) {
    fs::rename(tmpOf(name), folder / name, ec);
    // The filesystem library reports through ec, so the code is copied into errno for the message
    // in failed.
    if (ec) return errno = ec.value(), false;
    SyncFolder(folder);
    return true;
  };
  if (!write(binName, bytes, cut == CommitStep::BytesHalfWritten)) return failed();
  // A half write counts as success in WriteSynced, so this check is what stops the commit. The
  // temporary file is left behind, as after a kill, for a later Prune to remove.
  if (cut == CommitStep::BytesHalfWritten || cut == CommitStep::BytesWritten) return false;
  if (!rename(binName)) return failed();
  if (cut == CommitStep::BytesRenamed) return false;
  // The generation's own copy of its metadata lets a reader fall back on it
  // when the saved game's metadata is damaged.
  if (!write(genMetaName, metaText, false) || !rename(genMetaName)) return failed();
  const std::string metaName = stem + ".meta.json";
  // Until this file is renamed, readers still follow the previous metadata, which names the
  // previous bytes.
  if (!write(metaName, metaText, cut == CommitStep::MetaHalfWritten)) return failed();
  if (cut == CommitStep::MetaHalfWritten || cut == CommitStep::MetaWritten) return false;
  if (!rename(metaName)) return failed();  // the commit
  if (cut == CommitStep::MetaRenamed) return false;

  // A version played longer that this commit replaces (one the game could
  // not read) is kept aside rather than pruned.
  if (replaced && replaced->generation && replaced->version.totalTimePlayed > v.totalTimePlayed) {
    // If the replaced version had 900 seconds and the new one has 20, the files of the replaced
    // generation become "replaced" ones, which later commits do not prune.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      const std::string name = e.path().filename().string();
      const CloudFile f = Classify(name, stem);
      if ((f.kind == FileKind::GenBin || f.kind == FileKind::GenMeta) && f.generation == replaced->generation &&
          f.id != id)
        SetAside(folder, stem, name, "replaced");
    }
  }
  // Without a replaced version the previous generation is 0, which matches no file, so only this
  // commit's own id is protected.
  Prune(folder, stem, id, replaced ? replaced->generation : 0, pruneAge_);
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
  // Bytes of the unnumbered layout have to go too, since Load takes them for a saved game even
  // without metadata. Files set aside are removed as well.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (Classify(e.path().filename().string(), stem).kind != FileKind::Other) any |= fs::remove(e.path(), ec);
  return any;
}

// Stores a version directly, with no sign-in or open handle, as a commit from another device
// would. It takes a new generation number, so a handle opened earlier finds the saved game changed
// when it commits.
bool LocalGamesService::PutSavedGame(const std::string& filename, const SavedGameVersion& version) {
  if (FileStem(filename).empty()) return false;
  Stored cur;
  bool exists = false;
  Load(filename, &cur, &exists);
  return Store(filename, version, cur.next, &cur);
}

std::optional<LocalGamesService::SavedGameVersion> LocalGamesService::GetSavedGame(const std::string& filename) const {
  if (FileStem(filename).empty()) return std::nullopt;
  Stored v;
  bool exists = false;
  if (!Load(filename, &v, &exists) || !exists) return std::nullopt;
  return v.version;
}

// The pair waits until the next successful open of that name settles it; staging again before then
// replaces it.
void LocalGamesService::StageConflict(const std::string& filename, SavedGameVersion original,
                                      SavedGameVersion unmerged) {
  conflicts_[filename] = {std::move(original), std::move(unmerged)};
}

// The generation is not filled in here; callers that hand out a handle set it themselves, because
// CommitUpdate compares it later.
SavedGameMetadata LocalGamesService::MetadataOf(const std::string& filename, const SavedGameVersion& v,
                                                bool open) const {
  SavedGameMetadata m{filename, v.description, v.totalTimePlayed, v.modified, open};
  return m;
}

// An entry exists only while its count is above zero: CommitUpdate erases it with the last handle,
// so its presence is enough.
bool LocalGamesService::IsOpen(const std::string& filename) const { return open_.count(filename) > 0; }

// Decides how a call fails, if at all: queued failures come first, one per call, then the standing
// Fail answer. Callers check for Never only when this returns nothing, so queued failures are
// answered even in that mode.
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

// An operation without a delay of its own follows latency_, including later changes to it.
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
  // Infinite and negative values are refused here because the number later becomes a delay for
  // PostAfter.
  auto seconds = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0; };

  // Checked whole before anything changes.
  Answer answers[int(Op::Count)];
  // The work is done on copies that start from the current settings, so an operation the section
  // does not name keeps its answer.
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
          // The upper limit matters because each count becomes that many queued entries below.
          // Sign-in operations are refused since their scripted answers live in queues of their
          // own.
          if (!e.value().is_number_integer() || e.value().get<int64_t>() < 0 || e.value().get<int64_t>() > 1000 ||
              *op == Op::SilentSignIn || *op == Op::InteractiveSignIn)
            return fail("\"failFirst\": \"" + e.key() + "\" must be a count of open, read or commit calls, 0 to 1000");
          failFirst.push_back({*op, int(e.value().get<int64_t>())});
        }
      }
    } else if (const auto op = opNamed(key)) {
      // A value that is not a string becomes empty text, matches no answer and ends in the error
      // below.
      const std::string a = v.is_string() ? v.get<std::string>() : std::string();
      const bool signIn = *op == Op::SilentSignIn || *op == Op::InteractiveSignIn;
      // For open, read and commit this refers to the interactive answer, which is harmless only
      // because each write to it is guarded by signIn.
      SignInStatus& standing = *op == Op::SilentSignIn ? silent : interactive;
      if (a == "success") {
        answers[int(*op)] = Answer::Normal;
        if (signIn) standing = SignInStatus::Success;
      } else if (a == "never") {
        answers[int(*op)] = Answer::Never;
      } else if (a == "error") {
        // A failing sign-in is a normal answer with an error status, while the other operations
        // have a Fail mode that TakeFailure turns into InternalError.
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
  // Nothing below can refuse the section any more, so the members change together.
  std::copy(std::begin(answers), std::end(answers), answers_);
  silentAnswer_ = silent;
  interactiveAnswer_ = interactive;
  if (delay) latency_ = *delay;
  for (auto& [op, s] : delays) opLatency_[int(op)] = s;
  // The failures join the end of the queue: with two already waiting, "open": 3 makes the next
  // five opens fail.
  for (auto& [op, n] : failFirst)
    for (int i = 0; i < n; ++i) failures_[int(op)].push_back(SavedGameRequestStatus::InternalError);
  return true;
}

// --- sign-in ---------------------------------------------------------------------

void LocalGamesService::SignIn(Op op, std::deque<SignInStatus>& queue, SignInStatus standing,
                               std::function<void(SignInStatus)> done) {
  // A queued status wins over both the standing answer and Never; only with an empty queue can the
  // call stay unanswered.
  SignInStatus status = standing;
  if (!queue.empty()) {
    status = queue.front();
    queue.pop_front();
  } else if (answers_[int(op)] == Answer::Never) {
    return;
  }
  Services::PostAfter(LatencyOf(op), life_.Guard([this, status, done = std::move(done)] {
    // Success is the only status that changes the sign-in state; a later failed attempt does not
    // sign the player out.
    if (status == SignInStatus::Success) authenticated_ = true;
    if (done) done(status);
  }));
}

void LocalGamesService::Authenticate(std::function<void(SignInStatus)> done) {
  // Counted when called, so attempts that are never answered are included.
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
  // Recorded before anything can fail, so refused and unanswered opens appear as well.
  opens_.push_back({filename, source});
  // Drawn at the call rather than in the answer, so failures go to calls in the order they were
  // made even when the answers are delayed.
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Open);
  if (!failure && answers_[int(Op::Open)] == Answer::Never) return;
  Services::PostAfter(LatencyOf(Op::Open), life_.Guard([this, filename, failure, done = std::move(done)] {
    auto answer = [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
      if (done) done(s, m);
    };
    // The checks run in a fixed order, so a call that is not signed in or has a bad name gets that
    // error even if a scripted failure was drawn for it.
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
      // Loaded first for the next free number, so the winner is stored above every generation
      // already there.
      Load(filename, &v, &exists);
      const bool stored = Store(filename, winner, v.next, &v);
      // Winner refers into this entry, so the entry may be erased only after Store is done with
      // it.
      conflicts_.erase(c);
      ++conflictsResolved_;
      if (!stored) return answer(SavedGameRequestStatus::InternalError, {});
    }
    // Loaded afresh after a conflict too, so the handle carries the generation the winner was just
    // stored under.
    if (!Load(filename, &v, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    // Opens are counted, because the same name can be opened several times and each commit closes
    // just one.
    ++open_[filename];
    SavedGameMetadata m = MetadataOf(filename, v.version, true);
    // CommitUpdate compares this number with the current one to see whether the saved game changed
    // after the open.
    m.generation = v.generation;
    answer(SavedGameRequestStatus::Success, m);
  }));
}

void LocalGamesService::ReadBinaryData(const SavedGameMetadata& game,
                                       std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done) {
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Read);
  if (!failure && answers_[int(Op::Read)] == Answer::Never) return;
  // The fields are copied because game is a reference that may no longer be valid when the delayed
  // answer runs.
  const std::string filename = game.filename;
  const bool handleOpen = game.isOpen;
  Services::PostAfter(LatencyOf(Op::Read), life_.Guard([this, filename, handleOpen, failure, done = std::move(done)] {
    auto answer = [&](SavedGameRequestStatus s, std::vector<uint8_t> d) {
      if (done) done(s, std::move(d));
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    // Both tests are needed: the caller's handle still says open after a commit closed it, and a
    // closed handle must not pass because another one is open.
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
  // Counts every attempt, including those that fail or get no answer.
  ++commitCount_;
  std::optional<SavedGameRequestStatus> failure = TakeFailure(Op::Commit);
  if (!failure && answers_[int(Op::Commit)] == Answer::Never) return;
  const std::string filename = game.filename;
  const bool handleOpen = game.isOpen;
  const uint64_t openedAt = game.generation;
  // The lambda is mutable so that the data can be moved into the new version instead of copied.
  Services::PostAfter(LatencyOf(Op::Commit), life_.Guard([this, filename, handleOpen, openedAt, update, failure,
                                                          data = std::move(data), done = std::move(done)]() mutable {
    // Every answer passes through here, which keeps uncommitted_ true to the last outcome for each
    // name: a failure adds it and a success removes it.
    auto answer = [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
      if (s == SavedGameRequestStatus::Success)
        uncommitted_.erase(filename);
      else
        uncommitted_.insert(filename);
      if (done) done(s, m);
    };
    if (!authenticated_) return answer(SavedGameRequestStatus::AuthenticationError, {});
    if (!handleOpen || !IsOpen(filename)) {
      Log::Warning("Games service: commit of saved game \"" + filename + "\" that is not open");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (data.size() > kMaxSavedGameBytes) {
      Log::Warning("Games service: commit of " + std::to_string(data.size()) + " bytes, more than a saved game holds");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    if (update.totalTimePlayed && !ValidPlayedTime(*update.totalTimePlayed)) {
      Log::Warning("Games service: commit with a played time that is not a number of seconds");
      return answer(SavedGameRequestStatus::BadInputError, {});
    }
    Stored cur;
    bool exists = false;
    if (!Load(filename, &cur, &exists)) return answer(SavedGameRequestStatus::InternalError, {});
    // The failure is answered only after the load, so it can carry the metadata of the version
    // that is still stored. The handle stays open and the commit can be tried again.
    if (failure) return answer(*failure, MetadataOf(filename, cur.version, true));
    // Starts from the stored version, so a played time or description missing from the update
    // keeps its value; the data is always replaced.
    SavedGameVersion v = cur.version;
    if (update.totalTimePlayed) v.totalTimePlayed = *update.totalTimePlayed;
    if (update.description) v.description = *update.description;
    v.data = std::move(data);
    v.modified = World::Get().clock().UtcNow();
    // Read before Store, which clears interrupt_; afterwards a scripted interruption would look
    // like an ordinary write error.
    const bool interrupted = interrupt_.has_value();
    // Opened at generation 3 with generation 4 now holding 500 seconds, a commit of 450 seconds is
    // dropped and one of 500 goes through. Without a newer generation, a shorter played time is
    // accepted.
    if (cur.generation > openedAt && cur.version.totalTimePlayed > v.totalTimePlayed) {
      // Another device committed after this open and played longer: its
      // version stays, as the service's conflict rule keeps the longest.
      ++conflictsResolved_;
      Log::Info("Games service: \"" + filename + "\" changed since it was opened; the longer played version is kept");
      // The handle is used up here as by a real commit, and the answer is Success with the
      // metadata of the version kept, so the caller can tell from its played time and generation.
      if (--open_[filename] <= 0) open_.erase(filename);
      SavedGameMetadata m = MetadataOf(filename, cur.version, false);
      m.generation = cur.generation;
      return answer(SavedGameRequestStatus::Success, m);
    }
    if (!Store(filename, v, cur.next, &cur)) {
      // Returning without an answer also leaves uncommitted_ and the open count as they were.
      if (interrupted) return;  // the process "died" mid-commit: no answer
      return answer(SavedGameRequestStatus::InternalError, MetadataOf(filename, v, true));
    }
    if (--open_[filename] <= 0) open_.erase(filename);
    SavedGameMetadata m = MetadataOf(filename, v, false);
    // Store used cur.next as the generation, so the returned metadata names the version just
    // written.
    m.generation = cur.next;
    answer(SavedGameRequestStatus::Success, m);
  }));
}

void LocalGamesService::Delete(const SavedGameMetadata& game) {
  // Deletion happens at once and reports nothing, so a refused call shows only in the log.
  if (!authenticated_) {
    Log::Warning("Games service: delete while not signed in ignored");
    return;
  }
  if (FileStem(game.filename).empty()) {
    Log::Warning("Games service: delete of a saved game without a valid name ignored");
    return;
  }
  deleted_.push_back(game.filename);
  // Drops all open handles of the name whatever their count, so later reads and commits through
  // them answer BadInputError.
  open_.erase(game.filename);
  conflicts_.erase(game.filename);
  Remove(game.filename);
}

void LocalGamesService::ShowSelectSavedGameUI(const SavedGamePickerRequest& request,
                                              std::function<void(SelectUIStatus, const SavedGameMetadata&)> done) {
  pickerRequests_.push_back(request);
  Services::PostAfter(latency_, life_.Guard([this, done = std::move(done)] {
    // No game is ever picked: a signed-in player is taken to close the list, and the metadata is
    // empty either way. The request itself is recorded at the call.
    if (done) done(authenticated_ ? SelectUIStatus::UserClosedUI : SelectUIStatus::AuthenticationError, {});
  }));
}

void LocalGamesService::IncrementAchievement(const std::string& achievementId, int steps,
                                             std::function<void(bool)> done) {
  Services::PostAfter(latency_, life_.Guard([this, achievementId, steps, done = std::move(done)] {
    // Sign-in is judged when the answer runs, so signing in during the latency is early enough.
    // Zero or negative steps are refused, and progress therefore only grows.
    const bool ok = authenticated_ && !achievementId.empty() && steps > 0;
    if (ok) achievements_[achievementId] += steps;
    if (done) done(ok);
  }));
}

}  // namespace eng
