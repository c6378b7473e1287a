/*
 * Forwards the static preference calls to one process-wide backend, which is created in memory on
 * first use and can be swapped by SetBackend. Values live in the backend alone, so a swap carries
 * nothing over.
 */
#include "platform/store/player_prefs.h"

#include "platform/core/statics.h"

namespace eng {

namespace {
std::unique_ptr<IPrefStore>& Current() {
  static std::unique_ptr<IPrefStore> store = std::make_unique<MemoryPrefStore>();
  return store;
}
// Drops both the stored values and the OnDeleteAll listeners, so neither leaks into the next test.
ENG_STATIC_RESET([] {
  PlayerPrefs::SetBackend(nullptr);
  PlayerPrefs::OnDeleteAll().Clear();
});
}  // namespace

void PlayerPrefs::SetBackend(std::unique_ptr<IPrefStore> backend) {
  // Destroy the old one first, so a SqlitePrefStore reopened on the same
  // file sees everything the old one had pending.
  Current().reset();
  // Null becomes a memory store here, which lets Backend() dereference without a check. Between
  // the reset and this line there is no backend, so the old one's destructor must not call
  // PlayerPrefs.
  Current() = backend ? std::move(backend) : std::make_unique<MemoryPrefStore>();
}

IPrefStore& PlayerPrefs::Backend() { return *Current(); }

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t d) { return Backend().GetInt(key, d); }
float PlayerPrefs::GetFloat(std::string_view key, float d) { return Backend().GetFloat(key, d); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view d) { return Backend().GetString(key, d); }
void PlayerPrefs::SetInt(std::string_view key, int32_t v) { Backend().SetInt(key, v); }
void PlayerPrefs::SetFloat(std::string_view key, float v) { Backend().SetFloat(key, v); }
void PlayerPrefs::SetString(std::string_view key, std::string_view v) { Backend().SetString(key, v); }
bool PlayerPrefs::HasKey(std::string_view key) { return Backend().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Backend().DeleteKey(key); }
void PlayerPrefs::DeleteAll() {
  // The wipe comes before the signal; in the other order it would erase what the listeners write
  // back.
  Backend().DeleteAll();
  OnDeleteAll().Invoke();
}

Signal<>& PlayerPrefs::OnDeleteAll() {
  static Signal<> s;
  return s;
}
bool PlayerPrefs::Save() { return Backend().Save(); }
bool PlayerPrefs::EndFrame() { return Backend().EndFrame(); }

}  // namespace eng
