#pragma once
// A rim template's data: the size its model was made for and its four
// wheel models, which the rim swap fits to the car's wheels.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class CustomWheels : public eng::Behaviour {
 public:
  float radius = 0.35f;
  float width = 0.28f;
  eng::Ref<eng::GameObject> frontLeftVisual, frontRightVisual, rearLeftVisual, rearRightVisual;

  template <class V>
  void Visit(V& v) {
    v.field("radius", radius);
    v.field("width", width);
    v.field("frontLeftVisual", frontLeftVisual);
    v.field("frontRightVisual", frontRightVisual);
    v.field("rearLeftVisual", rearLeftVisual);
    v.field("rearRightVisual", rearRightVisual);
  }
};

}  // namespace offroad
