#pragma once
// The drivetrain of the current car: all, front or rear wheels driven.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class DrivetrainSetupWindow : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> awdSelected, fwdSelected, rwdSelected;
  int carId = 0;

  void OnEnable() override;
  // 0 all-wheel, 1 front-wheel, 2 rear-wheel; any other value stores
  // nothing but still re-applies the stored drivetrain.
  void SelectDrivetrain(int drivetrain);

  template <class V>
  void Visit(V& v) {
    v.field("awdSelected", awdSelected);
    v.field("fwdSelected", fwdSelected);
    v.field("rwdSelected", rwdSelected);
    v.method("SelectDrivetrain", &DrivetrainSetupWindow::SelectDrivetrain);
  }

 private:
  void ShowMark(int drivetrain);
};

}  // namespace offroad
