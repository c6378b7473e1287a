/*
 * Asks LevelManager for the second hint when a vehicle enters; SecondHint sets the stored key
 * tested here, so later entries do nothing.
 */
#include "missions/racing/hint_script.h"

#include "missions/mission_points.h"
#include "missions/racing/level_manager.h"
#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {
ENG_REGISTER_COMPONENT(HintScript);

void HintScript::OnTriggerEnter(eng::Collider* other) {
  if (!IsVehicleCollider(other) || keys::SecondHintShown.Get() != 0 || !LevelManager::obj) return;
  LevelManager::obj->SecondHint();
}
}  // namespace offroad
