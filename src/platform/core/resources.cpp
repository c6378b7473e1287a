/*
 * Finds the assets folder and turns resource paths into cached, typed objects. A load checks the
 * path, looks in the cache, then tries the loaders registered for that exact type until one gives
 * a resource, which is stored under its type and path. The loaders build their file names through
 * Assets::Path, so the root is settled the first time it is asked for. Root, loader table and
 * cache are function-local statics, which lets loaders register during start-up, before main.
 */
#include "platform/core/resources.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "platform/core/scene_loader.h"
#include "platform/log/log.h"

namespace eng {
namespace detail {
extern const char* const kSourceAssets;  // written by the build's configuration
}
namespace {
std::string& RootRef() {
  static std::string root;
  return root;
}

// The assets folder, in this order: $OFFROAD_ASSETS; beside the executable
// (`<bin>/assets`, an install's `<bin>/../share/offroad/assets`, or an
// `assets/` in a folder above it, as in a build inside the source tree); an
// `assets/` in the working folder or above it; last, the source tree's
// assets the build was configured from, so a build folder anywhere (or a
// copied binary on the build machine) still runs. So the game runs from any
// working folder.
std::string FindDefaultRoot() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder counts as the assets only when it holds `scenes`. The error_code form makes an
  // unreadable candidate a plain "no" instead of an exception.
  auto isAssets = [&](const fs::path& p) { return fs::is_directory(p / "scenes", ec); };
  if (const char* env = std::getenv("OFFROAD_ASSETS"); env && *env) {
    if (isAssets(env)) return env;
    Log::Warning(std::string("OFFROAD_ASSETS: '") + env + "' has no scenes folder; looking elsewhere");
  }
  auto walkUp = [&](fs::path p) -> std::string {
    for (; !p.empty(); p = p.parent_path()) {
      if (isAssets(p / "assets")) return (p / "assets").string();
      // The parent of "/" is "/" itself, so without this stop the loop would never end.
      if (p == p.parent_path()) break;
    }
    return {};
  };
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Where /proc/self/exe does not exist, the link read sets `ec` and the search goes on from the
  // working folder.
  if (!ec && exe.has_parent_path()) {
    const fs::path bin = exe.parent_path();
    if (isAssets(bin / ".." / "share" / "offroad" / "assets"))
      return fs::weakly_canonical(bin / ".." / "share" / "offroad" / "assets", ec).string();
    if (std::string found = walkUp(bin); !found.empty()) return found;
  }
  if (std::string found = walkUp(fs::current_path(ec)); !found.empty()) return found;
  if (isAssets(detail::kSourceAssets)) return detail::kSourceAssets;
  return "assets";
}

// A multimap, so one type can have several loaders; those of equal type keep their order of
// registration, which is the order LoadTyped tries them in.
std::multimap<std::type_index, Resources::Loader>& Loaders() {
  static std::multimap<std::type_index, Resources::Loader> l;
  return l;
}

struct CacheKey {
  std::type_index type;
  std::string path;
  // The type is part of the key, so one path loaded as two types makes two entries and the static
  // cast in Load<T> stays valid.
  bool operator<(const CacheKey& o) const { return type != o.type ? type < o.type : path < o.path; }
};
std::map<CacheKey, std::shared_ptr<Resource>>& Cache() {
  static std::map<CacheKey, std::shared_ptr<Resource>> c;
  return c;
}

bool SafeResourcePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // `<=` lets a trailing slash be seen: for "a/" the second round starts at 2, the length, finds
  // an empty part and refuses the path.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    std::string_view part = p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

// Templates and raw files are the core's own kinds.
struct BuiltInLoaders {
  BuiltInLoaders() {
    Resources::RegisterLoader(typeid(Prefab), [](const std::string& path, std::string& error) -> std::shared_ptr<Resource> {
      std::string file = Assets::Path("resources/" + path + ".json");
      // An absent file gives null with no error, so nothing is logged; a file that fails to parse
      // reports through `error`.
      if (!std::filesystem::exists(file)) return nullptr;
      auto p = std::make_shared<Prefab>();
      p->file = file;
      p->doc = ParseTemplateFile(file, error);
      if (!p->doc) return nullptr;
      return p;
    });
    Resources::RegisterLoader(typeid(TextAsset), [](const std::string& path, std::string&) -> std::shared_ptr<Resource> {
      namespace fs = std::filesystem;
      fs::path base = Assets::Path("resources/" + path);
      std::error_code ec;
      fs::path dir = base.parent_path();
      if (!fs::is_directory(dir, ec)) return nullptr;
      for (auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        // The request carries no extension, so "Data/list" matches list.txt or list.csv, whichever
        // the directory yields first.
        if (e.path().stem() == base.filename()) {
          auto t = std::make_shared<TextAsset>();
          if (ReadFileBytes(e.path().string(), t->bytes)) return t;
        }
      }
      return nullptr;
    });
  }
} g_builtIn;
}  // namespace

ReadResult ReadFileBounded(const std::string& file, std::string& out, size_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadResult::CannotOpen;
  // The size on disk, when the file has one, refuses a large file unread.
  std::error_code ec;
  // A device or pipe has no size to ask for and counts as 0 here; the limit inside the loop is
  // what stops it.
  const auto size = std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
  if (!ec && size > maxBytes) return ReadResult::TooLarge;
  std::string bytes;
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    // The last read is usually short and marks the stream failed, yet its bytes count: 70000 bytes
    // arrive as 65536 and then 4464.
    bytes.append(chunk, size_t(in.gcount()));
    if (bytes.size() > maxBytes) return ReadResult::TooLarge;
  }
  if (in.bad()) return ReadResult::CannotOpen;
  // `out` is assigned only here, so a failed read leaves the caller's string as it was.
  out = std::move(bytes);
  return ReadResult::Ok;
}

bool ReadFloatsLE(const std::string& file, size_t count, std::vector<float>& out, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) return error = "cannot read " + file, false;
  // The bound on `count` is tested first so that `count * 4` cannot wrap around and match a small
  // file by chance.
  if (count > kMaxFileBytes / 4 || size != count * 4)
    return error = file + " holds " + std::to_string(size) + " bytes, " + std::to_string(count) + " samples need " +
                   std::to_string(count * 4), false;
  std::vector<float> v(count);
  in.read(reinterpret_cast<char*>(v.data()), std::streamsize(count * 4));
  if (size_t(in.gcount()) != count * 4) return error = "cannot read " + file, false;
  if constexpr (std::endian::native == std::endian::big)
    for (float& f : v) {
      const uint32_t u = std::bit_cast<uint32_t>(f);
      // Reverses the four bytes: 1.0 stored as 00 00 80 3f is read as 0x0000803f and becomes
      // 0x3f800000.
      f = std::bit_cast<float>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
    }
  out = std::move(v);
  return true;
}

bool ReadFileBytes(const std::string& file, std::string& out) {
  return ReadFileBounded(file, out, kMaxFileBytes) == ReadResult::Ok;
}

std::string ReadFailure(ReadResult result, const std::string& file, size_t maxBytes) {
  if (result == ReadResult::TooLarge) return file + " is larger than " + std::to_string(maxBytes) + " bytes";
  return "cannot read " + file;
}

const std::string& Assets::Root() {
  // An empty root means "not found yet", so SetRoot("") makes the next call search again.
  if (RootRef().empty()) RootRef() = FindDefaultRoot();
  return RootRef();
}
void Assets::SetRoot(std::string root) { RootRef() = std::move(root); }
std::string Assets::Path(std::string_view relative) { return Root() + "/" + std::string(relative); }

void Resources::RegisterLoader(std::type_index type, Loader loader) { Loaders().emplace(type, std::move(loader)); }

std::shared_ptr<Resource> Resources::LoadTyped(std::type_index type, std::string_view path) {
  if (!SafeResourcePath(path)) {
    Log::Warning("Resources.Load: refused path '" + std::string(path) + "'");
    return nullptr;
  }
  CacheKey key{type, std::string(path)};
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto range = Loaders().equal_range(type);
  for (auto it = range.first; it != range.second; ++it) {
    std::string error;
    auto r = it->second(key.path, error);
    // An error does not end the search: it is logged and the next loader still gets its turn.
    if (!error.empty()) Log::Error(error);
    if (r) {
      r->path = key.path;
      // Only successes are cached, so a path that failed is tried afresh on the next load.
      cache[key] = r;
      return r;
    }
  }
  return nullptr;
}

void Resources::UnloadUnusedAssets() {
  auto& c = Cache();
  for (auto it = c.begin(); it != c.end();) {
    // A count of 1 means the cache is the sole holder.
    if (it->second.use_count() == 1)
      it = c.erase(it);
    else
      ++it;
  }
}

// Resources still held elsewhere live on, but the next load of their path builds a second,
// separate object.
void Resources::ClearCache() { Cache().clear(); }

}  // namespace eng
