#include "shell/interface_settings.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(InterfaceSettings);

bool InterfaceSettings::StoredOn() const { return keys::Minimap.Get() == 0; }

void InterfaceSettings::Store(bool on) {
  keys::Minimap.Set(on ? 0 : 1);
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  // At a venue the minimap stays hidden until the car drives out.
  Show(m->map.get(), on && !m->IsCarAtVenue());
}

}  // namespace offroad
