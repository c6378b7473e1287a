#pragma once
// Bloom with high dynamic range: toggles on, off.
#include "shell/settings_control.h"

namespace offroad {

class BloomSettings : public GraphicsSettingsControl {
 public:
  template <class V>
  void Visit(V& v) {
    SettingsControl::Visit(v);
  }

 protected:
  const IntKey& Key() const override;
};

}  // namespace offroad
