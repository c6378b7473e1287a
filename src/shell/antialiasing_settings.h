#pragma once
// Two-sample anti-aliasing: toggles on, off.
#include "shell/settings_control.h"

namespace offroad {

class AntialiasingSettings : public GraphicsSettingsControl {
 public:
  template <class V>
  void Visit(V& v) {
    SettingsControl::Visit(v);
  }

 protected:
  const IntKey& Key() const override;
};

}  // namespace offroad
