#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>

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
    for (sqlite3_stmt** s : {&upsert, &remove, &removeAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  std::string DbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool Exec(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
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
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      error = DbError();
      return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Reading the schema first fails on a file that is not a database,
    // before anything is written to it.
    if (!Exec("SELECT count(*) FROM sqlite_master")) return false;
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")) return false;
    if (!Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"))
      return false;
    if (!Load()) return false;
    return Prepare("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                   &upsert) &&
           Prepare("DELETE FROM prefs WHERE key = ?1", &remove) && Prepare("DELETE FROM prefs", &removeAll);
  }

  bool Load() {
    sqlite3_stmt* q = nullptr;
    if (!Prepare("SELECT key, type, value FROM prefs", &q)) return false;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
      const void* keyBytes = sqlite3_column_blob(q, 0);
      std::string key = keyBytes ? std::string(static_cast<const char*>(keyBytes), size_t(sqlite3_column_bytes(q, 0)))
                                 : std::string();
      const unsigned char* typeText = sqlite3_column_text(q, 1);
      std::string type = typeText ? reinterpret_cast<const char*>(typeText) : "";
      int kind = sqlite3_column_type(q, 2);
      std::string why;
      if (type == "int") {
        sqlite3_int64 v = sqlite3_column_int64(q, 2);
        if (kind != SQLITE_INTEGER)
          why = "int value is not an integer";
        else if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
          why = "int value " + std::to_string(v) + " is outside 32 bits";
        else
          cache.Set(key, int32_t(v));
      } else if (type == "float") {
        // SQLite keeps NaN as NULL.
        if (kind == SQLITE_NULL)
          cache.Set(key, std::numeric_limits<float>::quiet_NaN());
        else if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER)
          cache.Set(key, float(sqlite3_column_double(q, 2)));
        else
          why = "float value is not a number";
      } else if (type == "string") {
        if (kind == SQLITE_TEXT)
          cache.Set(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)),
                                     size_t(sqlite3_column_bytes(q, 2))));
        else
          why = "string value is not text";
      } else {
        why = "unknown type '" + type + "'";
      }
      if (!why.empty()) Log::Warning("Preferences '" + path + "': key '" + key + "' skipped: " + why);
    }
    if (rc != SQLITE_DONE) error = DbError();
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
  }

  void Fail(const char* what) { Log::Error("Preferences '" + path + "': " + what + " failed: " + DbError()); }

  bool InTransaction() const { return db && !sqlite3_get_autocommit(db); }

  void Begin() {
    if (db && !InTransaction() && !Exec("BEGIN")) Log::Error("Preferences '" + path + "': BEGIN failed: " + error);
  }

  void Commit() {
    if (!InTransaction()) return;
    // A busy file keeps the transaction open for the next attempt.
    if (!Exec("COMMIT")) Log::Error("Preferences '" + path + "': COMMIT failed: " + error);
  }

  void Run(sqlite3_stmt* s, const char* what) {
    if (sqlite3_step(s) != SQLITE_DONE) Fail(what);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }

  void Write(std::string_view key, const PrefValue& v) {
    if (!db) return;
    Begin();
    sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert, 2, PrefTypeName(PrefType(v.index())), -1, SQLITE_STATIC);
    if (auto* i = std::get_if<int32_t>(&v))
      sqlite3_bind_int64(upsert, 3, *i);
    else if (auto* f = std::get_if<float>(&v))
      sqlite3_bind_double(upsert, 3, double(*f));
    else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(upsert, 3, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    Run(upsert, "write");
  }
};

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
  impl_->Write(key, value);
}
void SqlitePrefStore::SetFloat(std::string_view key, float value) {
  impl_->cache.SetFloat(key, value);
  impl_->Write(key, value);
}
void SqlitePrefStore::SetString(std::string_view key, std::string_view value) {
  impl_->cache.SetString(key, value);
  impl_->Write(key, std::string(value));
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
  if (!impl_->cache.HasKey(key)) return;
  impl_->cache.DeleteKey(key);
  if (!impl_->db) return;
  impl_->Begin();
  sqlite3_bind_text(impl_->remove, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  impl_->Run(impl_->remove, "delete");
}

void SqlitePrefStore::DeleteAll() {
  impl_->cache.DeleteAll();
  if (!impl_->db) return;
  impl_->Begin();
  impl_->Run(impl_->removeAll, "delete all");
}

void SqlitePrefStore::EndFrame() { impl_->Commit(); }

void SqlitePrefStore::Save() {
  impl_->Commit();
  if (impl_->db && !impl_->InTransaction())
    sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace eng
