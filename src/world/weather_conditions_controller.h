#pragma once
// Weather effects (rain, snow) exist only at the top shadows setting; below
// it they are removed for the rest of the scene.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class WeatherConditionsController : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> weatherObjects;
  void OnEnable() override;
  template <class V>
  void Visit(V& v) {
    v.field("weatherObjects", weatherObjects);
  }
};

}  // namespace offroad
