#pragma once
// The ownership and price rules every venue shares: one reading of the
// stored "PurchasedCar" values, the shop's menu order and the credit offer.
#include <vector>

namespace offroad {

struct Cars;

namespace ownership {

// A stored value above 0 is owned: cloud records may carry 2 or more.
bool IsCarOwned(int id);
int OwnedCarCount(int carCount);
// Menu position -> car id from the catalogue's indexInMenu. A catalogue whose
// positions are not a permutation falls back to catalogue order (logged), so
// no car is lost from the list.
std::vector<int> MenuOrder(const std::vector<Cars>& cars);
// The first car in menu order not owned, or -1.
int FirstUnownedCar(const std::vector<int>& order);
// The one-off credit: car 1 above the balance, no mission the shop would
// send the player to, and none of the bigger cars owned yet.
bool CreditRuleApplies(int selectedCar, int price, int coins, bool noMissionsAvailable);

// The car choices the store carries, as a damaged store or a cloud record
// may leave them: "SelectedCar" outside the catalogue, or naming a car not
// owned (car 0 is every player's), becomes the last owned car; "MissionCar"
// 1 with a "MissionCarId" outside the mission cars becomes an ordinary car.
// Mended in the store with a warning; nothing without a catalogue, and the
// car a test drive lends is left alone.
void MendStoredCarChoice();

// The catalogue of the scene, or null.
const std::vector<Cars>* Catalogue();
const Cars* CarAt(int id);

}  // namespace ownership
}  // namespace offroad
