/*
 * Spawns and removes the boxes shown beside a mission point. The CargoPoint methods pass the
 * point's slot and object lists to the local helpers, which do the work. Each new preview first
 * destroys the one before, so repeated calls replace boxes and do not pile them up.
 */
#include "missions/cargo_point.h"

#include <algorithm>

#include "missions/box_controller.h"
#include "missions/mission_info.h"
#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/missions_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"

namespace offroad {

namespace {

void DestroyPreview(std::vector<eng::Ref<eng::GameObject>>& objects) {
  for (auto& o : objects)
    if (o) eng::Destroy(o.get());
  objects.clear();
}

bool HasSlots(const std::vector<eng::Ref<eng::Transform>>& slots) {
  // A list that holds only null references counts as having no slots.
  return std::any_of(slots.begin(), slots.end(), [](const auto& s) { return bool(s); });
}

// Shows `count` boxes of the point's cargo beside it. The preview never uses a
// car slot's override: there is no car slot here.
void SpawnPreview(std::vector<eng::Ref<eng::GameObject>>& objects, const std::vector<eng::Ref<eng::Transform>>& slots,
                  int count, const std::string& name, Employer employer) {
  // Runs ahead of the early returns, so a count of 0 clears the old preview and shows nothing.
  DestroyPreview(objects);
  if (count <= 0 || !HasSlots(slots)) return;
  auto prefab =
      eng::Resources::Load<eng::Prefab>("Boxes/" + BoxController::GetResolvedBoxResourceName(name, employer, nullptr));
  if (!prefab) return;
  for (const auto& slot : slots) {
    // The limit is on boxes spawned, not slots visited, so a null slot does not use up the count.
    // With slots A, null, B and a count of 2, both A and B get a box; with a count of 5 there are
    // still only those two.
    if (int(objects.size()) >= count) break;
    if (!slot) continue;
    if (eng::GameObject* box = eng::Instantiate(prefab, slot.get())) {
      BoxController::SetCollidersEnabled(box, false);
      objects.push_back(box);
    }
  }
}
}  // namespace

void CargoPoint::DestroyCargoPreview() { DestroyPreview(cargoPreviewObjects); }
bool CargoPoint::HasCargoPreviewSlots() const { return HasSlots(cargoPreviewSlots); }
void CargoPoint::ShowCargo(int count, const std::string& boxName, Employer employer) {
  SpawnPreview(cargoPreviewObjects, cargoPreviewSlots, count, boxName, employer);
}

}  // namespace offroad
