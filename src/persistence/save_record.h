#pragma once
// The cloud save record and the missions sub-record. Members are in wire
// order: the binary codecs and the JSON envelope walk them in this order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace offroad {

// Insertion-ordered int -> int map that keeps the bookkeeping a .NET
// Dictionary<int,int> serialises (change count and hash-table size), so a
// record read from the cloud is written back the way it came.
class IntDictionary {
 public:
  using Entry = std::pair<int32_t, int32_t>;

  // Adds or overwrites; every call counts as one change.
  void Set(int32_t key, int32_t value);
  const int32_t* Find(int32_t key) const;
  bool Contains(int32_t key) const { return Find(key) != nullptr; }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  int32_t Version() const { return version_; }
  // 0 while nothing was ever added.
  int32_t HashSize() const { return hashSize_; }

  // Rebuilds a decoded dictionary. Fails on a repeated key. A hash size that
  // could not hold the entries is raised to one that can.
  static std::optional<IntDictionary> Restore(int32_t version, int32_t hashSize,
                                              std::vector<Entry> entries);

  friend bool operator==(const IntDictionary& a, const IntDictionary& b) {
    return a.entries_ == b.entries_ && a.version_ == b.version_ && a.hashSize_ == b.hashSize_;
  }

 private:
  std::vector<Entry> entries_;
  // (key, entry index) sorted by key: one allocation where a hash map
  // takes one per entry, and these hold a few hundred entries at most.
  std::vector<std::pair<int32_t, uint32_t>> index_;
  int32_t version_ = 0;
  int32_t hashSize_ = 0;
};

// Growable int list with the capacity and change count a .NET List<int>
// serialises.
class IntList {
 public:
  IntList() = default;
  IntList(std::initializer_list<int32_t> values);

  void Add(int32_t value);
  // Removes the first occurrence; false when absent.
  bool Remove(int32_t value);
  void RemoveAt(std::size_t index);
  bool Contains(int32_t value) const;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  int32_t operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<int32_t>& values() const { return items_; }

  int32_t Capacity() const { return capacity_; }
  int32_t Version() const { return version_; }

  // Rebuilds a decoded list; capacity is at least the count.
  static IntList Restore(std::vector<int32_t> values, int32_t capacity, int32_t version);

  friend bool operator==(const IntList&, const IntList&) = default;

 private:
  std::vector<int32_t> items_;
  int32_t capacity_ = 0;
  int32_t version_ = 0;
};

struct Car {
  int32_t bought = 0;
  int32_t engineUpgrade1 = 0;
  int32_t engineUpgrade2 = 0;
  int32_t engineUpgrade3 = 0;
  int32_t wheelsUpgrade1 = 0;
  int32_t wheelsUpgrade2 = 0;
  int32_t wheelsUpgrade3 = 0;
  float engineMaxPowerModificator = 0;

  friend bool operator==(const Car&, const Car&) = default;
};

// Entries may be null: another writer may leave holes in the array.
using CarArray = std::vector<std::optional<Car>>;

struct GameSaveStruct {
  int32_t playerLevel = 0;
  int32_t playerXp = 0;
  int32_t characterAvatar = 0;
  int32_t characterSkin = 0;
  std::optional<std::string> characterName;
  float carPosX = 0;
  float carPosY = 0;
  float carPosZ = 0;
  float carRotX = 0;
  float carRotY = 0;
  float carRotZ = 0;
  float fuelLevel = 0;
  int32_t inGarage = 0;
  float gameTime = 0;
  int32_t coins = 0;
  int32_t gems = 0;
  std::optional<CarArray> cars;
  int32_t selectedcar = 0;
  int32_t selectedlevel = 0;
  int32_t maxLevelReached = 0;
  int32_t firstHint = 0;
  int32_t secondHint = 0;
  int32_t thirdHint = 0;
  std::optional<std::string> serializedMissionsData;
  int32_t missionToActivate = 0;
  IntDictionary lastCheckPointOnMission;
  int32_t timePlayed = 0;
  int32_t harborStatus = 0;
  int32_t waterDeliveryStatus = 0;
  int32_t racingStatus = 0;
  int32_t farmerStatus = 0;
  int32_t carServiceStatus = 0;
  int32_t vinnieStatus = 0;
  int32_t tutorialPassed = 0;
  int32_t garageTutorial = 0;
  int32_t initialCoins = 0;
  int32_t totalTreasuresCollected = 0;
  IntDictionary treasureStatus;
  int32_t ads = 0;
  int32_t ufoDlc = 0;
  int32_t missionCar = 0;
  int32_t missionCarId = 0;
  int32_t versionCode = 0;
  std::optional<std::vector<int32_t>> rimsUpgrades;
  std::optional<std::vector<int32_t>> steeringWheelUpgrades;
  std::optional<std::vector<int32_t>> interiorToys;
  int32_t fuelAdditive = 0;
  int32_t enginePowerAdditive = 0;
  int32_t fuelAdditiveEndTime = 0;
  int32_t engineAdditiveEndTime = 0;
  int32_t christmasPresentsDelivered = 0;

  friend bool operator==(const GameSaveStruct&, const GameSaveStruct&) = default;
};

struct MissionsData {
  std::optional<std::vector<bool>> available;
  // Shared with the mission engine's live list of active missions.
  std::shared_ptr<IntList> activeMissions;

  friend bool operator==(const MissionsData& a, const MissionsData& b) {
    if (a.available != b.available) return false;
    if (!a.activeMissions || !b.activeMissions) return !a.activeMissions && !b.activeMissions;
    return *a.activeMissions == *b.activeMissions;
  }
};

}  // namespace offroad
