#pragma once
// A warning that flashes red five times and then hides itself.
#include "platform/core/component.h"

namespace offroad {

class CautionText : public eng::Behaviour {
 public:
  bool red = false;
  int number = 0;

  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("red", red);
    v.field("number", number);
  }
};

}  // namespace offroad
