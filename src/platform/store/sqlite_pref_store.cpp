/*
 * Keeps preferences in an SQLite table behind an in-memory copy. Opening loads the whole table
 * into that copy; a setter or delete then changes the copy at once and notes the key as pending.
 * EndFrame, Save and the destructor write what is pending in one transaction, so many changes to a
 * key within a frame cost one row. If opening fails, the connection is closed and the store works
 * on in memory; a null database handle marks that state, and the writing methods check it.
 */
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <optional>

#include "platform/log/log.h"
#include "platform/store/pref_store.h"

namespace eng {

struct SqlitePrefStore::Impl {
  std::string path;
  std::string error;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  MemoryPrefStore cache;  // every read is served from here

  ~Impl() { Close(); }

  void Close() {
    // Statements go before the connection, since sqlite3_close refuses to close while one is still
    // alive. Finalizing null does nothing and each pointer is nulled, so the constructor may call
    // this after a failed open and the destructor again.
    for (sqlite3_stmt** s : {&upsert, &remove, &removeAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  // SQLite leaves the handle null after a failed open only when it could not allocate one, hence
  // the fixed text.
  std::string DbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool Exec(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
      // The message belongs to SQLite, so it is copied before sqlite3_free releases it.
      error = msg ? msg : sqlite3_errstr(rc);
      sqlite3_free(msg);
      return false;
    }
    return true;
  }

  bool Prepare(const char* sql, sqlite3_stmt** out) {
    if (sqlite3_prepare_v2(db, sql, -1, out, nullptr) != SQLITE_OK) {
      error = DbError();
      return false;
    }
    return true;
  }

  bool Open() {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
      std::filesystem::create_directories(p.parent_path(), ec);
      if (ec) {
        error = "cannot create folder '" + p.parent_path().string() + "': " + ec.message();
        return false;
      }
    }
    // A failed open usually still hands back a connection. DbError reads the reason from it, and
    // Close has to release it.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      error = DbError();
      return false;
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    // Reading the schema first fails on a file that is not a database,
    // before anything is written to it.
    if (!Exec("SELECT count(*) FROM sqlite_master")) return false;
    // With a write-ahead log and NORMAL, a commit does not wait for a disk sync each time, which
    // suits commits made at frame ends. A power cut may lose the latest commits but does not
    // corrupt the database.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")) return false;
    if (!Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"))
      return false;
    if (!Load(cache, true)) return false;
    return Prepare("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                   &upsert) &&
           Prepare("DELETE FROM prefs WHERE key = ?1", &remove) && Prepare("DELETE FROM prefs", &removeAll);
  }

  // Fills the cache at opening and a scratch store for StoredEntries; only the first reports bad
  // rows. A bad row is skipped and is no failure. False means the query itself failed, and rows
  // read before that stay in `into`.
  bool Load(MemoryPrefStore& into, bool report) {
    sqlite3_stmt* q = nullptr;
    if (!Prepare("SELECT key, type, value FROM prefs", &q)) return false;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
      // Read by byte count, so a key with a zero byte inside stays whole. SQLite gives null for a
      // zero-length blob, which becomes the empty key.
      const void* keyBytes = sqlite3_column_blob(q, 0);
      std::string key = keyBytes ? std::string(static_cast<const char*>(keyBytes), size_t(sqlite3_column_bytes(q, 0)))
                                 : std::string();
      const unsigned char* typeText = sqlite3_column_text(q, 1);
      std::string type = typeText ? reinterpret_cast<const char*>(typeText) : "";
      // Asked before the value is read, because reading it as another type may convert it and
      // leave its reported type undefined.
      int kind = sqlite3_column_type(q, 2);
      std::string why;
      if (type == "int") {
        // Read as 64 bits so that the range can be checked before narrowing: 3000000000 is skipped
        // with a warning instead of wrapping to a negative number.
        sqlite3_int64 v = sqlite3_column_int64(q, 2);
        if (kind != SQLITE_INTEGER)
          why = "int value is not an integer";
        else if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
          why = "int value " + std::to_string(v) + " is outside 32 bits";
        else
          into.Set(key, int32_t(v));
      } else if (type == "float") {
        // SQLite keeps NaN as NULL.
        if (kind == SQLITE_NULL)
          into.Set(key, std::numeric_limits<float>::quiet_NaN());
        else if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER)
          into.Set(key, float(sqlite3_column_double(q, 2)));
        else
          why = "float value is not a number";
      } else if (type == "string") {
        if (kind == SQLITE_TEXT)
          into.Set(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)),
                                     size_t(sqlite3_column_bytes(q, 2))));
        else
          why = "string value is not text";
      } else {
        why = "unknown type '" + type + "'";
      }
      // The row itself stays in the table. Its key is remembered so that DeleteKey can still
      // remove it although the cache does not know it.
      if (report && !why.empty()) {
        Log::Warning("Preferences '" + path + "': key '" + key + "' skipped: " + why);
        unreadable.insert(key);
      }
    }
    if (rc != SQLITE_DONE) error = DbError();
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
  }

  // Changes since the last commit: a wipe first, then key -> value (or none
  // for a deleted key).
  bool wipe = false;
  // One entry per key, the last change winning: setting 1, then 2, then deleting leaves a single
  // entry without a value.
  std::map<std::string, std::optional<PrefValue>, std::less<>> changes;
  std::set<std::string, std::less<>> unreadable;  // skipped rows, until written
  std::string commitError;
  int failedCommits = 0;

  void Change(std::string_view key, std::optional<PrefValue> v) {
    if (auto it = unreadable.find(key); it != unreadable.end()) unreadable.erase(it);
    if (!db) return;
    auto it = changes.find(key);
    if (it == changes.end())
      changes.emplace(std::string(key), std::move(v));
    else
      it->second = std::move(v);
  }

  // A statement must be reset before it can be bound again. Clearing the bindings drops its
  // pointers into the caller's strings.
  bool Step(sqlite3_stmt* s) {
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
  }

  // SQLITE_STATIC makes SQLite use the bytes in place, so key and value must live until Step
  // returns; Commit passes references into `changes`. The cast needs PrefType to follow the order
  // of the variant's alternatives.
  bool WriteRow(const std::string& key, const PrefValue& v) {
    sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, PrefTypeName(PrefType(v.index())), -1, SQLITE_STATIC);
    if (auto* i = std::get_if<int32_t>(&v))
      sqlite3_bind_int64(upsert, 3, *i);
    else if (auto* f = std::get_if<float>(&v))
      sqlite3_bind_double(upsert, 3, double(*f));
    else {
      const std::string& str = std::get<std::string>(v);
      sqlite3_bind_text(upsert, 3, str.data(), int(str.size()), SQLITE_STATIC);
    }
    return Step(upsert);
  }

  bool DeleteRow(const std::string& key) {
    sqlite3_bind_text(remove, 1, key.data(), int(key.size()), SQLITE_STATIC);
    return Step(remove);
  }

  // Writes the pending changes in one transaction. On failure nothing of
  // them reaches the file and they stay pending.
  bool Commit() {
    if (!db || (!wipe && changes.empty())) return true;
    bool ok = Exec("BEGIN");
    // DeleteAll empties `changes`, so whatever is in there came after the wipe and must be written
    // after it.
    if (ok && wipe) ok = Step(removeAll);
    for (auto it = changes.begin(); ok && it != changes.end(); ++it)
      ok = it->second ? WriteRow(it->first, *it->second) : DeleteRow(it->first);
    if (ok) ok = Exec("COMMIT");
    if (!ok) {
      // Exec fills `error` but Step does not, so a failed row takes its text from the connection.
      // It is read before the rollback, which would replace it.
      const std::string why = error.empty() ? DbError() : error;
      error.clear();
      // Some errors make SQLite roll back by itself, and a failed BEGIN opens nothing; autocommit
      // is then on and there is nothing to undo.
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      // Logged once per run of failures, not every frame.
      if (commitError.empty())
        Log::Error("Preferences '" + path + "': the changes could not be written (" + why +
                   "); they are kept in memory and written again at the next commit");
      commitError = why;
      ++failedCommits;
      return false;
    }
    if (!commitError.empty()) Log::Info("Preferences '" + path + "': pending changes written");
    commitError.clear();
    // Forgotten only once COMMIT has succeeded; until then the next commit repeats them all.
    wipe = false;
    changes.clear();
    return true;
  }
};

// Load may have filled part of the cache before opening failed, so it is emptied: the run starts
// with no preferences instead of some of them.
SqlitePrefStore::SqlitePrefStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  if (!impl_->Open()) {
    if (impl_->error.empty()) impl_->error = impl_->DbError();
    Log::Error("Preferences: cannot use '" + path + "': " + impl_->error +
               "; this run keeps preferences in memory only and leaves the file as it is");
    impl_->Close();
    impl_->cache.DeleteAll();
  }
}

SqlitePrefStore::~SqlitePrefStore() { impl_->Commit(); }

const std::string& SqlitePrefStore::commitError() const { return impl_->commitError; }
int SqlitePrefStore::failedCommits() const { return impl_->failedCommits; }

// Pending changes show up here only after a commit, and unreadable rows are left out without a
// warning.
std::vector<PrefEntry> SqlitePrefStore::StoredEntries() const {
  if (!impl_->db) return {};
  // A fresh pass over the table, so the answer is the file's.
  MemoryPrefStore onDisk;
  impl_->Load(onDisk, false);
  return onDisk.Entries();
}

bool SqlitePrefStore::isOpen() const { return impl_->db != nullptr; }
const std::string& SqlitePrefStore::error() const {
  static const std::string none;
  return isOpen() ? none : impl_->error;
}
const std::string& SqlitePrefStore::path() const { return impl_->path; }

int32_t SqlitePrefStore::GetInt(std::string_view key, int32_t d) const { return impl_->cache.GetInt(key, d); }
float SqlitePrefStore::GetFloat(std::string_view key, float d) const { return impl_->cache.GetFloat(key, d); }
std::string SqlitePrefStore::GetString(std::string_view key, std::string_view d) const {
  return impl_->cache.GetString(key, d);
}
bool SqlitePrefStore::HasKey(std::string_view key) const { return impl_->cache.HasKey(key); }
std::vector<PrefEntry> SqlitePrefStore::Entries() const { return impl_->cache.Entries(); }

void SqlitePrefStore::SetInt(std::string_view key, int32_t value) {
  impl_->cache.SetInt(key, value);
  impl_->Change(key, value);
}
void SqlitePrefStore::SetFloat(std::string_view key, float value) {
  impl_->cache.SetFloat(key, value);
  impl_->Change(key, value);
}
void SqlitePrefStore::SetString(std::string_view key, std::string_view value) {
  impl_->cache.SetString(key, value);
  impl_->Change(key, std::string(value));
}

std::vector<std::string> SqlitePrefStore::UnreadableKeys() const {
  return {impl_->unreadable.begin(), impl_->unreadable.end()};
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
  if (!impl_->cache.HasKey(key)) {
    // A row that could not be read is still on disk: deleting removes it.
    if (impl_->unreadable.count(key)) impl_->Change(key, std::nullopt);
    return;
  }
  impl_->cache.DeleteKey(key);
  impl_->Change(key, std::nullopt);
}

// Drops earlier pending changes, as the wipe covers them. Setting a, calling this, then setting b
// leaves the wipe and b to write.
void SqlitePrefStore::DeleteAll() {
  impl_->cache.DeleteAll();
  impl_->unreadable.clear();
  if (!impl_->db) return;
  impl_->wipe = true;
  impl_->changes.clear();
}

bool SqlitePrefStore::EndFrame() { return impl_->Commit(); }

bool SqlitePrefStore::Save() {
  if (!impl_->Commit()) return false;
  // Moves the log's content into the main file as far as possible without waiting for other
  // connections. Its result does not matter to the caller, since the changes are already
  // committed.
  if (impl_->db) sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return true;
}

}  // namespace eng
