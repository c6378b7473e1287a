#pragma once
#include <string>
#include <vector>

#include "missions/mission.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Transform;
}  // namespace eng

namespace offroad {

// What a start point and a checkpoint share: a waiting character, one handed
// over from an earlier point, and the preview of the cargo loaded there.
class CargoPoint : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> character;
  eng::Ref<eng::Animator> inheritedCharacter;
  std::string characterName;  // under "Characters/"; empty: no own character
  eng::Ref<eng::Transform> characterPosition;
  std::vector<eng::Ref<eng::Transform>> cargoPreviewSlots;
  std::vector<eng::Ref<eng::GameObject>> cargoPreviewObjects;

  void RefreshCargoPreview() { SpawnCargoPreview(); }
  void DestroyCargoPreview();
  bool HasCargoPreviewSlots() const;
  virtual void SpawnCargoPreview() = 0;

 protected:
  // Shows `count` boxes beside the point; never a car slot's override.
  void ShowCargo(int count, const std::string& boxName, Employer employer);
  template <class V>
  void VisitCharacter(V& v) {
    v.field("character", character);
    v.field("inheritedCharacter", inheritedCharacter);
    v.field("characterName", characterName);
    v.field("characterPosition", characterPosition);
    v.field("cargoPreviewSlots", cargoPreviewSlots);
  }
};

}  // namespace offroad
