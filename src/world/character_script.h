#pragma once
// A delivered character waits until the car has gone, then leaves. The world's
// props complete it.
#include "platform/core/component.h"

namespace offroad {

class CharacterScript : public eng::Behaviour {
 public:
  bool needDelete = false;
  template <class V>
  void Visit(V& v) {
    v.field("needDelete", needDelete);
  }
};

}  // namespace offroad
