#include "missions/treasures/treasure_object.h"

#include "missions/mission_links.h"
#include "missions/mission_points.h"
#include "missions/treasures/treasures_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"

namespace offroad {
ENG_REGISTER_COMPONENT(TreasureObject);

void TreasureObject::OnTriggerEnter(eng::Collider* other) {
  // The car's several colliders enter one after another: the first takes it.
  if (!IsVehicleCollider(other) || mission_links::TestDriveActive() || !gameObject()->activeInHierarchy()) return;
  gameObject()->SetActive(false);
  if (TreasuresController::obj) TreasuresController::obj->CollectTreasure(id);
}
}  // namespace offroad
