#pragma once
// Anisotropic texture filtering: toggles on, off.
#include "shell/settings_control.h"

namespace offroad {

class AnisoSettings : public GraphicsSettingsControl {
 public:
  template <class V>
  void Visit(V& v) {
    SettingsControl::Visit(v);
  }

 protected:
  const IntKey& Key() const override;
};

}  // namespace offroad
