/*
 * Pins the binary codec of the main save record to a byte layout assembled by hand. The kMembers
 * table drives RootClass and RootValues, which write the root's metadata and then its values, and
 * further helpers add the dictionaries and car arrays it refers to. Encoding is compared byte for
 * byte; decoding is also given other valid orderings and a set of malformed streams. Results come
 * back through the static dataIsNull and error, so each decode must be checked before the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "persistence/persistence_log.h"
#include "persistence/serialization.h"
#include "save_fixtures.h"
#include "stream_builder.h"

namespace offroad {
namespace {

using test::Bytes;

// The record's members as published, with their wire types:
// i Int32, f Single, s String, c Car[], d Dictionary, a Int32[].
const std::vector<std::pair<std::string, char>> kMembers = {
    {"playerLevel", 'i'}, {"playerXp", 'i'}, {"characterAvatar", 'i'}, {"characterSkin", 'i'},
    {"characterName", 's'}, {"carPosX", 'f'}, {"carPosY", 'f'}, {"carPosZ", 'f'}, {"carRotX", 'f'},
    {"carRotY", 'f'}, {"carRotZ", 'f'}, {"fuelLevel", 'f'}, {"inGarage", 'i'}, {"gameTime", 'f'},
    {"coins", 'i'}, {"gems", 'i'}, {"cars", 'c'}, {"selectedcar", 'i'}, {"selectedlevel", 'i'},
    {"maxLevelReached", 'i'}, {"firstHint", 'i'}, {"secondHint", 'i'}, {"thirdHint", 'i'},
    {"serializedMissionsData", 's'}, {"missionToActivate", 'i'}, {"lastCheckPointOnMission", 'd'},
    {"timePlayed", 'i'}, {"harborStatus", 'i'}, {"waterDeliveryStatus", 'i'}, {"racingStatus", 'i'},
    {"farmerStatus", 'i'}, {"carServiceStatus", 'i'}, {"vinnieStatus", 'i'}, {"tutorialPassed", 'i'},
    {"garageTutorial", 'i'}, {"initialCoins", 'i'}, {"totalTreasuresCollected", 'i'}, {"treasureStatus", 'd'},
    {"ads", 'i'}, {"ufoDlc", 'i'}, {"missionCar", 'i'}, {"missionCarId", 'i'}, {"versionCode", 'i'},
    {"rimsUpgrades", 'a'}, {"steeringWheelUpgrades", 'a'}, {"interiorToys", 'a'}, {"fuelAdditive", 'i'},
    {"enginePowerAdditive", 'i'}, {"fuelAdditiveEndTime", 'i'}, {"engineAdditiveEndTime", 'i'},
    {"christmasPresentsDelivered", 'i'}};

// Root class record of GameSaveStruct with library 2.
void RootClass(Bytes& b) {
  // The metadata comes in three runs: all names, then one type byte per member, then extra type
  // details. The loops all walk kMembers, which keeps the runs aligned.
  std::vector<std::string> names;
  for (const auto& [n, t] : kMembers) names.push_back(n);
  b.u8(5).classInfo(1, "GameSaveStruct", names);
  for (const auto& [n, t] : kMembers) b.u8(t == 'i' || t == 'f' ? 0 : t == 's' ? 1 : t == 'c' ? 4 : t == 'd' ? 3 : 7);
  // Strings need no details and are skipped. An Int32 and an Int32 array both give 8, since the
  // type byte before has already told them apart. A game class needs its library id as well as its
  // name, a system class just the name.
  for (const auto& [n, t] : kMembers) {
    if (t == 'i' || t == 'a') b.u8(8);
    if (t == 'f') b.u8(11);
    if (t == 'c') b.str("Car[]").i32(2);
    if (t == 'd') b.str(test::kDict);
  }
  // The library id of the root class itself; a test that uses this helper has to declare library 2
  // first.
  b.i32(2);
}

// Root member values; strings and references in the order given.
void RootValues(Bytes& b, const std::vector<std::function<void(Bytes&)>>& refs) {
  // Numbers are written as four zero bytes, which is right for Int32 and Single alike. The other
  // eight members take their writers from refs in order: name, cars, missions text, two
  // dictionaries, three arrays. With fewer than eight, at() throws.
  std::size_t r = 0;
  for (const auto& [n, t] : kMembers) {
    if (t == 'i' || t == 'f')
      b.i32(0);
    else
      refs.at(r++)(b);
  }
}

// A dictionary without entries has no KeyValuePairs member at all, so there are two layouts. The
// caller appends Version, Comparer, HashSize and, for the longer layout, the reference to the
// pairs.
Bytes& DictClass(Bytes& b, int32_t id, bool withPairs) {
  std::vector<std::string> m = {"Version", "Comparer", "HashSize"};
  if (withPairs) m.push_back("KeyValuePairs");
  b.u8(4).classInfo(id, test::kDict, m).u8(0).u8(3).u8(0);
  if (withPairs) b.u8(3);
  b.u8(8).str(test::kCmp).u8(8);
  if (withPairs) b.str(test::kKvp + "[]");
  return b;
}

// A one-dimensional array record with n slots. It writes no elements; the caller must supply
// records that fill exactly n.
Bytes& CarsArray(Bytes& b, int32_t id, int32_t n) { return b.u8(7).i32(id).u8(0).i32(1).i32(n).u8(4).str("Car").i32(2); }

TEST(Serialization, FreshRecordMatchesThePublishedLayout) {
  GameSaveStruct s;
  s.cars = CarArray(2, Car{});
  s.rimsUpgrades = std::vector<int32_t>(112);
  s.steeringWheelUpgrades = std::vector<int32_t>(7);
  s.interiorToys = std::vector<int32_t>(1);

  auto ref = [](int32_t id) { return [id](Bytes& x) { x.ref(id); }; };
  auto null = [](Bytes& x) { x.null(); };
  Bytes expected;
  expected.header().library(2);
  RootClass(expected);
  // Ids are given out as objects are first met: the root is 1 and the library 2, so its references
  // run from 3 to 8. Objects found later, the two cars and the comparer, go on with 9 to 11 and
  // are written after those already waiting.
  RootValues(expected, {null, ref(3), null, ref(4), ref(5), ref(6), ref(7), ref(8)});
  CarsArray(expected, 3, 2).ref(9).ref(10);
  DictClass(expected, 4, false).i32(0).ref(11).i32(0);  // no pairs, HashSize 0; comparer met here
  expected.classWithId(5, 4).i32(0).ref(11).i32(0);      // same layout: metadata reused, comparer shared
  expected.int32Array(6, std::vector<int32_t>(112));
  expected.int32Array(7, std::vector<int32_t>(7));
  expected.int32Array(8, {0});
  expected.carClass(9, 2);
  // Seven integers and one float, all zero. The second car repeats just the values and points to
  // car 9 for its metadata.
  for (int i = 0; i < 8; ++i) expected.i32(0);
  expected.classWithId(10, 9);
  for (int i = 0; i < 8; ++i) expected.i32(0);
  expected.u8(4).classInfo(11, test::kCmp, {});
  expected.end();
  EXPECT_EQ(Serialization::serialization(s), expected.get());
}

TEST(Serialization, DictionaryWithEntriesWritesInlinePairsAndAFullRecordForTheOther) {
  GameSaveStruct s;
  s.characterName = "Ann";
  s.serializedMissionsData = "QUJD";
  s.cars = CarArray{Car{1, 2, 3, 4, 5, 6, 7, 1.5f}};
  s.lastCheckPointOnMission.Set(3, 1);
  s.lastCheckPointOnMission.Set(7, 2);
  s.rimsUpgrades = std::vector<int32_t>{5};
  s.steeringWheelUpgrades = std::vector<int32_t>{};

  Bytes c;
  c.header().library(2);
  RootClass(c);
  auto ref = [](int32_t id) { return [id](Bytes& x) { x.ref(id); }; };
  // Strings are written in place at first use and take an id there, so the name is 3 and the
  // missions text 5, with cars as 4 in between. The null member uses no id.
  RootValues(c, {[](Bytes& x) { x.string(3, "Ann"); }, ref(4), [](Bytes& x) { x.string(5, "QUJD"); }, ref(6),
                 ref(7), ref(8), ref(9), [](Bytes& x) { x.null(); }});
  CarsArray(c, 4, 1).ref(10);
  // Version 2 for the two Set calls, comparer 11, table size 3, and the pairs in array 12.
  DictClass(c, 6, true).i32(2).ref(11).i32(3).ref(12);
  DictClass(c, 7, false).i32(0).ref(11).i32(0);  // other layout: full record again
  c.int32Array(8, {5});
  // An empty array is an object of length zero with its own id, unlike the null array member after
  // it.
  c.int32Array(9, {});
  c.carClass(10, 2).carValues(1, 1.5f);
  c.u8(4).classInfo(11, test::kCmp, {});
  c.u8(7).i32(12).u8(0).i32(1).i32(2).u8(3).str(test::kKvp);
  // Pairs are value types: they sit inside the array and carry negative ids, as no reference
  // points to them. The second pair reuses the metadata of -13.
  c.u8(4).classInfo(-13, test::kKvp, {"key", "value"}).u8(0).u8(0).u8(8).u8(8).i32(3).i32(1);
  c.classWithId(-14, -13).i32(7).i32(2);
  c.end();
  EXPECT_EQ(Serialization::serialization(s), c.get());
}

TEST(Serialization, RoundTripsFreshAndFullRecords) {
  for (const GameSaveStruct& s : {GameSaveStruct{}, test::FullRecord()}) {
    auto bytes = Serialization::serialization(s);
    auto back = Serialization::deserialization(bytes);
    ASSERT_FALSE(Serialization::dataIsNull) << Serialization::error;
    EXPECT_EQ(back, s);
    // Stricter than comparing records, because differences that equality does not see, such as the
    // sign of zero, would change the bytes.
    EXPECT_EQ(Serialization::serialization(back), bytes);
  }
  auto full = Serialization::deserialization(Serialization::serialization(test::FullRecord()));
  EXPECT_EQ(full.rimsUpgrades->size(), 112u);
  EXPECT_EQ(full.steeringWheelUpgrades->size(), 7u);
  EXPECT_TRUE(std::signbit(full.carRotZ));  // -0.0 keeps its sign
}

TEST(Serialization, ZeroBytesGiveTheDefaultRecord) {
  auto s = Serialization::deserialization({});
  EXPECT_TRUE(Serialization::dataIsNull);
  EXPECT_FALSE(Serialization::error.empty());
  EXPECT_EQ(s, GameSaveStruct{});
  EXPECT_TRUE(s.lastCheckPointOnMission.empty());
  // A failed decode leaves cars null, not an empty array.
  EXPECT_FALSE(s.cars);
}

// Objects out of order, forward references, a string by reference, full
// class records where metadata could be reused, inline records, null runs,
// members unknown to this build and members it misses.
TEST(Serialization, ReadsAnyValidOrderAndRecordForm) {
  // Library 5 and car 20 come before anything uses them, and the root is only the third object.
  // The decoder therefore has to collect objects by id and resolve references once it has read
  // them.
  Bytes b;
  b.header().library(5);
  b.carClass(20, 5).carValues(10, 2.5f);
  b.u8(7).i32(30).u8(0).i32(1).i32(7).u8(4).str("Car").i32(5);
  // Filling the seven slots: car 20 in 0, nulls in 1 and 2, car 21 in 3, null in 4, car 22 in 5,
  // and the run of one in 6. A run that advanced by one slot whatever its count would shift the
  // cars behind it.
  b.ref(20).u8(13).u8(2);         // two nulls in one record
  b.carClass(21, 5).carValues(20, 3.5f);  // inline, full again
  b.null().ref(22).u8(14).i32(1);  // forward reference, then a long-form run of one
  b.u8(5).classInfo(1, "GameSaveStruct",
                    {"futureFlag", "playerLevel", "characterName", "serializedMissionsData", "cars",
                     "treasureStatus", "carPosX"});
  b.u8(0).u8(0).u8(1).u8(1).u8(4).u8(3).u8(0);
  // Details for the typed members in order: Int64, Int32, the car array with its library, the
  // dictionary, Single. The two strings have none, and the last 5 is the library of the root.
  b.u8(9).u8(8).str("Car[]").i32(5).str(test::kDict).u8(11).i32(5);
  // An unknown member still has to be read at its full width of eight bytes, or each value after
  // it would be misaligned.
  b.i32(-1).i32(-2);  // futureFlag as Int64
  // The name is defined in place as object 40 and the missions text refers back to it, so both
  // members end up with the same text.
  b.i32(42).string(40, "Zo\xC3\xAB").ref(40).ref(30).ref(50).f32(12.25f);
  DictClass(b, 50, true).i32(2).ref(52).i32(3).ref(51);
  b.u8(7).i32(51).u8(0).i32(1).i32(2).u8(3).str(test::kKvp);
  b.u8(4).classInfo(-60, test::kKvp, {"key", "value"}).u8(0).u8(0).u8(8).u8(8).i32(4).i32(1);
  b.u8(4).classInfo(-61, test::kKvp, {"key", "value"}).u8(0).u8(0).u8(8).u8(8).i32(9).i32(0);
  b.u8(4).classInfo(52, test::kCmp, {});
  // Car 22 was referenced from the array long before this point, and it takes its layout from car
  // 20.
  b.classWithId(22, 20).carValues(30, 4.5f);
  b.end().u8(0xEE);  // trailing bytes after the end are not ours

  auto s = Serialization::deserialization(b.get());
  ASSERT_FALSE(Serialization::dataIsNull) << Serialization::error;
  EXPECT_EQ(s.playerLevel, 42);
  EXPECT_EQ(s.characterName, "Zo\xC3\xAB");
  EXPECT_EQ(s.serializedMissionsData, "Zo\xC3\xAB");
  EXPECT_EQ(s.carPosX, 12.25f);
  ASSERT_TRUE(s.cars);
  // Slots start out null, so this also checks that the null runs filled 1, 2, 4 and 6.
  CarArray want(7);
  want[0] = Car{10, 11, 12, 13, 14, 15, 16, 2.5f};
  want[3] = Car{20, 21, 22, 23, 24, 25, 26, 3.5f};
  want[5] = Car{30, 31, 32, 33, 34, 35, 36, 4.5f};
  EXPECT_EQ(*s.cars, want);
  EXPECT_EQ(std::vector<IntDictionary::Entry>(s.treasureStatus.begin(), s.treasureStatus.end()),
            (std::vector<IntDictionary::Entry>{{4, 1}, {9, 0}}));
  EXPECT_TRUE(s.lastCheckPointOnMission.empty());  // missing member: default
  EXPECT_FALSE(s.rimsUpgrades);

  // What was read encodes again and reads back the same.
  auto again = Serialization::deserialization(Serialization::serialization(s));
  EXPECT_FALSE(Serialization::dataIsNull);
  EXPECT_EQ(again, s);
}

TEST(Serialization, NonFiniteFloatsBecomeZeroAndAreLogged) {
  std::vector<std::string> log;
  // The sink captures a local by reference and must not outlive this test.
  SetPersistenceLogSink([&](std::string_view l) { log.emplace_back(l); });
  GameSaveStruct s = test::FullRecord();
  s.carPosY = std::numeric_limits<float>::quiet_NaN();
  s.fuelLevel = std::numeric_limits<float>::infinity();
  (*s.cars)[1]->engineMaxPowerModificator = -std::numeric_limits<float>::infinity();
  auto back = Serialization::deserialization(Serialization::serialization(s));
  // Reset before the first ASSERT, since a failing ASSERT returns at once and would leave the sink
  // holding a dead reference.
  SetPersistenceLogSink({});

  ASSERT_FALSE(Serialization::dataIsNull) << Serialization::error;
  // The expected record has to replace NaN by zero, because NaN does not equal itself and the
  // comparison could not succeed.
  GameSaveStruct want = s;
  want.carPosY = 0;
  want.fuelLevel = 0;
  (*want.cars)[1]->engineMaxPowerModificator = 0;
  EXPECT_EQ(back, want);
  // One line for each replaced value, in the order written: the root's members first, the car's
  // value last because cars follow the root.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("carPosY"), std::string::npos);
  EXPECT_NE(log[2].find("engineMaxPowerModificator"), std::string::npos);
}

TEST(Serialization, RejectsForeignOrMistypedContent) {
  struct Case {
    const char* name;
    // Writes just the records between the library and the end; the loop below supplies the frame
    // around them.
    std::function<void(Bytes&)> root;
  };
  const Case cases[] = {
      {"wrong root class", [](Bytes& b) { b.u8(5).classInfo(1, "Car", {}).i32(2); }},
      {"class outside the allow-list",
       [](Bytes& b) { b.u8(4).classInfo(1, "System.Diagnostics.Process", {}); }},
      {"game class written as a system class", [](Bytes& b) { b.u8(4).classInfo(1, "GameSaveStruct", {}); }},
      {"Int32 member given as Single",
       [](Bytes& b) { b.u8(5).classInfo(1, "GameSaveStruct", {"playerLevel"}).u8(0).u8(11).i32(2).f32(1); }},
      {"string member pointing at an array",
       [](Bytes& b) {
         // The declared type is String and a reference is a legal way to give one, so the mismatch
         // shows up only when object 3 is looked at.
         b.u8(5).classInfo(1, "GameSaveStruct", {"characterName"}).u8(1).i32(2).ref(3).int32Array(3, {1});
       }},
      {"cars holding a string",
       [](Bytes& b) {
         // Declaring the member as plain Object tells nothing about its content, so the check has
         // to be made on the elements themselves.
         b.u8(5).classInfo(1, "GameSaveStruct", {"cars"}).u8(2).i32(2).ref(3);
         b.u8(16).i32(3).i32(1).string(4, "x");
       }},
      {"repeated dictionary key",
       [](Bytes& b) {
         b.u8(5).classInfo(1, "GameSaveStruct", {"treasureStatus"}).u8(2).i32(2).ref(3);
         DictClass(b, 3, true).i32(2).null().i32(3).ref(4);
         b.u8(7).i32(4).u8(0).i32(1).i32(2).u8(3).str(test::kKvp);
         // Key 1 appears twice, with values 1 and 2. The JSON reader lets the later value win, but
         // here the whole stream is refused.
         b.u8(4).classInfo(-5, test::kKvp, {"key", "value"}).u8(0).u8(0).u8(8).u8(8).i32(1).i32(1);
         b.classWithId(-6, -5).i32(1).i32(2);
       }},
      {"null run longer than its array",
       [](Bytes& b) {
         b.u8(5).classInfo(1, "GameSaveStruct", {"cars"}).u8(2).i32(2).ref(3);
         // Three nulls for an array of two slots: the run has to be checked against the slots that
         // remain.
         b.u8(16).i32(3).i32(2).u8(13).u8(3);
       }},
      {"array longer than the stream could hold",
       [](Bytes& b) {
         b.u8(5).classInfo(1, "GameSaveStruct", {"cars"}).u8(2).i32(2).ref(3);
         // The run matches the claimed length exactly, so comparing the two finds nothing wrong.
         // The size itself has to be refused before memory is set aside for it.
         b.u8(16).i32(3).i32(0x7FFFFFFF).u8(14).i32(0x7FFFFFFF);
       }},
      {"metadata id never seen", [](Bytes& b) { b.classWithId(1, 77); }},
      {"reference to a missing object",
       [](Bytes& b) { b.u8(5).classInfo(1, "GameSaveStruct", {"cars"}).u8(2).i32(2).ref(99); }},
      {"repeated member name",
       [](Bytes& b) { b.u8(5).classInfo(1, "GameSaveStruct", {"ads", "ads"}).u8(0).u8(0).u8(8).u8(8).i32(2); }},
      {"bad string length", [](Bytes& b) { b.u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F); }},
      {"no root", [](Bytes& b) { b.string(3, "x"); }},
  };
  for (const auto& c : cases) {
    Bytes b;
    b.header().library(2);
    c.root(b);
    b.end();
    // Emptied for each case so that an earlier message cannot stand in for a missing one.
    Serialization::error.clear();
    auto s = Serialization::deserialization(b.get());
    EXPECT_TRUE(Serialization::dataIsNull) << c.name;
    EXPECT_FALSE(Serialization::error.empty()) << c.name;
    // Nothing read before the error may leak into the result, even where the root itself was well
    // formed.
    EXPECT_EQ(s, GameSaveStruct{}) << c.name;
  }
}

}  // namespace
}  // namespace offroad
