/*
 * Moves a marker around a circular area and switches its map icon as a vehicle enters or leaves.
 * Trigger events set enteredTrigger and restyle the map button through ApplyInside; Update reads
 * the flag to place the marker. Outside, the marker follows the car along the edge every frame;
 * inside, it goes back once to the position stored in OnEnable.
 */
#include "world/search_area_controller.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "shell/core/show.h"
#include "world/map_marker.h"
#include "world/map_marker_canvas.h"
#include "world/minimap_element_button.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SearchAreaController);

namespace {
// Being inside shows the big icon and turns off the marker's indicator, the little icon and the
// button's clicks; leaving reverses all four.
void ApplyInside(MinimapElementButton* b, bool inside) {
  if (!b) return;
  if (MapMarker* owner = b->ownerMarker.get()) owner->showIndicator = !inside;
  Show(b->bigIcon, inside);
  if (eng::Image* little = b->littleIcon.get()) little->SetEnabled(!inside);
  if (eng::Button* button = b->button.get()) button->interactable = !inside;
}
}  // namespace

void SearchAreaController::OnEnable() {
  if (marker) markerOriginalPosition = marker->position();
}

// Heights are left out of the direction. For an area at the origin, a car at (30, 2, 40) and r =
// 10, the direction is (0.6, 0, 0.8) and the result (6, 5, 8). With the car over the centre the
// marker sits at the centre.
eng::Vector3 SearchAreaController::EdgePoint(const eng::Vector3& area, const eng::Vector3& c, float r) {
  eng::Vector3 u(c.x - area.x, 0, c.z - area.z);
  const float len = std::sqrt(u.x * u.x + u.z * u.z);
  u = len > 1e-5f ? u / len : eng::Vector3(0, 0, 0);
  return {area.x + u.x * r, c.y + 3, area.z + u.z * r};
}

void SearchAreaController::FindButton() {
  if (minimapElementButton) return;
  eng::GameObject* parent = mapElementsParent.get();
  // The map's icons live under the marker canvas when none is named.
  if (!parent && MapMarkerCanvas::obj) parent = MapMarkerCanvas::obj->mapElementsParent.get();
  if (!parent) return;
  for (MinimapElementButton* b : parent->GetComponentsInChildren<MinimapElementButton>(true)) {
    eng::Transform* up = b->transform()->parent();
    // The loop does not stop at a match, so the last matching button wins.
    if (up && up->gameObject()->name.find("MinimapPrefab_SearchArea") != std::string::npos) minimapElementButton = b;
  }
}

// Runs for enter and for every stay event; the flag lets only the first one do the work.
void SearchAreaController::Entered(eng::Collider* other) {
  if (enteredTrigger || !other || other->gameObject()->tag != "Vehicle") return;
  FindButton();
  ApplyInside(minimapElementButton.get(), true);
  enteredTrigger = true;
}

void SearchAreaController::OnTriggerExit(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "Vehicle") return;
  FindButton();
  ApplyInside(minimapElementButton.get(), false);
  enteredTrigger = false;
}

void SearchAreaController::Update() {
  eng::Transform* m = marker.get();
  if (!m) return;
  if (enteredTrigger) {
    // set limits the move to once per visit, and the code below clears it when the car is outside
    // again.
    if (!set) {
      m->SetPosition(markerOriginalPosition);
      set = true;
    }
    return;
  }
  if (!car && SpawnCar::obj && SpawnCar::obj->createdCar) car = SpawnCar::obj->createdCar->transform();
  if (!car) return;
  m->SetPosition(EdgePoint(transform()->position(), car->position(), radius));
  set = false;
}

}  // namespace offroad
