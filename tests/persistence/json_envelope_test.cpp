/*
 * Pins the JSON form of the cloud save from both directions. Written text is parsed again by a
 * separate JSON parser to check keys, order and number format, while reading is fed hand-written
 * members that Marked wraps in an envelope. Round trips then join the two halves. Reading answers
 * with a bool and an optional record, so a test of success or failure may need to look at both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "persistence/ios_cloud_save_serializer.h"
#include "persistence/persistence_log.h"
#include "save_fixtures.h"

namespace offroad {
namespace {

using Codec = IosCloudSaveSerializer;

// The comma goes in just when there are members. Without that check Marked("") would be broken
// JSON, and the cases built on it would be refused for the wrong reason.
std::string Marked(const std::string& members) {
  return R"({"formatMarker":"JVQ_IOS_CLOUD_SAVE_V1")" + (members.empty() ? "" : "," + members) + "}";
}

std::vector<IntDictionary::Entry> Entries(const IntDictionary& d) { return {d.begin(), d.end()}; }

TEST(JsonEnvelope, WritesCompactJsonWithTheMarkerFirstAndMembersInOrder) {
  std::string text = Codec::SerializeToJson(test::FullRecord());
  // rfind with position 0 can match at index 0 and nowhere else, so this is a prefix test.
  EXPECT_EQ(text.rfind(R"({"formatMarker":"JVQ_IOS_CLOUD_SAVE_V1","playerLevel":17,"playerXp":123456,)", 0), 0u);
  // The search starts at the last key because characterName in the full record holds a space of
  // its own.
  EXPECT_EQ(text.find(' ', text.find("christmas")), std::string::npos);
  auto j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  // The marker plus 51 members. The marker shifts each member by one, so cars, the 17th member,
  // sits at index 17.
  ASSERT_EQ(keys.size(), 52u);
  EXPECT_EQ(keys[17], "cars");
  EXPECT_EQ(keys[26], "lastCheckPointOnMission");
  EXPECT_EQ(keys[51], "christmasPresentsDelivered");
  // Key 4 was first set to 1 and then to 7; the overwrite keeps its place as the second entry.
  EXPECT_EQ(j["lastCheckPointOnMission"][1].dump(), R"({"key":4,"value":7})");
  EXPECT_EQ(j["cars"][0].dump(),
            R"({"bought":1,"engineUpgrade1":1,"engineUpgrade2":1,"engineUpgrade3":0,"wheelsUpgrade1":1,)"
            R"("wheelsUpgrade2":0,"wheelsUpgrade3":0,"engineMaxPowerModificator":1.15})");
  EXPECT_TRUE(j["cars"][2].is_null());
  // The float must print in its own shortest form. Widened to double first, it would come out as
  // 0.10000000149011612.
  EXPECT_EQ(j["carRotY"].dump(), "0.1");

  // A fresh record: empty pair arrays, null arrays and strings.
  auto fresh = nlohmann::ordered_json::parse(Codec::SerializeToJson(GameSaveStruct{}));
  EXPECT_EQ(fresh["treasureStatus"], nlohmann::ordered_json::array());
  EXPECT_TRUE(fresh["rimsUpgrades"].is_null());
  EXPECT_TRUE(fresh["characterName"].is_null());
}

TEST(JsonEnvelope, RoundTripKeepsEveryValueAndEntryOrder) {
  auto full = test::FullRecord();
  std::optional<GameSaveStruct> back;
  ASSERT_TRUE(Codec::TryDeserializeJson(Codec::SerializeToJson(full), back));
  ASSERT_TRUE(back);
  // Change counts and table sizes are no part of the envelope; compare entries.
  EXPECT_EQ(Entries(back->lastCheckPointOnMission), Entries(full.lastCheckPointOnMission));
  EXPECT_EQ(Entries(back->treasureStatus), Entries(full.treasureStatus));
  // With the entries already compared, the original dictionaries are put back so that one equality
  // check can cover the other 49 members.
  back->lastCheckPointOnMission = full.lastCheckPointOnMission;
  back->treasureStatus = full.treasureStatus;
  EXPECT_EQ(*back, full);
}

TEST(JsonEnvelope, AcceptsOnlyAMarkedObject) {
  std::optional<GameSaveStruct> out;
  EXPECT_TRUE(Codec::TryDeserializeJson("  \n\t" + Marked(R"("coins":5)"), out));
  EXPECT_EQ(out->coins, 5);

  const std::string marker(Codec::FormatMarker);
  std::vector<std::string> rejected = {"", "   \n", "[" + Marked("") + "]", "x" + Marked(""),
                                       Marked("") + "x", "{", R"({"coins":5})",
                                       R"({"formatMarker":null})", R"({"formatMarker":1})"};
  for (std::size_t i = 0; i < marker.size(); ++i) {
    std::string m = marker;
    // Swapping in X, or Y where the marker already has an X, makes sure each variant differs from
    // the marker in exactly one character.
    m[i] = m[i] == 'X' ? 'Y' : 'X';
    rejected.push_back(R"({"formatMarker":")" + m + R"("})");
  }
  rejected.push_back(R"({"formatMarker":")" + marker + R"( "})");
  for (const auto& text : rejected) {
    // The output starts out filled, so finding it empty afterwards proves that a refusal also
    // resets it.
    out = GameSaveStruct{};
    EXPECT_FALSE(Codec::TryDeserializeJson(text, out)) << text;
    EXPECT_FALSE(out) << text;
  }
}

TEST(JsonEnvelope, FillsGapsAsPublished) {
  std::optional<GameSaveStruct> out;
  ASSERT_TRUE(Codec::TryDeserializeJson(
      Marked(R"("lastCheckPointOnMission":[{"key":2,"value":1},null,{"key":5,"value":3},{"key":2,"value":9}],)"
             R"("rimsUpgrades":[1,0,1])"),
      out));
  EXPECT_TRUE(out->cars && out->cars->empty());  // missing cars: an empty array
  // The null element is skipped. Key 2 comes twice: the later value 9 wins, but the entry stays
  // where the first one put it, ahead of key 5.
  EXPECT_EQ(Entries(out->lastCheckPointOnMission), (std::vector<IntDictionary::Entry>{{2, 9}, {5, 3}}));
  EXPECT_TRUE(out->treasureStatus.empty());
  EXPECT_EQ(out->rimsUpgrades, (std::vector<int32_t>{1, 0, 1}));
  EXPECT_FALSE(out->steeringWheelUpgrades);
  EXPECT_FALSE(out->characterName);
}

TEST(JsonEnvelope, RejectsValuesThatDoNotFitTheirMember) {
  // The two large integers lie one step outside the int32 range on either side, so wrapping or
  // clamping would show up here. Null is refused for an integer.
  for (const char* members :
       {R"("coins":1.5)", R"("coins":"5")", R"("coins":2147483648)", R"("coins":-2147483649)", R"("coins":null)",
        R"("carPosX":"1")", R"("characterName":5)", R"("cars":{})", R"("cars":[1])", R"("rimsUpgrades":[1.5])",
        R"("treasureStatus":[{"key":true,"value":1}])", R"("treasureStatus":{})"}) {
    std::optional<GameSaveStruct> out;
    EXPECT_FALSE(Codec::TryDeserializeJson(Marked(members), out)) << members;
  }
}

TEST(JsonEnvelope, NonFiniteFloatsTravelAsNullAndReadAsZero) {
  SetPersistenceLogSink([](std::string_view) {});
  GameSaveStruct s;
  s.carPosX = std::numeric_limits<float>::quiet_NaN();
  s.fuelLevel = 3;
  std::optional<GameSaveStruct> out;
  ASSERT_TRUE(Codec::TryDeserializeJson(Codec::SerializeToJson(s), out));
  EXPECT_EQ(out->carPosX, 0.0f);
  EXPECT_EQ(out->fuelLevel, 3.0f);
  // 1e300 is a valid double but far above the largest float, about 3.4e38. It reads as zero and
  // does not fail the whole record.
  ASSERT_TRUE(Codec::TryDeserializeJson(Marked(R"("carPosY":1e300)"), out));
  EXPECT_EQ(out->carPosY, 0.0f);
  SetPersistenceLogSink({});
}

TEST(JsonEnvelope, FloatsAtTheEdgesOfTheirRangeRoundTrip) {
  // denorm_min is the smallest step a float has, so a writer with too few digits, or a reader that
  // flushes tiny values to zero, fails here.
  const float edges[] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                         std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min()};
  for (float f : edges) {
    GameSaveStruct s;
    s.fuelLevel = f;
    s.cars = CarArray{Car{0, 0, 0, 0, 0, 0, 0, f}};
    std::optional<GameSaveStruct> out;
    ASSERT_TRUE(Codec::TryDeserializeJson(Codec::SerializeToJson(s), out)) << f;
    EXPECT_EQ(out->fuelLevel, f);
    EXPECT_EQ((*out->cars)[0]->engineMaxPowerModificator, f);
  }
}

TEST(JsonEnvelope, BrokenUtf8InANameDoesNotStopTheSave) {
  GameSaveStruct s;
  s.characterName = "ab\xFF";
  std::optional<GameSaveStruct> out;
  ASSERT_TRUE(Codec::TryDeserializeJson(Codec::SerializeToJson(s), out));
  // The byte FF cannot occur in UTF-8, so it becomes the replacement character U+FFFD, three bytes
  // long. The name changes from three bytes to five, but the rest of the save still gets through.
  EXPECT_EQ(out->characterName, "ab\xEF\xBF\xBD");
}

}  // namespace
}  // namespace offroad
