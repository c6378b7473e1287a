/*
 * Declares a panel that has, for each assist, a toggle and a pair of objects for its on and off
 * looks. The handlers exposed through Visit take no argument and read the toggle when called, so
 * they must run after it has changed.
 */
#pragma once
// The driving assists of the current car: ABS, stability and traction
// control, each on unless switched off.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Toggle;
}  // namespace eng

namespace offroad {

class DrivingAssistsSetupWindow : public eng::Behaviour {
 public:
  eng::Ref<eng::Toggle> absToggle;
  // One of the pair is shown while the other is hidden.
  eng::Ref<eng::GameObject> absToggleOn, absToggleOff;
  eng::Ref<eng::Toggle> espToggle;
  eng::Ref<eng::GameObject> espToggleOn, espToggleOff;
  eng::Ref<eng::Toggle> tcsToggle;
  eng::Ref<eng::GameObject> tcsToggleOn, tcsToggleOff;
  // Set in OnEnable only; the handlers look up the selected car themselves.
  int carId = 0;

  void OnEnable() override;
  void ApplyAbs();
  void ApplyEsp();
  void ApplyTcs();

  template <class V>
  void Visit(V& v) {
    v.field("absToggle", absToggle);
    v.field("absToggleOn", absToggleOn);
    v.field("absToggleOff", absToggleOff);
    v.field("espToggle", espToggle);
    v.field("espToggleOn", espToggleOn);
    v.field("espToggleOff", espToggleOff);
    v.field("tcsToggle", tcsToggle);
    v.field("tcsToggleOn", tcsToggleOn);
    v.field("tcsToggleOff", tcsToggleOff);
    v.method("ApplyAbs", &DrivingAssistsSetupWindow::ApplyAbs);
    v.method("ApplyEsp", &DrivingAssistsSetupWindow::ApplyEsp);
    v.method("ApplyTcs", &DrivingAssistsSetupWindow::ApplyTcs);
  }
};

}  // namespace offroad
