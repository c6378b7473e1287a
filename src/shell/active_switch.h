#pragma once
// Lets a scene binding show or hide the object it sits on (the first-launch
// chain: language panel, profile panel, Play).
#include "platform/core/component.h"

namespace offroad {

class ActiveSwitch : public eng::Behaviour {
 public:
  void SetActive(bool active);

  template <class V>
  void Visit(V& v) {
    v.method("SetActive", &ActiveSwitch::SetActive);
  }
};

}  // namespace offroad
