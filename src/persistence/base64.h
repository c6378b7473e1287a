#pragma once
// RFC 4648 Base64, standard alphabet with padding: the store keeps the
// missions sub-record as this text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace offroad {

class Base64 {
 public:
  static std::string Encode(std::span<const uint8_t> bytes);
  // Nothing on text that is not canonical padded Base64 (no white space, no
  // missing padding, no stray characters).
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace offroad
