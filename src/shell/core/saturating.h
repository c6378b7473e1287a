#pragma once
// Amounts that come from the store, the cloud or remote values can be large;
// they stop at the int32 limits instead of wrapping.
#include <cstdint>
#include <limits>

namespace offroad {

constexpr int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) { return ClampToInt32(int64_t(a) + int64_t(b)); }
constexpr int32_t SaturatingSub(int32_t a, int32_t b) { return ClampToInt32(int64_t(a) - int64_t(b)); }

}  // namespace offroad
