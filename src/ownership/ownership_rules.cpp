/*
 * Answers who owns which car, in what order the shop lists them and when credit is offered,
 * reading ownership from the stored keys. The catalogue comes from ContentManager and may be
 * absent, in which case lookups give null and mending does nothing. MendStoredCarChoice is the one
 * function here that writes to the store.
 */
#include "ownership/ownership_rules.h"

#include "platform/log/log.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "ownership/test_drive_controller.h"

namespace offroad::ownership {

bool IsCarOwned(int id) { return keys::PurchasedCar.Get(id) > 0; }

namespace {
bool TestDriveActive() { return TestDriveController::IsTestDriveActive(); }
}  // namespace

int OwnedCarCount(int carCount) {
  int n = 0;
  for (int id = 0; id < carCount; ++id) n += IsCarOwned(id) ? 1 : 0;
  return n;
}

std::vector<int> MenuOrder(const std::vector<Cars>& cars) {
  const int n = int(cars.size());
  std::vector<int> order(n, -1);
  bool ok = true;
  for (int id = 0; id < n && ok; ++id) {
    const int p = cars[id].indexInMenu;
    // Entries of -1 are still free, so a second car claiming a position is caught. If n cars pass,
    // the n positions are all filled: indexInMenu 2, 0, 1 gives the order 1, 2, 0.
    if (p < 0 || p >= n || order[p] != -1)
      ok = false;
    else
      order[p] = id;
  }
  if (!ok) {
    eng::Log::Warning("shop: the catalogue's menu positions are not 0.." + std::to_string(n - 1) +
                      " once each; the list follows the catalogue order");
    // Overwrites whatever the failed pass had already placed.
    for (int id = 0; id < n; ++id) order[id] = id;
  }
  return order;
}

int FirstUnownedCar(const std::vector<int>& order) {
  for (int id : order)
    if (!IsCarOwned(id)) return id;
  return -1;
}

bool CreditRuleApplies(int selectedCar, int price, int coins, bool noMissionsAvailable) {
  // A price equal to the balance can be paid, so it earns no credit.
  if (selectedCar != 1 || price <= coins || !noMissionsAvailable) return false;
  for (int id : {3, 4, 8, 9})
    if (IsCarOwned(id)) return false;
  return true;
}

void MendStoredCarChoice() {
  const ContentManager* content = ContentManager::obj.get();
  if (!content || content->cars.empty()) return;
  const int n = int(content->cars.size());
  const int selected = keys::SelectedCar.Get();
  const bool inCatalogue = selected >= 0 && selected < n;
  const bool lent = TestDriveActive();
  // Car 0 needs no purchase record. A test drive excuses only the missing ownership; an id outside
  // the catalogue is replaced even then.
  if (!inCatalogue || (selected != 0 && !IsCarOwned(selected) && !lent)) {
    int owned = 0;
    // Searches downwards and stops at the first hit: with cars 1 and 3 owned the choice is 3. With
    // none owned it stays at car 0.
    for (int id = n - 1; id > 0 && owned == 0; --id)
      if (IsCarOwned(id)) owned = id;
    eng::Log::Warning("stored SelectedCar " + std::to_string(selected) +
                      (inCatalogue ? " is a car the player does not own" : " is not in the catalogue") + "; car " +
                      std::to_string(owned) + " instead");
    keys::SelectedCar.Set(owned);
  }
  const int missionCar = keys::MissionCarId.Get();
  // The id matters only while MissionCar is 1; otherwise a stale one is left alone.
  if (keys::MissionCar.Get() == 1 && (missionCar < 0 || missionCar >= int(content->missionsCars.size()))) {
    eng::Log::Warning("stored MissionCarId " + std::to_string(missionCar) + " is not a mission car; the player's own car instead");
    keys::MissionCar.Set(0);
  }
}

const std::vector<Cars>* Catalogue() { return ContentManager::obj ? &ContentManager::obj->cars : nullptr; }

const Cars* CarAt(int id) {
  const auto* cars = Catalogue();
  if (!cars || id < 0 || id >= int(cars->size())) return nullptr;
  return &(*cars)[id];
}

}  // namespace offroad::ownership
