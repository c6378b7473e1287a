#pragma once
// The one look of every canvas, from a small file
// (assets/resources/Themes/Game.theme.json, apart from the UI templates):
// how round the panels are, their drop shadow, how a pressed or disabled
// control shows, and the colour of icons on buttons. The window draws by it.
#include <memory>
#include <string>

#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

class UiTheme : public Resource {
 public:
  float cornerRadius = 12;         // reference pixels; capped at half the shorter side
  Vector2 shadowOffset{0, -4};     // reference pixels, y up
  float shadowBlur = 10;           // reference pixels
  float shadowAlpha = 0.35f;       // times the panel's own alpha
  float shadowMinSize = 28;        // panels smaller than this cast none
  float pressedDarken = 0.22f;     // a held control's colour is scaled by 1 - this
  float disabledAlpha = 0.5f;      // a control that is not interactable
  float disabledGrey = 0.6f;       // how far it turns to grey, 0..1
  float bevel = 0.08f;             // top of a panel this much lighter, bottom darker
  Color iconColor = Color::white;  // icons drawn on button plates
  float iconInset = 0.16f;         // of the plate's shorter side, each way

  template <class V>
  void Visit(V& v) {
    v.field("cornerRadius", cornerRadius);
    v.field("shadowOffset", shadowOffset);
    v.field("shadowBlur", shadowBlur);
    v.field("shadowAlpha", shadowAlpha);
    v.field("shadowMinSize", shadowMinSize);
    v.field("pressedDarken", pressedDarken);
    v.field("disabledAlpha", disabledAlpha);
    v.field("disabledGrey", disabledGrey);
    v.field("bevel", bevel);
    v.field("iconColor", iconColor);
    v.field("iconInset", iconInset);
  }

  // The game's theme; the built-in values (logged) when the file is missing or bad.
  static std::shared_ptr<UiTheme> LoadDefault();
  static constexpr const char* kPath = "Themes/Game";
};

}  // namespace eng
