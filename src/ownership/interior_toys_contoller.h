#pragma once
// The three cabin toy slots of the current car. What hangs in each slot is
// stored once for all cars, so changing car keeps the toys.
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

struct InteriorToy {
  eng::Ref<eng::Transform> slot;
  // The cabin camera's local pose for furnishing this slot; left at zero,
  // it is read from the slot's "CameraPose" child.
  eng::Vector3 interiorCameraPosition{0}, interiorCameraRotation{0};

  template <class V>
  void Visit(V& v) {
    v.field("slot", slot);
    v.field("interiorCameraPosition", interiorCameraPosition);
    v.field("interiorCameraRotation", interiorCameraRotation);
  }
};

class InteriorToysContoller : public eng::Behaviour {
 public:
  static inline eng::Ref<InteriorToysContoller> obj;
  static constexpr int kSlots = 3;

  eng::Vector3 baseScale{1, 1, 1};
  std::vector<InteriorToy> toysSlots;
  std::array<eng::Ref<eng::GameObject>, kSlots> instantiatedToys;
  int selectedSlot = 0;

  void Awake() override;
  void OnDestroy() override;

  void SelectSlot(int slot);
  // A negative id empties the selected slot.
  void SetToy(int toyId);
  void UpdateToys();
  void ResetToysScale();
  void ShrinkToysScale();

  template <class V>
  void Visit(V& v) {
    v.field("baseScale", baseScale);
    v.field("toysSlots", toysSlots);
    v.method("SelectSlot", &InteriorToysContoller::SelectSlot);
    v.method("SetToy", &InteriorToysContoller::SetToy);
    v.method("UpdateToys", &InteriorToysContoller::UpdateToys);
    v.method("ResetToysScale", &InteriorToysContoller::ResetToysScale);
    v.method("ShrinkToysScale", &InteriorToysContoller::ShrinkToysScale);
  }
};

// The toy id stored for cabin slot `slot`, or -1 when the slot is empty or
// holds an id the catalogue does not have.
int StoredToyInSlot(int slot);

}  // namespace offroad
