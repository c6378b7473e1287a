/*
 * Builds a byte stream in memory by chained calls: the writer methods append to one vector and
 * return the same object, and get() hands out the result. Records are composed from small writers
 * for bytes, little-endian ints, floats and length-prefixed strings. Nothing checks ids, order or
 * counts, so a test has to emit records in stream order and follow a class record with values that
 * match its members.
 */
#pragma once
// Hand assembly of binary-formatter streams for the tests, record by record,
// so expected bytes come from the published format rather than our writer.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace offroad::test {

inline const std::string kInt = "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// Built from kInt at start-up, so kInt has to stay defined above the strings that use it.
inline const std::string kDict = "System.Collections.Generic.Dictionary`2[[" + kInt + "],[" + kInt + "]]";
inline const std::string kCmp = "System.Collections.Generic.GenericEqualityComparer`1[[" + kInt + "]]";
inline const std::string kKvp = "System.Collections.Generic.KeyValuePair`2[[" + kInt + "],[" + kInt + "]]";
inline const std::string kList = "System.Collections.Generic.List`1[[" + kInt + "]]";
inline const std::string kLib = "OffroadGame, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Bytes& i32(int32_t v) {
    // Shifting the unsigned copy gives the bytes lowest first whatever the host's byte order; -1
    // becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& f32(float v) { return i32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }
  Bytes& str(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    // The length goes first, seven bits a byte with the low bits leading and the top bit set while
    // more follow: 200 gives C8 01. An empty string still writes one zero byte because the loop
    // tests at its end.
    do {
      uint8_t c = n & 0x7F;
      n >>= 7;
      if (n) c |= 0x80;
      b_.push_back(c);
    } while (n);
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  Bytes& library(int32_t id) { return u8(12).i32(id).str(kLib); }
  Bytes& ref(int32_t id) { return u8(9).i32(id); }
  Bytes& null() { return u8(10); }
  Bytes& end() { return u8(11); }
  Bytes& string(int32_t id, std::string_view s) { return u8(6).i32(id).str(s); }
  Bytes& classWithId(int32_t id, int32_t meta) { return u8(1).i32(id).i32(meta); }
  Bytes& int32Array(int32_t id, std::vector<int32_t> v) {
    u8(15).i32(id).i32(static_cast<int32_t>(v.size())).u8(8);
    for (int32_t x : v) i32(x);
    return *this;
  }
  // ClassInfo: id, name, count, names.
  Bytes& classInfo(int32_t id, std::string_view name, const std::vector<std::string>& members) {
    i32(id).str(name).i32(static_cast<int32_t>(members.size()));
    for (const auto& m : members) str(m);
    return *this;
  }
  // A Car with members and types; `lib` is its library id.
  Bytes& carClass(int32_t id, int32_t lib) {
    u8(5).classInfo(id, "Car",
                    {"bought", "engineUpgrade1", "engineUpgrade2", "engineUpgrade3", "wheelsUpgrade1",
                     "wheelsUpgrade2", "wheelsUpgrade3", "engineMaxPowerModificator"});
    // One zero per member, then the seven ints' 8s and the float's 11 in member order. A new
    // member means changing these counts and carValues together.
    for (int i = 0; i < 8; ++i) u8(0);
    for (int i = 0; i < 7; ++i) u8(8);
    return u8(11).i32(lib);
  }
  Bytes& carValues(int32_t base, float power) {
    for (int i = 0; i < 7; ++i) i32(base + i);
    return f32(power);
  }
  Bytes& raw(const std::vector<uint8_t>& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }

  const std::vector<uint8_t>& get() const { return b_; }
  std::size_t size() const { return b_.size(); }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace offroad::test
