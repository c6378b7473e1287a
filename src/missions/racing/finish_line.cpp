/*
 * Ends the race on the first vehicle collider to cross the line. The crossing is reported to the
 * achievements and the clock stops; the result panel opens only if the timer's goldCountdown is
 * still set at that moment.
 */
#include "missions/racing/finish_line.h"

#include "missions/mission_points.h"
#include "missions/racing/finish_panel.h"
#include "missions/racing/timer.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "services/achievements.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(FinishLine);

void FinishLine::Awake() { checkPointManager = FindObjectOfType<CheckPointManager>(); }

void FinishLine::OnTriggerEnter(Collider* other) {
  // One crossing per race: the car's several colliders enter one after another.
  if (!IsVehicleCollider(other) || crossed_) return;
  crossed_ = true;
  Achievements::RaceFinished();
  Finish();
  if (finishSFX) finishSFX->Play();
}

void FinishLine::Finish() {
  Timer::stopTime = true;
  // The last gate is hidden here because no further gate follows to take over from it.
  if (CheckPointManager* m = checkPointManager; m && !m->checkPoints.empty()) Show(m->checkPoints.back(), false);
  if (Timer::obj && Timer::obj->goldCountdown && FinishPanel::obj) FinishPanel::obj->ActivateFinishPanel();
}

}  // namespace offroad
