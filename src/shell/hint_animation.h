#pragma once
// A pulsing hint: the image's alpha ramps between two limits and back, one
// second each way.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Image;
}

namespace offroad {

class HintAnimation : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> image;
  float value = 0;
  float minimum = 0;
  float maximum = 0.5f;

  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("image", image);
    v.field("value", value);
    v.field("minimum", minimum);
    v.field("maximum", maximum);
  }
};

}  // namespace offroad
