#pragma once
// The four incremental achievements of the games service. Each call site
// adds one step; the service's answer is not needed by anyone.
#include <string>

namespace offroad {

struct Achievements {
  // Settings: the games service's identifiers.
  static inline std::string carPurchaseId = "achievement_car_collector";
  static inline std::string upgradeId = "achievement_mechanic";
  static inline std::string treasureId = "achievement_treasure_hunter";
  static inline std::string finishId = "achievement_race_finisher";

  static void Increment(const std::string& id);
  static void CarPurchased() { Increment(carPurchaseId); }   // a car bought in the shop
  static void UpgradeBought() { Increment(upgradeId); }      // each engine or wheel-size upgrade
  static void TreasureFound() { Increment(treasureId); }     // a treasure collected
  static void RaceFinished() { Increment(finishId); }        // a racing level's finish line reached
};

// The iOS achievements service's calls; nothing in this build.
struct GameCenterAchievements {
  // The iOS identifiers are the same ones with the prefix "grp.".
  static std::string CarPurchaseAchievementId() { return "grp." + Achievements::carPurchaseId; }
  static std::string TreasureAchievementId() { return "grp." + Achievements::treasureId; }
  static std::string UpgradeAchievementId() { return "grp." + Achievements::upgradeId; }
  static std::string FinishAchievementId() { return "grp." + Achievements::finishId; }

  static void Bootstrap() {}
  static void InitializeAndAuthenticateOnStartup() {}
  static void IncrementAchievementPercent(const std::string&, float) {}
  static void ResetAll() {}
  static void DebugDump() {}
};

}  // namespace offroad
