#include "ownership/ownership_rules.h"

#include "platform/log/log.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"

namespace offroad::ownership {

bool IsCarOwned(int id) { return keys::PurchasedCar.Get(id) > 0; }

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
    if (p < 0 || p >= n || order[p] != -1)
      ok = false;
    else
      order[p] = id;
  }
  if (!ok) {
    eng::Log::Warning("shop: the catalogue's menu positions are not 0.." + std::to_string(n - 1) +
                      " once each; the list follows the catalogue order");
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
  if (selectedCar != 1 || price <= coins || !noMissionsAvailable) return false;
  for (int id : {3, 4, 8, 9})
    if (IsCarOwned(id)) return false;
  return true;
}

const std::vector<Cars>* Catalogue() { return ContentManager::obj ? &ContentManager::obj->cars : nullptr; }

const Cars* CarAt(int id) {
  const auto* cars = Catalogue();
  if (!cars || id < 0 || id >= int(cars->size())) return nullptr;
  return &(*cars)[id];
}

}  // namespace offroad::ownership
