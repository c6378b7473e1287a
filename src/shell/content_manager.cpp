/*
 * Keeps the catalogue lists in one persistent instance and hands out entries by index. Awake
 * claims the instance and then checks the cars' box counts, while the four lookups share one
 * bounds-checked helper.
 */
#include "shell/content_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "shell/core/persistent.h"

// The names follow the order of the enumerators, so a change to one list needs the same change in
// the other.
ENG_ENUM_NAMES(offroad::Cars::OffroadLevel, "Low", "Medium", "High");
ENG_ENUM_NAMES(offroad::Cars::EnginePower, "Low", "Medium", "High");
ENG_ENUM_NAMES(offroad::Cars::FuelConsumption, "Low", "Medium", "High");
ENG_ENUM_NAMES(offroad::Cars::FuelTank, "Low", "Medium", "High");
ENG_ENUM_NAMES(offroad::Levels::levelEnvironment, "Grass", "Snow", "Sand", "RedSand");

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(ContentManager);
ENG_STATIC_RESET([] { ContentManager::obj = nullptr; });

void ContentManager::Awake() {
  if (!ClaimPersistentInstance(this)) return;
  for (size_t i = 0; i < cars.size(); ++i) {
    // A bad count is only reported and stays as it is, so readers can still meet 0 or 5. The
    // mission cars are not checked here.
    if (cars[i].numberOfBoxes < 1 || cars[i].numberOfBoxes > 4)
      Log::Warning("ContentManager: car " + std::to_string(i) + " carries " + std::to_string(cars[i].numberOfBoxes) +
                   " boxes; the catalogue allows 1 to 4");
  }
}

namespace {
template <class T>
const T* At(const std::vector<T>& list, int index, const char* what) {
  // With 3 entries, 0 to 2 pass, while -1 and 3 warn and give null; an empty list rejects every
  // index. The pointer refers to the element inside the vector, so it must not be kept across a
  // change that reallocates the list.
  if (index >= 0 && size_t(index) < list.size()) return &list[size_t(index)];
  Log::Warning(std::string("ContentManager: no ") + what + " " + std::to_string(index) + " in the catalogue (" +
               std::to_string(list.size()) + " entries)");
  return nullptr;
}
}  // namespace

const Cars* ContentManager::CarAt(int index) const { return At(cars, index, "car"); }
const Cars* ContentManager::MissionCarAt(int index) const { return At(missionsCars, index, "mission car"); }
const Toys* ContentManager::ToyAt(int index) const { return At(interiorToys, index, "toy"); }
const Levels* ContentManager::LevelAt(int index) const { return At(levels, index, "level"); }

}  // namespace offroad
