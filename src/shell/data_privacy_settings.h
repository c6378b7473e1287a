#pragma once
// The settings screen's privacy button: the terms and privacy dialog again.
#include "platform/core/component.h"

namespace offroad {

class DataPrivacySettings : public eng::Behaviour {
 public:
  void ChangeSettings();
  template <class V>
  void Visit(V& v) {
    v.method("ChangeSettings", &DataPrivacySettings::ChangeSettings);
  }
};

}  // namespace offroad
