#pragma once
// The catalogue of everything the player can own or drive, set in the scene.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "shell/core/catalogue.h"

namespace offroad {

class ContentManager : public eng::Behaviour {
 public:
  static inline eng::Ref<ContentManager> obj;

  std::vector<Levels> levels;
  std::vector<Cars> cars;
  std::vector<Cars> missionsCars;
  std::vector<Toys> interiorToys;

  void Awake() override;

  // The entry at a stored index, or null (with a warning) when the index is
  // outside the list: stored ids may come from an older or newer build.
  const Cars* CarAt(int index) const;
  const Cars* MissionCarAt(int index) const;
  const Toys* ToyAt(int index) const;
  const Levels* LevelAt(int index) const;

  template <class V>
  void Visit(V& v) {
    v.field("levels", levels);
    v.field("cars", cars);
    v.field("missionsCars", missionsCars);
    v.field("interiorToys", interiorToys);
  }
};

}  // namespace offroad
