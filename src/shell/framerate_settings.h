#pragma once
// The target frame rate: toggles 120, 60, 30 frames a second.
#include "shell/settings_control.h"

namespace offroad {

class FramerateSettings : public GraphicsSettingsControl {
 public:
  template <class V>
  void Visit(V& v) {
    SettingsControl::Visit(v);
  }

 protected:
  const IntKey& Key() const override;
};

}  // namespace offroad
