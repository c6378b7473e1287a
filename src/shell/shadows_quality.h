#pragma once
// The shadow level: toggles high, medium, low, off. Off also gives the car single-ray wheels.
#include "shell/settings_control.h"

namespace offroad {

class ShadowsQuality : public GraphicsSettingsControl {
 public:
  template <class V>
  void Visit(V& v) {
    SettingsControl::Visit(v);
  }

 protected:
  const IntKey& Key() const override;
  void Applied() override;
};

}  // namespace offroad
