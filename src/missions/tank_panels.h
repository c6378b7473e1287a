#pragma once
// Two story checkpoints end in a hold-the-button mini-game: filling a tank,
// or draining the truck's. The slider moves while the button is held; the
// panel passes the checkpoint when the tank is full or empty.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Button;
class Slider;
class Text;
}  // namespace eng

namespace offroad {

// Units per second of physics time while the button is held.
inline constexpr float kTankFillRate = 7;

class TankPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Slider> tankSlider;
  eng::Ref<eng::Button> fillTankButton;
  eng::Ref<eng::Text> fillTankButtonText;

  void FixedUpdate() override;
  eng::Routine CloseMenuAfterWait();

 protected:
  void Open();
  void Start(const char* movingTerm);
  void Stop();
  void Close();
  bool moving_ = false;
  virtual float Direction() const = 0;
  virtual const char* DoneTerm() const = 0;
  virtual void PassCheckPoint() = 0;

  template <class V>
  void VisitBase(V& v) {
    v.field("tankSlider", tankSlider);
    v.field("fillTankButton", fillTankButton);
    v.field("fillTankButtonText", fillTankButtonText);
  }
};

class FillTankPanel : public TankPanel {
 public:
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
  float Direction() const override { return -1; }
  const char* DoneTerm() const override { return "truck_tank_is_empty"; }
  void PassCheckPoint() override;
};

}  // namespace offroad
