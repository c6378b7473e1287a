/*
 * Specialises the shared tank panel for emptying: the level runs in the negative direction, the
 * finished text is the empty-tank term, and the begin, stop and close methods are exposed by name
 * through Visit.
 */
#pragma once
// The tank mini-game at a Vinnie fuel checkpoint: held down, the truck's tank
// empties.
#include "missions/tank_panel.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class EmptyTankPanel : public TankPanel {
 public:
  bool subtractLiquid = false;
  void OnEnable() override;
  void SubtractLiquid();
  void StopSubtractingLiquid();
  void ClosePanel() { Close(); }
  template <class V>
  void Visit(V& v) {
    VisitBase(v);
    v.field("subtractLiquid", subtractLiquid);
    v.method("SubtractLiquid", &EmptyTankPanel::SubtractLiquid);
    v.method("StopSubtractingLiquid", &EmptyTankPanel::StopSubtractingLiquid);
    v.method("ClosePanel", &EmptyTankPanel::ClosePanel);
  }

 private:
  // The sign is what separates this panel from the filling one, which returns 1 from the same
  // hook.
  float Direction() const override { return -1; }
  const char* DoneTerm() const override { return "truck_tank_is_empty"; }
  void PassCheckPoint() override;
};

}  // namespace offroad
