/*
 * Asks LevelManager for the movement hint when a vehicle enters; HintMoveBtn sets the stored key
 * tested here, so it shows once.
 */
#include "missions/racing/hint_script2.h"

#include "missions/mission_points.h"
#include "missions/racing/level_manager.h"
#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {
ENG_REGISTER_COMPONENT(HintScript2);

void HintScript2::OnTriggerEnter(eng::Collider* other) {
  if (!IsVehicleCollider(other) || keys::ThirdHintShown.Get() != 0 || !LevelManager::obj) return;
  LevelManager::obj->HintMoveBtn();
}
}  // namespace offroad
