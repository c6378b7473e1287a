/*
 * Holds the text references and colours of a scoreboard line, with Visit exposing them all by
 * name.
 */
#pragma once
// One scoreboard line's texts and colours, set in the scene.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Text;
}

namespace offroad {

class PlayerScore : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> placeText, nameText, scoreText;
  // These colours are defaults that stand unless a visitor writes other values.
  eng::Color playerColor{1, 0.85f, 0.3f, 1};
  eng::Color otherColor{1, 1, 1, 1};
  template <class V>
  void Visit(V& v) {
    // The strings are the field names visitors see, so they must match the scene data.
    v.field("placeText", placeText);
    v.field("nameText", nameText);
    v.field("scoreText", scoreText);
    v.field("playerColor", playerColor);
    v.field("otherColor", otherColor);
  }
};

}  // namespace offroad
