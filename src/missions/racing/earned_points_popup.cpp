/*
 * Turns the points left in FinishPanel::earnedPoints into a message each time the object is
 * enabled, or switches the object off when there are none.
 */
#include "missions/racing/earned_points_popup.h"

#include <string>

#include "missions/racing/finish_panel.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/ui/graphic.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"

namespace offroad {
using namespace eng;
ENG_REGISTER_COMPONENT(EarnedPointsPopup);

void EarnedPointsPopup::OnEnable() {
  if (FinishPanel::earnedPoints == 0) {
    gameObject()->SetActive(false);
    return;
  }
  ui::SetText(text, Localization::GetTranslation("you_won") + " " + std::to_string(FinishPanel::earnedPoints) + " " +
                        Localization::GetTranslation("points_uppercase"));
  // Cleared only after the text is built, so enabling the popup again does not announce the same
  // points.
  FinishPanel::earnedPoints = 0;
  Show(content, true);
}
}  // namespace offroad
