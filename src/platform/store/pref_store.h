#pragma once
// The preference store: int32, float32 and UTF-8 string values by key.
//
// A key has one type. Reading it as another type returns the caller's
// default; setting it with another type replaces it; HasKey ignores type.
// Stores are main-thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

enum class PrefType { Int, Float, String };
const char* PrefTypeName(PrefType type);  // "int", "float", "string"

using PrefValue = std::variant<int32_t, float, std::string>;  // index matches PrefType

struct PrefEntry {
  std::string key;
  PrefValue value;
  PrefType type() const { return PrefType(value.index()); }
};

class IPrefStore {
 public:
  virtual ~IPrefStore() = default;

  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes everything so far through to lasting storage now; false when that
  // failed (the changes stay pending for the next commit).
  virtual bool Save() = 0;
  // Called once at the end of every frame: commits the frame's changes;
  // false when that failed.
  virtual bool EndFrame() = 0;
  // Every key with its value, sorted by key.
  virtual std::vector<PrefEntry> Entries() const = 0;
  // What lasting storage holds now (without changes not yet committed).
  virtual std::vector<PrefEntry> StoredEntries() const { return Entries(); }
  // Why the last commit failed; empty once a commit succeeded.
  virtual const std::string& commitError() const;
  // Commits that failed since the store was made.
  virtual int failedCommits() const { return 0; }
  // Keys whose stored row could not be read (wrong type, out of range): they
  // read as absent and stay on disk untouched until written again.
  virtual std::vector<std::string> UnreadableKeys() const { return {}; }
};

// Keeps everything in memory; what tests use.
class MemoryPrefStore : public IPrefStore {
 public:
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override { return true; }
  bool EndFrame() override { return true; }
  std::vector<PrefEntry> Entries() const override;

  // Sets key to an already typed value.
  void Set(std::string_view key, PrefValue value);

 private:
  std::map<std::string, PrefValue, std::less<>> values_;
};

// An SQLite file with one table, prefs(key, type, value). The changes of a
// frame are kept in memory and written in one transaction by EndFrame and
// Save, so a crash loses at most the frame in progress and never leaves a
// torn store. A commit that fails (a full disk) is rolled back, logged and
// reported; its changes stay pending and go with the next commit.
// The file runs in WAL mode with synchronous=NORMAL: a commit survives a
// crash of the process; Save also checkpoints, which survives power loss.
//
// When the file cannot be opened (no such folder and none can be made, not
// an SQLite file, a different table layout) the store logs why, keeps values
// in memory for this run and leaves the file as it was. Rows that fail their
// checks when read (unknown type, a value of the wrong kind, an int outside
// 32 bits) are logged and skipped, and stay on disk untouched until that key
// is written again.
class SqlitePrefStore : public IPrefStore {
 public:
  explicit SqlitePrefStore(const std::string& path);
  ~SqlitePrefStore() override;  // commits what is pending
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  // False when the file could not be used and values live in memory only.
  bool isOpen() const;
  // Why the file could not be used; empty when it is open.
  const std::string& error() const;
  const std::string& path() const;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;
  bool EndFrame() override;
  std::vector<PrefEntry> Entries() const override;
  std::vector<PrefEntry> StoredEntries() const override;
  const std::string& commitError() const override;
  int failedCommits() const override;
  std::vector<std::string> UnreadableKeys() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The dump form: one JSON object, each key mapped to
//   {"type": "int"|"float"|"string", "value": ...}
// Non-finite floats are written as the strings "NaN", "Infinity", "-Infinity".
std::string PrefsToJson(const IPrefStore& store, int indent = 2);
std::string PrefsToJson(const std::vector<PrefEntry>& entries, int indent = 2);

// Checks the whole text first; on any fault writes nothing, puts a message
// naming the key (when there is one) in *error and returns false. Keys not
// named in the text are kept.
bool PrefsMergeJson(IPrefStore& store, std::string_view text, std::string* error);

}  // namespace eng
