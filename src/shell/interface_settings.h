#pragma once
// The corner minimap shown or hidden ("Minimap": 0 shown, 1 hidden).
#include "shell/settings_control.h"

namespace offroad {

class InterfaceSettings : public SwitchSettingsControl {
 public:
  void ApplyMinimap() { Apply(); }

  template <class V>
  void Visit(V& v) {
    v.field("minimapToggle", toggle);
    v.field("toggleOn", toggleOn);
    v.field("toggleOff", toggleOff);
    v.method("ApplyMinimap", &InterfaceSettings::ApplyMinimap);
  }

 protected:
  bool StoredOn() const override;
  void Store(bool on) override;
};

}  // namespace offroad
