#pragma once
// Typed resources by path under assets/resources/ ("Levels/BigMap",
// "Avatars/a-1"). A missing path gives null.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

class Resource {
 public:
  virtual ~Resource() = default;
  std::string path;  // as loaded, without extension
};

// An object template: the parsed tree of a template file, instantiated with
// Instantiate().
class Prefab final : public Resource {
 public:
  struct Doc;  // the parsed file, opaque here
  std::shared_ptr<const Doc> doc;
  std::string file;
};

// Raw bytes of any file.
class TextAsset final : public Resource {
 public:
  std::string bytes;
  std::string_view text() const { return bytes; }
};

// Reads a whole file; false when it cannot be opened or is longer than
// kMaxFileBytes (no asset comes near it).
bool ReadFileBytes(const std::string& file, std::string& out);
inline constexpr size_t kMaxFileBytes = size_t(64) << 20;
// Reads a whole file of at most `maxBytes`. A longer one is refused after
// reading at most maxBytes + 1 of it, so neither a huge file nor an endless
// one (a device such as /dev/zero) is taken into memory.
enum class ReadResult { Ok, CannotOpen, TooLarge };
ReadResult ReadFileBounded(const std::string& file, std::string& out, size_t maxBytes);
// "cannot read F" or "F is larger than N bytes", for the caller's message.
std::string ReadFailure(ReadResult result, const std::string& file, size_t maxBytes);

// Reads a file of exactly `count` little-endian 32-bit floats in one call;
// false with `error` naming the file when it cannot be read or its size is not
// count * 4 bytes (nothing is read then).
bool ReadFloatsLE(const std::string& file, size_t count, std::vector<float>& out, std::string& error);

struct Assets {
  // The assets/ folder. Found at start-up; settable for tests and the runner.
  static const std::string& Root();
  static void SetRoot(std::string root);
  static std::string Path(std::string_view relative);  // Root() + "/" + relative
};

struct Resources {
  using Loader = std::function<std::shared_ptr<Resource>(const std::string& resourcePath, std::string& error)>;
  // A loader for type T tried for each Load<T>; returns null when the path
  // is not of its kind.
  static void RegisterLoader(std::type_index type, Loader loader);

  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadTyped(typeid(T), path));
  }
  static std::shared_ptr<Resource> LoadTyped(std::type_index type, std::string_view path);
  // Forgets cached resources that nobody holds.
  static void UnloadUnusedAssets();
  static void ClearCache();
};

}  // namespace eng
