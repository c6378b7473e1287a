/*
 * Keeps one process-wide table of 32 layer names and translates between names, numbers and bit
 * masks. Lookups first call EnsureLoaded(), which fills the table from the assets folder when that
 * folder has changed, unless a table was set explicitly. Load() and SetName() mark the table as
 * explicit; Reset() returns to the built-in names and lets the file be read again. The table has
 * no lock.
 */
#include "platform/core/layers.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"

namespace eng {
namespace {
// The index is the layer number; an empty string marks an unnamed layer.
std::array<std::string, 32> g_names;

void BuiltIn() {
  g_names = {};
  g_names[0] = "Default";
  g_names[1] = "TransparentFX";
  g_names[2] = "Ignore Raycast";
  g_names[4] = "Water";
  g_names[5] = "UI";
}
struct Init {
  Init() { BuiltIn(); }
} g_init;

// The table is project data: read from the assets folder the first time a
// name is asked for, and again when the assets folder changes.
std::string g_loadedFor;
// While true, EnsureLoaded() leaves the table alone, whatever the assets folder is.
bool g_explicit = false;
void EnsureLoaded() {
  if (g_explicit) return;
  const std::string& root = Assets::Root();
  if (root == g_loadedFor) return;
  // Noted before the file is read, so a missing or bad file is tried once per folder and not on
  // each lookup.
  g_loadedFor = root;
  BuiltIn();
  const std::string file = Assets::Path("layers.json");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::string error;
  if (!Layers::Load(file, &error)) Log::Error(error);
  // Load() sets the flag on success; it is taken back here so that a later change of folder still
  // reloads the table.
  g_explicit = false;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  EnsureLoaded();
  // Unnamed slots are skipped, so an empty name gives -1 and not the first free layer.
  for (int i = 0; i < 32; ++i)
    if (!g_names[size_t(i)].empty() && g_names[size_t(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  EnsureLoaded();
  return layer >= 0 && layer < 32 ? g_names[size_t(layer)] : ""; }

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // Unknown names add no bit. With the built-in table, "Water" and "UI" give 16 | 32 = 48. The
    // shift is unsigned so that layer 31 fits.
    if (l >= 0) m |= 1u << l;
  }
  return int32_t(m);
}

bool Layers::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot open";
    return false;
  }
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_array() || j["layers"].size() > 32) {
    if (error) *error = path + ": expected {\"layers\": [up to 32 names]}";
    return false;
  }
  // Filled completely before it replaces g_names, so a bad entry leaves the current table
  // untouched. Null or missing entries stay unnamed.
  std::array<std::string, 32> names{};
  for (size_t i = 0; i < j["layers"].size(); ++i) {
    const auto& n = j["layers"][i];
    if (n.is_string())
      names[i] = n.get<std::string>();
    else if (!n.is_null()) {
      if (error) *error = path + ": layer " + std::to_string(i) + " is not a name";
      return false;
    }
  }
  g_names = names;
  g_explicit = true;
  return true;
}

void Layers::SetName(int layer, std::string name) {
  // Must run before the flag is set: afterwards the file's names would no longer be loaded beneath
  // this one.
  EnsureLoaded();
  g_explicit = true;
  if (layer >= 0 && layer < 32) g_names[size_t(layer)] = std::move(name);
}

void Layers::Reset() {
  BuiltIn();
  g_explicit = false;
  g_loadedFor.clear();
}
ENG_STATIC_RESET([] { Layers::Reset(); });

}  // namespace eng
