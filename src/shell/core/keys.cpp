/*
 * Turns the typed keys into PlayerPrefs calls. A key object holds just its name and, except for
 * flags, a fallback, so no value is cached here and each read goes back to PlayerPrefs. Families
 * first build the full name from the index and then make the same calls.
 */
#include "shell/core/keys.h"

#include "platform/store/player_prefs.h"

namespace offroad {
using eng::PlayerPrefs;

// The fallback is only handed to the read; nothing here writes it to the store.
int32_t IntKey::Get() const { return PlayerPrefs::GetInt(name, fallback); }
void IntKey::Set(int32_t value) const { PlayerPrefs::SetInt(name, value); }
bool IntKey::Exists() const { return PlayerPrefs::HasKey(name); }
void IntKey::Delete() const { PlayerPrefs::DeleteKey(name); }

float FloatKey::Get() const { return PlayerPrefs::GetFloat(name, fallback); }
void FloatKey::Set(float value) const { PlayerPrefs::SetFloat(name, value); }
bool FloatKey::Exists() const { return PlayerPrefs::HasKey(name); }

std::string StringKey::Get() const { return PlayerPrefs::GetString(name, fallback); }
void StringKey::Set(std::string_view value) const { PlayerPrefs::SetString(name, value); }
bool StringKey::Exists() const { return PlayerPrefs::HasKey(name); }

bool FlagKey::IsSet() const { return PlayerPrefs::HasKey(name); }
void FlagKey::Set() const { PlayerPrefs::SetInt(name, 1); }
// A result of 0 can mean an absent key or a stored 0; IsSet tells the two apart.
int32_t FlagKey::Value() const { return PlayerPrefs::GetInt(name, 0); }

std::string IndexedKey(std::string_view prefix, int index, std::string_view suffix) {
  std::string s;
  // The longest int32 in decimal, -2147483648, takes 11 characters, so the three appends fit in
  // the reserved space.
  s.reserve(prefix.size() + 11 + suffix.size());
  s.append(prefix);
  // The index is not range-checked: -1 after "PurchasedCar" gives "PurchasedCar-1", a separate
  // key.
  s.append(std::to_string(index));
  s.append(suffix);
  return s;
}

int32_t IntKeyFamily::Get(int index) const { return PlayerPrefs::GetInt(Name(index), fallback); }
void IntKeyFamily::Set(int index, int32_t value) const { PlayerPrefs::SetInt(Name(index), value); }
bool IntKeyFamily::Exists(int index) const { return PlayerPrefs::HasKey(Name(index)); }
void IntKeyFamily::Delete(int index) const { PlayerPrefs::DeleteKey(Name(index)); }

float FloatKeyFamily::Get(int index) const { return PlayerPrefs::GetFloat(Name(index), fallback); }
void FloatKeyFamily::Set(int index, float value) const { PlayerPrefs::SetFloat(Name(index), value); }
bool FloatKeyFamily::Exists(int index) const { return PlayerPrefs::HasKey(Name(index)); }

}  // namespace offroad
