/*
 * Passes a press on a rim button to the rim panel, along with the button's id.
 */
#include "ownership/rim_button.h"

#include "ownership/upgrade_rims_panel.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(RimButton);

void RimButton::SelectRims() {
  if (UpgradeRimsPanel* p = upgradeRimsPanel) p->Select(id);
}

}  // namespace offroad
