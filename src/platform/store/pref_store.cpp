/*
 * Implements the in-memory store as an ordered map from key to a typed variant, with the type
 * names used in dumps. Setters all pass through Set, while getters look the key up and fall back
 * to the caller's default when it is absent or holds another type.
 */
#include "platform/store/pref_store.h"

namespace eng {

const char* PrefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  // Reached only by a value outside the enum, such as a bad cast.
  return "?";
}

// The default for stores that cannot fail to commit; the static string keeps the returned
// reference valid.
const std::string& IPrefStore::commitError() const {
  static const std::string none;
  return none;
}

int32_t MemoryPrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if yields null on another type instead of throwing, so a key holding the float 2.5 read as
  // int gives defaultValue.
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float MemoryPrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string MemoryPrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void MemoryPrefStore::Set(std::string_view key, PrefValue value) {
  // The map compares string_view directly, so a std::string key is built only for a new entry.
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

void MemoryPrefStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void MemoryPrefStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void MemoryPrefStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool MemoryPrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void MemoryPrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPrefStore::DeleteAll() { values_.clear(); }

std::vector<PrefEntry> MemoryPrefStore::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  // Map order gives the sorted result that Entries promises.
  for (const auto& [k, v] : values_) out.push_back({k, v});
  return out;
}

}  // namespace eng
