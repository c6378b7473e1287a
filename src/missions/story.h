#pragma once
// The story's missions and the rules that single them out. Each rule is one
// predicate over the set of missions its design names; the sets differ on
// purpose (the scientist's errand, 66, keeps the cargo the scene gives it but
// is an ordinary mission to the garage rules).
#include "missions/mission.h"

namespace offroad::story {

// The police story's first mission: it starts in the police garage, its
// cut-scenes reveal its checkpoints, and passing one stores no progress.
inline constexpr int kPoliceStory = 64;
// The first of the Vinnie-garage steps: its checkpoint 0 holds the Vinnie
// garage, its checkpoint 1 sends the UFO away, and the UFO rides as its cargo.
inline constexpr int kUfoHaul = 65;
// The scientist's errand: its checkpoint 0 shows the scientist's hint and it
// carries the UFO's pieces.
inline constexpr int kScientistErrand = 66;
// Its checkpoint 1 opens the fill-tank panel.
inline constexpr int kFillTankRun = 67;
// The story's last mission: progress 2 on it unlocks Vinnie's missions, and
// its checkpoint 2 starts cut-scene 4.
inline constexpr int kStoryFinale = 68;
inline constexpr int kFinaleUnlocksVinnieAt = 2;

// The racing offer, and the mission whose completion hands it its character.
inline constexpr int kRacingOffer = 20;
inline constexpr int kRacingUnlock = 15;

// 64 to 68: while any of them is active, Vinnie offers nothing.
constexpr bool InStoryLine(int id) { return id >= kPoliceStory && id <= kStoryFinale; }

// 65, 67, 68: the Vinnie garage opens at their start and after their last
// checkpoint; they move the spawn point, and leave checkpoint 0, only once
// progress is stored.
constexpr bool IsVinnieGarageStep(int id) { return id == kUfoHaul || id == kFillTankRun || id == kStoryFinale; }

// 64, 65, 67, 68: completed by driving out of a mission garage, so their
// completion saves no car state and leaves the destination to the garage.
constexpr bool IsGarageStory(int id) { return id == kPoliceStory || IsVinnieGarageStep(id); }

// 65, 66, 68: their checkpoints keep the cargo the scene sets on them.
constexpr bool KeepsSceneCargo(int id) { return id == kUfoHaul || id == kScientistErrand || id == kStoryFinale; }

// The garage stories and every Vinnie mission: the car is parked in the
// mission garage at the destination.
constexpr bool EndsInMissionGarage(int id, Mission::Employer employer) {
  return IsGarageStory(id) || employer == Mission::Employer::Vinnie;
}

// 64 and every Vinnie mission: accepted in a mission garage, whose start
// point stays in the world and closes on the mission car.
constexpr bool StartsInMissionGarage(int id, Mission::Employer employer) {
  return id == kPoliceStory || employer == Mission::Employer::Vinnie;
}

// Police and Vinnie: a story offer hides while any mission runs, and every
// other offer hides while a story mission is the last one accepted.
constexpr bool IsStoryEmployer(Mission::Employer e) {
  return e == Mission::Employer::Police || e == Mission::Employer::Vinnie;
}

}  // namespace offroad::story
