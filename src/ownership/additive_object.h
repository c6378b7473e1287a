#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Text;
}  // namespace eng

namespace offroad {

// The remaining time of one additive, in minutes.
class AdditiveObject : public eng::Behaviour {
 public:
  bool fuel = false;
  bool engine = false;
  eng::Ref<eng::Text> remainingTime;
  void UpdateValues();
  template <class V>
  void Visit(V& v) {
    v.field("fuel", fuel);
    v.field("engine", engine);
    v.field("remainingTime", remainingTime);
    v.method("UpdateValues", &AdditiveObject::UpdateValues);
  }
};

}  // namespace offroad
