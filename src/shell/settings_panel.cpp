/*
 * Leaves the panel for the list chosen by fromCarsPanel, which is the levels list until set
 * otherwise.
 */
#include "shell/settings_panel.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SettingsPanel);

void SettingsPanel::Back() {
  Show(fromCarsPanel ? carsPanel.get() : levelsPanel.get(), true);
  Show(gameObject(), false);
}

}  // namespace offroad
