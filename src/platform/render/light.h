#pragma once
// Lights as a model: the front-end lights the scene from these values.
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"

namespace eng {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  LightType type = LightType::Point;
  Color color = Color::white;
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;
  LayerMask cullingMask = LayerMask(-1);

  template <class V>
  void Visit(V& v) {
    v.field("lightType", type);  // "type" names the component in scene files
    v.field("color", color);
    v.field("intensity", intensity);
    v.field("range", range);
    v.field("spotAngle", spotAngle);
    v.field("shadows", shadows);
    v.field("shadowStrength", shadowStrength);
    v.field("cullingMask", cullingMask);
  }
};

}  // namespace eng

ENG_ENUM_NAMES(eng::LightType, "Spot", "Directional", "Point", "Area");
ENG_ENUM_NAMES(eng::LightShadows, "None", "Hard", "Soft");
