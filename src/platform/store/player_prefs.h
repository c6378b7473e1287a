#pragma once
// The game's preference store, over the current backend (a MemoryPrefStore
// until the application sets a SqlitePrefStore; a fresh memory store again
// between tests). The frame calls EndFrame once per frame. Main thread only.
#include <memory>

#include "platform/core/signal.h"
#include "platform/store/pref_store.h"

namespace eng {

class PlayerPrefs {
 public:
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // False when the commit failed (logged by the store; the changes stay
  // pending).
  static bool Save();
  static bool EndFrame();

  // Null puts a fresh MemoryPrefStore in place. The old backend is destroyed
  // (a SqlitePrefStore commits on destruction).
  static void SetBackend(std::unique_ptr<IPrefStore> backend);
  // Raised right after DeleteAll, so keepers of a running total can write it
  // back in the same frame (its commit then holds the wipe and the total).
  static Signal<>& OnDeleteAll();
  static IPrefStore& Backend();
};

}  // namespace eng
