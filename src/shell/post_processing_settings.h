#pragma once
// Post-processing effects other than bloom: toggles on, off.
#include "shell/settings_control.h"

namespace offroad {

class PostProcessingSettings : public GraphicsSettingsControl {
 public:
  template <class V>
  void Visit(V& v) {
    SettingsControl::Visit(v);
  }

 protected:
  const IntKey& Key() const override;
};

}  // namespace offroad
