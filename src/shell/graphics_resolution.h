#pragma once
// The resolution level: toggles high, medium, low, very low.
#include "shell/settings_control.h"

namespace offroad {

class GraphicsResolution : public GraphicsSettingsControl {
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
