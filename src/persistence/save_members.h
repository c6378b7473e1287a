/*
 * Expands two X-macro lists into visitor calls, so a callback gets a member's name as text and a
 * reference to the member itself, and its overloads can pick the handling by type. The lists have
 * to be kept in step with the structs by hand: a listed name that a struct lacks fails to compile,
 * but a struct member left out of the list is simply not visited.
 */
#pragma once
// The save record's members in wire order, once, for every codec. Works on
// any struct that carries these member names (the record and its JSON DTO).

#define OFFROAD_SAVE_MEMBERS(X)                                                            \
  X(playerLevel) X(playerXp) X(characterAvatar) X(characterSkin) X(characterName)          \
  X(carPosX) X(carPosY) X(carPosZ) X(carRotX) X(carRotY) X(carRotZ) X(fuelLevel)          \
  X(inGarage) X(gameTime) X(coins) X(gems) X(cars) X(selectedcar) X(selectedlevel)         \
  X(maxLevelReached) X(firstHint) X(secondHint) X(thirdHint) X(serializedMissionsData)     \
  X(missionToActivate) X(lastCheckPointOnMission) X(timePlayed) X(harborStatus)            \
  X(waterDeliveryStatus) X(racingStatus) X(farmerStatus) X(carServiceStatus)               \
  X(vinnieStatus) X(tutorialPassed) X(garageTutorial) X(initialCoins)                      \
  X(totalTreasuresCollected) X(treasureStatus) X(ads) X(ufoDlc) X(missionCar)              \
  X(missionCarId) X(versionCode) X(rimsUpgrades) X(steeringWheelUpgrades) X(interiorToys)  \
  X(fuelAdditive) X(enginePowerAdditive) X(fuelAdditiveEndTime) X(engineAdditiveEndTime)   \
  X(christmasPresentsDelivered)

#define OFFROAD_CAR_MEMBERS(X)                                                             \
  X(bought) X(engineUpgrade1) X(engineUpgrade2) X(engineUpgrade3) X(wheelsUpgrade1)        \
  X(wheelsUpgrade2) X(wheelsUpgrade3) X(engineMaxPowerModificator)

namespace offroad::detail {

template <class S, class F>
void ForEachSaveMember(S& s, F&& f) {
// For coins this expands to f("coins", s.coins); f stays one object throughout, so state it
// gathers carries over between members.
#define OFFROAD_VISIT(name) f(#name, s.name);
  OFFROAD_SAVE_MEMBERS(OFFROAD_VISIT)
#undef OFFROAD_VISIT
}

// Both structs need the listed names, but paired members may differ in type.
template <class A, class B, class F>
void ForEachSaveMemberPair(A& a, B& b, F&& f) {
#define OFFROAD_VISIT(name) f(#name, a.name, b.name);
  OFFROAD_SAVE_MEMBERS(OFFROAD_VISIT)
#undef OFFROAD_VISIT
}

template <class C, class F>
void ForEachCarMember(C& c, F&& f) {
#define OFFROAD_VISIT(name) f(#name, c.name);
  OFFROAD_CAR_MEMBERS(OFFROAD_VISIT)
#undef OFFROAD_VISIT
}

}  // namespace offroad::detail
