// The save record built from the store and written back into it. Building
// reads every travelling key with its usual default; applying writes what the
// record carries and never deletes a key. Values are written as they come:
// every reader of these keys checks them where it uses them.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/synchronization_manager.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "ownership/ownership_rules.h"
#include "ownership/test_drive_controller.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

namespace {

// Array lengths in the record. They are fixed here, so these two arrays have the same size whether
// or not a scene's content is loaded.
constexpr int kRims = 112;
constexpr int kSteeringWheels = 7;

// Every stored "<prefix><id>" key, by id ascending. Taken from the store
// rather than from the scene's lists, so the record is the same whichever
// scene builds it.
std::vector<std::pair<int32_t, int32_t>> StoredFamily(const IntKeyFamily& family) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const PrefEntry& e : PlayerPrefs::Backend().Entries()) {
    std::string_view key = e.key;
    // The key must be longer than the prefix: a bare prefix carries no id.
    if (key.size() <= family.prefix.size() || key.substr(0, family.prefix.size()) != family.prefix) continue;
    std::string_view digits = key.substr(family.prefix.size());
    // Without this, "07" would parse as 7 and give id 7 a second entry beside "7". A lone "0"
    // passes as id 0.
    if (digits.size() > 1 && digits[0] == '0') continue;  // never written with leading zeros
    int32_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole suffix must be one number in the int32 range: "12abc" stops early and is dropped,
    // a number too large gives an error, and "-3" parses but fails the sign test.
    if (ec != std::errc() || end != digits.data() + digits.size() || id < 0) continue;
    // The value comes through the family's own accessor, not from the raw entry, so it is read the
    // same way as everywhere else.
    out.push_back({id, family.Get(id)});
  }
  // Orders by id, so the record does not depend on the order in which the store lists its entries.
  std::sort(out.begin(), out.end());
  return out;
}

// Reads ids 0 to n-1 whether stored or not; a missing key contributes whatever default the family
// returns. A zero or negative n gives an empty array.
std::vector<int32_t> StoredArray(const IntKeyFamily& family, int n) {
  std::vector<int32_t> out(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) out[size_t(i)] = family.Get(i);
  return out;
}

// An absent array leaves the store alone. A present one writes only as many ids as it has: five
// values set ids 0 to 4, and id 5 onwards keep their local values.
void ApplyArray(const IntKeyFamily& family, const std::optional<std::vector<int32_t>>& values) {
  if (!values) return;
  for (size_t i = 0; i < values->size(); ++i) family.Set(int(i), (*values)[i]);
}

// Merges rather than replaces: with 3 and 5 stored and a record holding only 3, id 3 takes the
// record's value and id 5 stays.
void ApplyFamily(const IntKeyFamily& family, const IntDictionary& entries) {
  for (const auto& [id, value] : entries) {
    if (id < 0) continue;  // no such key was ever written
    family.Set(id, value);
  }
}

}  // namespace

// Repairs a record built while the store held keys it could not read, so that a default standing
// in for a lost value is not taken for the player's own. With a cloud record, the affected single
// members of local are copied from it; without one, their keys are added to waiting. Returns true
// when nothing waits. The waiting list must be a real one: it is added to and never cleared here,
// so a list that already holds entries makes the result false.
bool SynchronizationManager::TakeUnreadableFromCloud(GameSaveStruct& local, const GameSaveStruct* cloud,
                                                     std::vector<std::string>* waiting) {
  // The record's single members by their key; a family member (per car,
  // per mission, rims, toys, treasures) that cannot be read waits.
  struct IntMember {
    // A view, not a copy: the tables below are static, so the key names must live as long as the
    // program.
    std::string_view key;
    int32_t GameSaveStruct::*member;
  };
  struct FloatMember {
    std::string_view key;
    float GameSaveStruct::*member;
  };
  // Pairs each integer key with the member that GetCurrentDataNow fills from it. A new integer
  // member needs a row here as well, or its unreadable key passes unnoticed and the default stays
  // in the record.
  static const IntMember kInts[] = {
      {keys::PlayerLevel.name, &GameSaveStruct::playerLevel},
      {keys::PlayerXP.name, &GameSaveStruct::playerXp},
      {keys::CharacterAvatar.name, &GameSaveStruct::characterAvatar},
      {keys::SelectedCharacterSkin.name, &GameSaveStruct::characterSkin},
      {keys::PlayerCoinsAmount.name, &GameSaveStruct::coins},
      {keys::PlayerGemsAmount.name, &GameSaveStruct::gems},
      {keys::InGarage.name, &GameSaveStruct::inGarage},
      {keys::UFO_DLC_Unlocked.name, &GameSaveStruct::ufoDlc},
      {keys::MissionCar.name, &GameSaveStruct::missionCar},
      {keys::MissionCarId.name, &GameSaveStruct::missionCarId},
      {keys::SelectedCar.name, &GameSaveStruct::selectedcar},
      {keys::levelID.name, &GameSaveStruct::selectedlevel},
      {keys::MaxLevelReached.name, &GameSaveStruct::maxLevelReached},
      {keys::FirstHintShown.name, &GameSaveStruct::firstHint},
      {keys::SecondHintShown.name, &GameSaveStruct::secondHint},
      {keys::ThirdHintShown.name, &GameSaveStruct::thirdHint},
      {keys::MissionToActivate.name, &GameSaveStruct::missionToActivate},
      {keys::HarborStatus.name, &GameSaveStruct::harborStatus},
      {keys::WaterDeliveryStatus.name, &GameSaveStruct::waterDeliveryStatus},
      {keys::RacingStatus.name, &GameSaveStruct::racingStatus},
      {keys::FarmerStatus.name, &GameSaveStruct::farmerStatus},
      {keys::CarServiceStatus.name, &GameSaveStruct::carServiceStatus},
      {keys::VinnieUnlocked.name, &GameSaveStruct::vinnieStatus},
      {keys::GarageTutorialWasShown.name, &GameSaveStruct::garageTutorial},
      {keys::TotalTreasures.name, &GameSaveStruct::totalTreasuresCollected},
      {keys::FuelAdditive.name, &GameSaveStruct::fuelAdditive},
      {keys::EngineAdditive.name, &GameSaveStruct::enginePowerAdditive},
      {keys::FuelAdditiveEndTime.name, &GameSaveStruct::fuelAdditiveEndTime},
      {keys::EngineAdditiveEndTime.name, &GameSaveStruct::engineAdditiveEndTime},
      {keys::ChristmasPresentsDelivered.name, &GameSaveStruct::christmasPresentsDelivered},
  };
  static const FloatMember kFloats[] = {
      {keys::SavedCarPositionX.name, &GameSaveStruct::carPosX}, {keys::SavedCarPositionY.name, &GameSaveStruct::carPosY},
      {keys::SavedCarPositionZ.name, &GameSaveStruct::carPosZ}, {keys::SavedCarRotationX.name, &GameSaveStruct::carRotX},
      {keys::SavedCarRotationY.name, &GameSaveStruct::carRotY}, {keys::SavedCarRotationZ.name, &GameSaveStruct::carRotZ},
      {keys::FuelLevel.name, &GameSaveStruct::fuelLevel},       {keys::GameTimeInRecord.name, &GameSaveStruct::gameTime},
  };
  // Keys made of a prefix and an id. They are matched by prefix because their ids are not known in
  // advance.
  static const std::string_view kFamilies[] = {
      keys::PurchasedCar.prefix,   keys::EngineUpgrade1.prefix, keys::EngineUpgrade2.prefix, keys::EngineUpgrade3.prefix,
      keys::WheelUpgrade1.prefix,  keys::WheelUpgrade2.prefix,  keys::WheelUpgrade3.prefix,  keys::CarEngineMaxPowerModificator.prefix,
      keys::LastCheckPointOnMission.prefix, keys::Treasure.prefix, keys::RimsStatus.prefix, keys::SteeringWheelStatus.prefix,
      keys::PurchasedToy.prefix,
  };
  // A key that matches none of the tables is passed over: it neither changes local nor waits.
  for (const std::string& key : PlayerPrefs::Backend().UnreadableKeys()) {
    bool found = false;
    for (const IntMember& m : kInts)
      if (key == m.key) {
        found = true;
        // Only the member behind this key is taken from the cloud; the rest of local keeps what
        // the device has.
        if (cloud) local.*m.member = cloud->*m.member;
        else waiting->push_back(key);
      }
    for (const FloatMember& m : kFloats)
      if (key == m.key) {
        found = true;
        if (cloud) local.*m.member = cloud->*m.member;
        else waiting->push_back(key);
      }
    // The two text members are handled apart because they are optional strings and fit neither
    // table. If the cloud record lacks the text, local ends up without it too, and SetNewPrefs
    // then leaves the stored key as it is.
    if (key == keys::CharacterName.name || key == keys::SerializedMissionsData.name) {
      found = true;
      auto& mine = key == keys::CharacterName.name ? local.characterName : local.serializedMissionsData;
      if (cloud) mine = key == keys::CharacterName.name ? cloud->characterName : cloud->serializedMissionsData;
      else waiting->push_back(key);
    }
    // Reached only by keys that are not single members. A family key waits even when a cloud
    // record is given. The character after the prefix must be a digit, so a longer key name that
    // merely begins with the same letters is not caught. The cast is needed because isdigit is
    // undefined for negative char values.
    if (!found)
      for (std::string_view prefix : kFamilies)
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 && std::isdigit((unsigned char)key[prefix.size()]))
          waiting->push_back(key);
  }
  // False tells the caller that at least one value could be neither read nor replaced.
  return waiting->empty();
}

// Builds the record from the store as it stands now. Though const, it can write to the store,
// since the car choice is mended first; that has to come before SelectedCar is read further down,
// or the old choice would go into the record.
GameSaveStruct SynchronizationManager::GetCurrentDataNow() const {
  Log::Info("Forming data for cloud");
  ownership::MendStoredCarChoice();  // a car choice no device could drive never goes up
  GameSaveStruct r;
  // The content manager may not exist. Both counts are then zero, and the record carries an empty
  // car list and an empty toy list, which write nothing when applied.
  const ContentManager* content = ContentManager::obj.get();
  const int carCount = content ? int(content->cars.size()) : 0;
  const int toyCount = content ? int(content->interiorToys.size()) : 0;
  // The list is always present, even with no cars, and starts as empty slots that the loop below
  // fills one by one. A record built here therefore has no holes.
  r.cars.emplace(size_t(carCount));

  r.playerLevel = keys::PlayerLevel.Get();
  r.playerXp = keys::PlayerXP.Get();
  r.characterAvatar = keys::CharacterAvatar.Get();
  r.characterSkin = keys::SelectedCharacterSkin.Get();
  r.characterName = keys::CharacterName.Get();
  r.coins = keys::PlayerCoinsAmount.Get();
  r.gems = keys::PlayerGemsAmount.Get();
  r.carPosX = keys::SavedCarPositionX.Get();
  r.carPosY = keys::SavedCarPositionY.Get();
  r.carPosZ = keys::SavedCarPositionZ.Get();
  r.carRotX = keys::SavedCarRotationX.Get();
  r.carRotY = keys::SavedCarRotationY.Get();
  r.carRotZ = keys::SavedCarRotationZ.Get();
  r.fuelLevel = keys::FuelLevel.Get();
  r.inGarage = keys::InGarage.Get();
  r.gameTime = keys::GameTimeInRecord.Get();
  r.ufoDlc = keys::UFO_DLC_Unlocked.Get();
  r.missionCar = keys::MissionCar.Get();
  r.missionCarId = keys::MissionCarId.Get();

  for (int i = 0; i < carCount; ++i) {
    Car c;
    // The position in the list is the car's id, both here and when SetNewPrefs writes it back.
    c.bought = keys::PurchasedCar.Get(i);
    c.engineUpgrade1 = keys::EngineUpgrade1.Get(i);
    c.engineUpgrade2 = keys::EngineUpgrade2.Get(i);
    c.engineUpgrade3 = keys::EngineUpgrade3.Get(i);
    c.wheelsUpgrade1 = keys::WheelUpgrade1.Get(i);
    c.wheelsUpgrade2 = keys::WheelUpgrade2.Get(i);
    c.wheelsUpgrade3 = keys::WheelUpgrade3.Get(i);
    c.engineMaxPowerModificator = keys::CarEngineMaxPowerModificator.Get(i);
    (*r.cars)[size_t(i)] = c;
  }

  r.selectedcar = keys::SelectedCar.Get();
  r.selectedlevel = keys::levelID.Get();
  r.maxLevelReached = keys::MaxLevelReached.Get();
  r.firstHint = keys::FirstHintShown.Get();
  r.secondHint = keys::SecondHintShown.Get();
  r.thirdHint = keys::ThirdHintShown.Get();
  r.serializedMissionsData = keys::SerializedMissionsData.Get();
  r.missionToActivate = keys::MissionToActivate.Get();
  // Only ids that are really stored enter the dictionary; one never written stays out instead of
  // travelling as a default.
  for (const auto& [id, value] : StoredFamily(keys::LastCheckPointOnMission)) r.lastCheckPointOnMission.Set(id, value);

  r.harborStatus = keys::HarborStatus.Get();
  r.waterDeliveryStatus = keys::WaterDeliveryStatus.Get();
  r.racingStatus = keys::RacingStatus.Get();
  r.farmerStatus = keys::FarmerStatus.Get();
  r.carServiceStatus = keys::CarServiceStatus.Get();
  r.vinnieStatus = keys::VinnieUnlocked.Get();

  // This key is a mark that is either there or not, so its presence travels as 1 or 0.
  // InitialCoins below works the same way.
  r.tutorialPassed = keys::TutorialPassed.IsSet() ? 1 : 0;
  r.garageTutorial = keys::GarageTutorialWasShown.Get();
  r.initialCoins = keys::InitialCoins.IsSet() ? 1 : 0;
  r.totalTreasuresCollected = keys::TotalTreasures.Get();
  for (const auto& [id, value] : StoredFamily(keys::Treasure)) r.treasureStatus.Set(id, value);

  // Unlike the dictionaries, these arrays carry a value for every id: 112 rims and 7 steering
  // wheels, stored or not. The toys follow the content manager's count.
  r.rimsUpgrades = StoredArray(keys::RimsStatus, kRims);
  r.steeringWheelUpgrades = StoredArray(keys::SteeringWheelStatus, kSteeringWheels);
  r.interiorToys = StoredArray(keys::PurchasedToy, toyCount);

  r.fuelAdditive = keys::FuelAdditive.Get();
  r.enginePowerAdditive = keys::EngineAdditive.Get();
  r.fuelAdditiveEndTime = keys::FuelAdditiveEndTime.Get();
  r.engineAdditiveEndTime = keys::EngineAdditiveEndTime.Get();
  // Always sent as zero. SetNewPrefs does not read this member, nor timePlayed or versionCode.
  r.ads = 0;
  r.christmasPresentsDelivered = keys::ChristmasPresentsDelivered.Get();
  r.timePlayed = 0;  // travels as the saved game's played time instead
  r.versionCode = versionId;
  return r;
}

// Writes a record over the local store. Plain numbers are written without any test, so a member
// left at its default replaces the local value; optional members are written only when present.
// The car choice is mended last, once both the choice and the purchases it is checked against are
// in place.
void SynchronizationManager::SetNewPrefs(const GameSaveStruct& r) {
  Log::Info("Saving data from Cloud to PP");
  // The record wins whole: a test drive running now must not write its
  // snapshot of the old car, fuel and pose back over it.
  if (TestDriveController::obj) TestDriveController::obj->ForgetSnapshot();
  keys::PlayerCoinsAmount.Set(r.coins);
  keys::PlayerGemsAmount.Set(r.gems);
  keys::PlayerLevel.Set(r.playerLevel);
  keys::PlayerXP.Set(r.playerXp);
  keys::CharacterAvatar.Set(r.characterAvatar);
  keys::SelectedCharacterSkin.Set(r.characterSkin);
  // A record without a name keeps the local one.
  if (r.characterName) keys::CharacterName.Set(*r.characterName);

  keys::SavedCarPositionX.Set(r.carPosX);
  keys::SavedCarPositionY.Set(r.carPosY);
  keys::SavedCarPositionZ.Set(r.carPosZ);
  keys::SavedCarRotationX.Set(r.carRotX);
  keys::SavedCarRotationY.Set(r.carRotY);
  keys::SavedCarRotationZ.Set(r.carRotZ);
  keys::FuelLevel.Set(r.fuelLevel);
  keys::InGarage.Set(r.inGarage);
  keys::GameTimeInRecord.Set(r.gameTime);
  keys::UFO_DLC_Unlocked.Set(r.ufoDlc);
  keys::MissionCar.Set(r.missionCar);
  keys::MissionCarId.Set(r.missionCarId);

  // Two levels can be missing: the whole list, which leaves every car alone, or one slot in it.
  // Cars past the end of a shorter list also keep their local values.
  if (r.cars) {
    for (size_t i = 0; i < r.cars->size(); ++i) {
      const std::optional<Car>& entry = (*r.cars)[i];
      if (!entry) continue;  // a hole another writer left keeps the local car
      // The slot number is the car id, which is why a hole must be skipped and not closed up:
      // removing slot 1 would give car 2's upgrades to car 1.
      const int c = int(i);
      keys::PurchasedCar.Set(c, entry->bought);
      keys::EngineUpgrade1.Set(c, entry->engineUpgrade1);
      keys::EngineUpgrade2.Set(c, entry->engineUpgrade2);
      keys::EngineUpgrade3.Set(c, entry->engineUpgrade3);
      keys::WheelUpgrade1.Set(c, entry->wheelsUpgrade1);
      keys::WheelUpgrade2.Set(c, entry->wheelsUpgrade2);
      keys::WheelUpgrade3.Set(c, entry->wheelsUpgrade3);
      keys::CarEngineMaxPowerModificator.Set(c, entry->engineMaxPowerModificator);
    }
  }

  // Written as it comes, even if it names a car that cannot be used; the mending at the end deals
  // with that.
  keys::SelectedCar.Set(r.selectedcar);
  keys::levelID.Set(r.selectedlevel);
  keys::MaxLevelReached.Set(r.maxLevelReached);
  keys::FirstHintShown.Set(r.firstHint);
  keys::SecondHintShown.Set(r.secondHint);
  keys::ThirdHintShown.Set(r.thirdHint);
  // Absent missions text leaves the local missions as they are, while an empty but present text
  // overwrites them.
  if (r.serializedMissionsData) keys::SerializedMissionsData.Set(*r.serializedMissionsData);
  keys::MissionToActivate.Set(r.missionToActivate);
  ApplyFamily(keys::LastCheckPointOnMission, r.lastCheckPointOnMission);

  keys::HarborStatus.Set(r.harborStatus);
  keys::WaterDeliveryStatus.Set(r.waterDeliveryStatus);
  keys::RacingStatus.Set(r.racingStatus);
  keys::FarmerStatus.Set(r.farmerStatus);
  keys::CarServiceStatus.Set(r.carServiceStatus);
  keys::VinnieUnlocked.Set(r.vinnieStatus);

  // Works one way: a positive value sets the mark, but zero does not clear one already set, so an
  // older record cannot undo a finished tutorial. AdAvailable has no member of its own in the
  // record and is derived from this one.
  if (r.tutorialPassed > 0) {
    keys::TutorialPassed.Set();
    keys::AdAvailable.Set();
  }
  keys::GarageTutorialWasShown.Set(r.garageTutorial);
  // One way as well: a record with 0 here leaves an existing mark in place.
  if (r.initialCoins > 0) keys::InitialCoins.Set();
  keys::TotalTreasures.Set(r.totalTreasuresCollected);
  // Treasures missing from the record keep their local status, while the total above is replaced
  // outright.
  ApplyFamily(keys::Treasure, r.treasureStatus);

  // From here each array writes ids from 0 up to its own length, so a record with fewer toys than
  // this device knows leaves the others untouched.
  ApplyArray(keys::RimsStatus, r.rimsUpgrades);
  ApplyArray(keys::SteeringWheelStatus, r.steeringWheelUpgrades);
  ApplyArray(keys::PurchasedToy, r.interiorToys);

  keys::FuelAdditive.Set(r.fuelAdditive);
  keys::EngineAdditive.Set(r.enginePowerAdditive);
  keys::FuelAdditiveEndTime.Set(r.fuelAdditiveEndTime);
  keys::EngineAdditiveEndTime.Set(r.engineAdditiveEndTime);
  keys::ChristmasPresentsDelivered.Set(r.christmasPresentsDelivered);
  // A record another device built may name a car this catalogue lacks or the
  // player does not own: mended here, so no launch is left without a car.
  ownership::MendStoredCarChoice();
}

}  // namespace offroad
