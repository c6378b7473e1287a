/*
 * Hands the race from one gate to the next when a vehicle drives through. Enabling a gate also
 * shows its paired trigger object; the first accepted hit hides that object, asks the manager for
 * the next gate, swaps the HUD messages and plays the sound.
 */
#include "missions/racing/check_point.h"

#include "missions/mission_points.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(CheckPoint);

void CheckPoint::Start() {
  checkPointManager = CheckPointManager::obj;
  if (SceneManager::GetActiveScene().name != "MainMenu")
    if (GameObject* sfx = GameObject::Find("CheckPoint_SFX")) checkPointSFX = sfx->GetComponent<AudioSource>();
}

void CheckPoint::OnEnable() { Show(triggerToEnable, true); }

void CheckPoint::OnTriggerEnter(Collider* other) {
  // The car's several colliders enter in one step: only the first counts,
  // since the gate is hidden by it.
  if (!IsVehicleCollider(other) || !gameObject()->activeInHierarchy()) return;
  Show(triggerToEnable, false);
  // The reference cached in Start can be null, so the current static instance is the fallback.
  CheckPointManager* manager = checkPointManager ? checkPointManager.get() : CheckPointManager::obj.get();
  if (!manager) return;
  manager->ActivateNextCheckpoint();
  Show(manager->checkPointText, true);
  Show(manager->wrongWayText, false);
  Show(manager->checkpointArrow, false);
  if (checkPointSFX) checkPointSFX->Play();
  // The delayed call runs on the manager and captures its own reference to the text, so it needs
  // nothing from this gate.
  Ref<GameObject> text = manager->checkPointText;
  manager->Invoke([text] { Show(text, false); }, 1.5f);
}

}  // namespace offroad
