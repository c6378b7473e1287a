/*
 * Specialises the shared tank panel for filling: the direction is 1, the finished text is the
 * full-tank term, and the class adds its own start level and checkpoint report.
 */
#pragma once
// The tank mini-game of the fill-tank run: held down, the tank fills.
#include "missions/tank_panel.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class FillTankPanel : public TankPanel {
 public:
  // AddLiquid sets this before calling Start and StopAddingLiquid clears it before calling Stop.
  bool addLiquid = false;
  void OnEnable() override;
  void AddLiquid();
  void StopAddingLiquid();
  void ClosePanel() { Close(); }
  template <class V>
  void Visit(V& v) {
    VisitBase(v);
    v.field("addLiquid", addLiquid);
    v.method("AddLiquid", &FillTankPanel::AddLiquid);
    v.method("StopAddingLiquid", &FillTankPanel::StopAddingLiquid);
    v.method("ClosePanel", &FillTankPanel::ClosePanel);
  }

 private:
  float Direction() const override { return 1; }
  const char* DoneTerm() const override { return "tank_is_full"; }
  void PassCheckPoint() override;
};

}  // namespace offroad
