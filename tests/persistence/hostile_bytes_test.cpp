// Truncated and corrupted cloud bytes: never a crash, hang or huge
// allocation; either the failure flag or a record that encodes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "persistence/persistence_log.h"
#include "persistence/serialization.h"
#include "save_fixtures.h"

namespace {
std::atomic<std::size_t> gLargestAllocation{0};
}

// Counts the largest single request so the test can bound what hostile bytes
// make the decoder allocate. The new/delete pair is malloc/free on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
  while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace offroad {
namespace {

constexpr std::size_t kAllocationCeiling = 8u << 20;

class HostileBytes : public ::testing::Test {
 protected:
  void SetUp() override { SetPersistenceLogSink([](std::string_view) {}); }
  void TearDown() override { SetPersistenceLogSink({}); }
};

MissionsData FullMissions() {
  MissionsData d;
  d.available = std::vector<bool>(30, true);
  d.activeMissions = std::make_shared<IntList>(IntList{3, 5, 8, 13, 21});
  return d;
}

TEST_F(HostileBytes, TruncationAtEveryOffsetSetsTheFlag) {
  auto save = Serialization::serialization(test::FullRecord());
  for (std::size_t n = 0; n < save.size(); ++n) {
    auto s = Serialization::deserialization(std::span(save.data(), n));
    ASSERT_TRUE(Serialization::dataIsNull) << "prefix " << n;
    ASSERT_EQ(s, GameSaveStruct{}) << "prefix " << n;
  }
  auto missions = MissionsSerialization::Serialization(FullMissions());
  for (std::size_t n = 0; n < missions.size(); ++n) {
    MissionsSerialization::Deserialization(std::span(missions.data(), n));
    ASSERT_TRUE(MissionsSerialization::dataIsNull) << "prefix " << n;
  }
}

TEST_F(HostileBytes, ChangedByteAtEveryOffsetFailsCleanlyOrReencodes) {
  auto save = Serialization::serialization(test::FullRecord());
  gLargestAllocation = 0;
  int decoded = 0;
  for (std::size_t at = 0; at < save.size(); ++at) {
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}, uint8_t(save[at] ^ 0x01)}) {
      if (v == save[at]) continue;
      auto bytes = save;
      bytes[at] = v;
      auto s = Serialization::deserialization(bytes);
      if (Serialization::dataIsNull) {
        ASSERT_FALSE(Serialization::error.empty());
        continue;
      }
      ++decoded;
      auto again = Serialization::deserialization(Serialization::serialization(s));
      ASSERT_FALSE(Serialization::dataIsNull) << "offset " << at << ": " << Serialization::error;
      ASSERT_EQ(again, s) << "offset " << at;
    }
  }
  EXPECT_GT(decoded, 0);  // values changed inside primitives still decode
  EXPECT_LT(gLargestAllocation.load(), kAllocationCeiling);

  auto missions = MissionsSerialization::Serialization(FullMissions());
  for (std::size_t at = 0; at < missions.size(); ++at) {
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t(missions[at] ^ 0x01)}) {
      auto bytes = missions;
      bytes[at] = v;
      auto d = MissionsSerialization::Deserialization(bytes);
      if (MissionsSerialization::dataIsNull) continue;
      auto again = MissionsSerialization::Deserialization(MissionsSerialization::Serialization(d));
      ASSERT_FALSE(MissionsSerialization::dataIsNull) << "offset " << at;
      ASSERT_EQ(again, d) << "offset " << at;
    }
  }
  EXPECT_LT(gLargestAllocation.load(), kAllocationCeiling);
}

// A cars array claiming a million entries, stood for by one null run and
// padded to the input limit with bytes past the end: the decoder must not
// build a million-element array.
TEST_F(HostileBytes, LongNullRunsDoNotBuildHugeArrays) {
  GameSaveStruct g;
  g.cars = CarArray(5);
  auto bytes = Serialization::serialization(g);
  // BinaryArray: id, single, rank 1, length 5, class "Car", library; then a
  // null run of 5 (ObjectNullMultiple256).
  const uint8_t pattern[] = {0x05, 0x00, 0x00, 0x00, 0x04, 0x03, 'C', 'a', 'r'};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
  ASSERT_NE(at, bytes.end());
  const size_t lengthAt = size_t(at - bytes.begin());
  const size_t runAt = lengthAt + sizeof pattern + 4;
  ASSERT_EQ(bytes[runAt], 0x0D);
  ASSERT_EQ(bytes[runAt + 1], 0x05);
  const uint32_t n = 1000000;
  for (int i = 0; i < 4; ++i) bytes[lengthAt + size_t(i)] = uint8_t(n >> (8 * i));
  bytes[runAt] = 0x0E;  // ObjectNullMultiple with an int32 count
  bytes[runAt + 1] = uint8_t(n);
  const uint8_t rest[] = {uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  bytes.insert(bytes.begin() + long(runAt + 2), std::begin(rest), std::end(rest));
  bytes.resize((1u << 20) - 16, 0);
  gLargestAllocation = 0;
  auto s = Serialization::deserialization(bytes);
  EXPECT_TRUE(Serialization::dataIsNull);
  EXPECT_LT(gLargestAllocation.load(), kAllocationCeiling);
  (void)s;
}

TEST_F(HostileBytes, OversizedInputIsRefusedUpFront) {
  std::vector<uint8_t> big(2u << 20, 0);
  Serialization::deserialization(big);
  EXPECT_TRUE(Serialization::dataIsNull);
  EXPECT_NE(Serialization::error.find("larger"), std::string::npos);
}

}  // namespace
}  // namespace offroad

namespace offroad {
namespace {
// The error text speaks of the last decode: a success after a failure clears it.
TEST(CodecError, ClearedByALaterSuccess) {
  Serialization::deserialization(std::vector<uint8_t>(8, 0xFF));
  ASSERT_TRUE(Serialization::dataIsNull);
  ASSERT_FALSE(Serialization::error.empty());
  Serialization::deserialization(Serialization::serialization(GameSaveStruct{}));
  EXPECT_FALSE(Serialization::dataIsNull);
  EXPECT_EQ(Serialization::error, "");

  MissionsSerialization::Deserialization(std::vector<uint8_t>(8, 0xFF));
  ASSERT_FALSE(MissionsSerialization::error.empty());
  MissionsSerialization::Deserialization(MissionsSerialization::Serialization(MissionsData{}));
  EXPECT_FALSE(MissionsSerialization::dataIsNull);
  EXPECT_EQ(MissionsSerialization::error, "");
}
}  // namespace
}  // namespace offroad
