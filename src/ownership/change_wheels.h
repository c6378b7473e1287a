#pragma once
// Fits the rim set `id` on the car's four wheels ("wheels/CustomWheel" + id;
// 0 the car's own wheels). The rim shop changes `id` for previews and the
// swap follows on the next frame, so the car always shows what the panel
// points at.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class VehicleController;

class ChangeWheels : public eng::Behaviour {
 public:
  static inline eng::Ref<ChangeWheels> obj;

  eng::Ref<VehicleController> vc;
  int id = 0;
  int lastId = 0;
  float originalWidth = 0;
  eng::Ref<eng::GameObject> originalWheelFL, originalWheelFR, originalWheelRL, originalWheelRR;
  float originalRadius = 0;
  eng::Ref<eng::GameObject> customWheelFL, customWheelFR, customWheelRL, customWheelRR;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  void TryChangeWheels();

  template <class V>
  void Visit(V& v) {
    v.field("id", id);
    v.method("TryChangeWheels", &ChangeWheels::TryChangeWheels);
  }

 private:
  void FitCustom();
  void FitStock();
  // Axle animations and position followers that pointed at `from` point at `to`.
  void Repoint(eng::GameObject* from, eng::GameObject* to);
  void ResetUpgradeBase();
  // Each wheel's radius when its stock visual was last sized: cars whose
  // front and rear wheels differ keep their sizes.
  float stockRadius_[4] = {0, 0, 0, 0};
};

}  // namespace offroad
