/*
 * Switches the listed objects off each time the component is enabled, provided the active scene is
 * MainMenu; empty references are skipped.
 */
#include "shell/disable_objects_in_main_menu.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"

namespace offroad {

ENG_REGISTER_COMPONENT(DisableObjectsInMainMenu);

void DisableObjectsInMainMenu::OnEnable() {
  if (eng::SceneManager::GetActiveScene().name != "MainMenu") return;
  for (auto& o : objectsToDisable)
    if (o) o->SetActive(false);
}

}  // namespace offroad
