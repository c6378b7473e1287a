/*
 * Tests the binary codec for the missions record against streams built by hand, record by record.
 * The helpers write the class records, callers append member values and the referenced objects,
 * and the result is compared with the encoder's output or fed to the decoder. The decoder reports
 * through the static dataIsNull and error, which hold the outcome of the latest call and so must
 * be read before the next one. The Base64 step that turns the bytes into storable text is tested
 * at the end.
 */
#include <gtest/gtest.h>

#include "persistence/base64.h"
#include "persistence/serialization.h"
#include "stream_builder.h"

namespace offroad {
namespace {

using test::Bytes;

// The order matters: ListClass gives the member types, and its callers the values, in this same
// sequence.
const std::vector<std::string> kListMembers = {"_items", "_size", "_version"};

// The list record: _items (Int32[]), _size, _version.
Bytes& ListClass(Bytes& b, int32_t id) {
  // Record type 4 is a system class, which carries no library id. The next three bytes class the
  // members as primitive array, primitive, primitive, and the three 8s then name Int32 for each.
  // The caller must append the three values.
  return b.u8(4).classInfo(id, test::kList, kListMembers).u8(7).u8(0).u8(0).u8(8).u8(8).u8(8);
}

// Writes the root's metadata and stops just before its values, so the caller must add one record
// for available and then one for activeMissions. The closing 2 is a library id, which the caller
// has to declare first.
Bytes& MissionsRoot(Bytes& b) {
  return b.u8(5)
      .classInfo(1, "MissionsData", {"available", "activeMissions"})
      .u8(7)
      .u8(3)
      .u8(1)
      .str(test::kList)
      .i32(2);
}

// available = [true, false], activeMissions = [1] with capacity 4.
std::vector<uint8_t> SmallMissionsStream() {
  // Ids in use: 1 root, 2 library, 3 bool array, 4 list, 5 the list's items. Both members are
  // references whose objects follow after the root.
  Bytes b;
  b.header().library(2);
  MissionsRoot(b).ref(3).ref(4);
  b.u8(15).i32(3).i32(2).u8(1).u8(1).u8(0);
  ListClass(b, 4).ref(5).i32(1).i32(1);
  // The whole backing array is written, so the three unused slots appear as zeros while _size says
  // 1.
  b.int32Array(5, {1, 0, 0, 0}).end();
  return b.get();
}

MissionsData Small() {
  MissionsData d;
  d.available = std::vector<bool>{true, false};
  d.activeMissions = std::make_shared<IntList>(IntList{1});
  return d;
}

TEST(MissionsSerialization, WritesThePublishedLayoutByteForByte) {
  auto bytes = MissionsSerialization::Serialization(Small());
  EXPECT_EQ(bytes, SmallMissionsStream());
  // The library name is the one part left out of the fixed count, so changing test::kLib alone
  // does not break this check.
  EXPECT_EQ(bytes.size(), 430u + test::kLib.size());
}

TEST(MissionsSerialization, RoundTripsIncludingSpareCapacityAndNulls) {
  MissionsData full;
  full.available = std::vector<bool>(40, true);
  (*full.available)[3] = false;
  full.activeMissions = std::make_shared<IntList>();
  // Capacity goes 4, 8, 16, with the last step on the ninth Add. The removal then leaves more
  // slots than entries.
  for (int i = 0; i < 9; ++i) full.activeMissions->Add(i * 3);  // capacity grows to 16
  full.activeMissions->Remove(6);
  ASSERT_GT(full.activeMissions->Capacity(), static_cast<int32_t>(full.activeMissions->size()));

  for (const MissionsData& d : {full, MissionsData{}, Small()}) {
    auto decoded = MissionsSerialization::Deserialization(MissionsSerialization::Serialization(d));
    EXPECT_FALSE(MissionsSerialization::dataIsNull) << MissionsSerialization::error;
    EXPECT_EQ(decoded, d);
  }
}

TEST(MissionsSerialization, ReadsObjectsInAnotherOrderWithForwardReferences) {
  // _items before its list, the list before the root, the bool array last;
  // the root is 7 and lists its members in another order.
  Bytes c;
  // Three items, but _size below is 2: the 99 lies beyond the count and must be dropped, while the
  // capacity still comes out as 3.
  c.header(7).library(9).int32Array(30, {4, 2, 99});
  ListClass(c, 20).ref(30).i32(2).i32(5);
  c.u8(5).classInfo(7, "MissionsData", {"activeMissions", "available"}).u8(3).u8(7).str(test::kList).u8(1).i32(9);
  c.ref(20).ref(40);
  // The stored bytes are 0, 2 and 1. A nonzero byte counts as true, hence false, true, true.
  c.u8(15).i32(40).i32(3).u8(1).u8(0).u8(2).u8(1).end();

  auto d = MissionsSerialization::Deserialization(c.get());
  ASSERT_FALSE(MissionsSerialization::dataIsNull) << MissionsSerialization::error;
  EXPECT_EQ(*d.available, (std::vector<bool>{false, true, true}));
  ASSERT_TRUE(d.activeMissions);
  EXPECT_EQ(d.activeMissions->values(), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(d.activeMissions->Capacity(), 3);
}

TEST(MissionsSerialization, NullMembersDecodeAsNull) {
  Bytes b;
  b.header().library(2);
  MissionsRoot(b).null().null().end();
  auto d = MissionsSerialization::Deserialization(b.get());
  // Null members are a valid record, so the flag must stay clear even though the result holds no
  // data.
  ASSERT_FALSE(MissionsSerialization::dataIsNull) << MissionsSerialization::error;
  EXPECT_FALSE(d.available);
  EXPECT_FALSE(d.activeMissions);
}

struct BadCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

TEST(MissionsSerialization, BadStreamsGiveTheDefaultRecordAndAMessage) {
  auto good = SmallMissionsStream();
  // Works on a copy, so each case differs from the good stream in one byte.
  auto withByte = [&](std::size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  std::vector<BadCase> cases;
  cases.push_back({"empty", {}});
  // The byte cut off is the end record. All objects are present, yet a stream that does not close
  // must still be refused.
  cases.push_back({"truncated", {good.begin(), good.end() - 1}});
  {
    Bytes b;
    b.header().library(2);
    b.u8(5).classInfo(1, "Evil", {}).i32(2).end();
    cases.push_back({"class not allowed", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    MissionsRoot(b).ref(3).ref(4).end();
    cases.push_back({"dangling reference", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    MissionsRoot(b).ref(3).null();
    b.u8(15).i32(3).i32(-1).u8(1).end();
    cases.push_back({"negative length", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    MissionsRoot(b).ref(3).null();
    // Claims 1000 elements but supplies one byte for them.
    b.u8(15).i32(3).i32(1000).u8(1).u8(1).end();
    cases.push_back({"length beyond the end", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    MissionsRoot(b).ref(3).ref(4);
    b.u8(15).i32(3).i32(0).u8(1);
    // Both records are well formed alone; _size 5 conflicts with the two-element array it refers
    // to.
    ListClass(b, 4).ref(5).i32(5).i32(1);
    b.int32Array(5, {1, 2}).end();
    cases.push_back({"list count beyond its array", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    // The reference resolves, but to a bool array where a list is needed, so the decoder has to
    // check the kind of the target as well.
    MissionsRoot(b).ref(3).ref(3);
    b.u8(15).i32(3).i32(0).u8(1).end();
    cases.push_back({"list member pointing at the bool array", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    MissionsRoot(b).ref(3).null();
    b.u8(15).i32(1).i32(0).u8(1).end();
    cases.push_back({"object id used twice", b.get()});
  }
  {
    Bytes b;
    b.header().library(2);
    b.u8(5).classInfo(1, "MissionsData", {"available"}).u8(7).u8(1).i32(3).null().end();
    cases.push_back({"library never declared", b.get()});
  }
  // The header takes 17 bytes and the library record 6 plus its name, so this offset is the root's
  // record type, normally 5.
  cases.push_back({"unknown record type", withByte(17 + 6 + test::kLib.size(), 0x42)});
  // Offset 9 follows the record type and two 4-byte ids, which makes it the low byte of the major
  // version, normally 1.
  cases.push_back({"wrong version", withByte(9, 2)});

  for (const auto& c : cases) {
    // Clearing first proves that the message comes from this case and was not left by the one
    // before.
    MissionsSerialization::error.clear();
    auto d = MissionsSerialization::Deserialization(c.bytes);
    EXPECT_TRUE(MissionsSerialization::dataIsNull) << c.name;
    EXPECT_FALSE(MissionsSerialization::error.empty()) << c.name;
    EXPECT_EQ(d, MissionsData{}) << c.name;
  }
}

TEST(MissionsSerialization, NestingBombIsRefusedWithoutDeepRecursion) {
  Bytes b;
  b.header().library(2);
  MissionsRoot(b).ref(3).null();
  // Each level is 9 bytes, an array whose single element is the next array. The 450,000 bytes in
  // total stay below 1 MiB, and the message check below makes sure that it is the depth that gets
  // refused.
  for (int i = 0; i < 50000; ++i) b.u8(16).i32(3 + i).i32(1);  // arrays inside arrays
  auto d = MissionsSerialization::Deserialization(b.get());
  EXPECT_TRUE(MissionsSerialization::dataIsNull);
  EXPECT_NE(MissionsSerialization::error.find("nested"), std::string::npos) << MissionsSerialization::error;
}

TEST(MissionsSerialization, StoredTextTravelsAsBase64) {
  auto bytes = MissionsSerialization::Serialization(Small());
  auto text = Base64::Encode(bytes);
  auto back = Base64::Decode(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(MissionsSerialization::Deserialization(*back), Small());

  // An absent key reads as "", which is no bytes, which is a failure.
  auto none = Base64::Decode("");
  // Empty text is valid Base64 for zero bytes, so the failure has to come from the missions
  // decoder.
  ASSERT_TRUE(none);
  MissionsSerialization::Deserialization(*none);
  EXPECT_TRUE(MissionsSerialization::dataIsNull);
}

TEST(Base64, Rfc4648VectorsAndRejectedText) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (auto [plain, coded] : vectors) {
    std::string p(plain);
    std::vector<uint8_t> bytes(p.begin(), p.end());
    EXPECT_EQ(Base64::Encode(bytes), coded);
    EXPECT_EQ(Base64::Decode(coded), bytes) << coded;
  }
  // 256 bytes are 85 groups of three and one left over, so this also covers a padded ending after
  // a long run.
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(Base64::Decode(Base64::Encode(all)), all);
  // Covers short groups, too much, early or leading padding, whitespace, and the "-" of the URL
  // variant. Decoding is strict and does not skip or repair.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9v", "Zg==Zg==", "Zm9-", "=Zg="})
    EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

}  // namespace
}  // namespace offroad
