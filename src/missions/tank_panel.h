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

}  // namespace offroad
