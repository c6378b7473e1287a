#pragma once
// Named layers 0..31 (assets/layers.json) and masks of them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

struct LayerMask {
  int32_t value = 0;
  LayerMask() = default;
  constexpr LayerMask(int32_t v) : value(v) {}  // NOLINT
  operator int32_t() const { return value; }   // NOLINT
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (uint32_t(value) >> layer) & 1u; }

  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  static int32_t GetMask(std::initializer_list<std::string_view> names);
};

// Names come from assets/layers.json, read on first use (and again when the
// assets folder changes) unless a table was loaded or set explicitly.
struct Layers {
  // Reads {"layers": ["Default", ...]} (index = layer); missing entries are unnamed.
  static bool Load(const std::string& path, std::string* error);
  static void SetName(int layer, std::string name);
  static void Reset();  // the built-in names only
};

}  // namespace eng
