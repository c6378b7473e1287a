/*
 * Keeps a list of cars, drives at most one of them and parks the rest. The list is held by
 * references that can go null, so the methods that walk it first call RemoveMissingVehicles, which
 * also brings currentIndex back into range. FindVehicles refills the list by tag; ChangeVehicle
 * picks an index and applies it through DeactivateAllExceptActive, which switches cars and their
 * cameras together. FindVehicles alone activates nothing.
 */
#include "vehicle/vehicle_changer.h"

#include <algorithm>

#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using eng::Log;

void VehicleChanger::RemoveMissingVehicles() {
  // Walks backwards so that an erase doesn't shift entries still to be visited.
  for (int i = int(vehicles.size()) - 1; i >= 0; --i)
    if (!vehicles[size_t(i)]) vehicles.erase(vehicles.begin() + i);
  if (currentIndex < 0 || vehicles.empty()) currentIndex = 0;
  // With the index at 3 of four cars, losing one leaves size 3 and moves the index to 2.
  if (!vehicles.empty() && currentIndex >= int(vehicles.size())) currentIndex = int(vehicles.size()) - 1;
}

void VehicleChanger::FindVehicles() {
  RemoveMissingVehicles();
  // The tag search sees only active objects, so a listed car whose object is
  // inactive is dropped here.
  for (int i = int(vehicles.size()) - 1; i >= 0; --i) {
    // The entry is used without a test, which relies on the sweep at the top of this method.
    const eng::GameObject* go = vehicles[size_t(i)]->gameObject();
    if (go->tag == vehicleTag && !go->activeInHierarchy()) vehicles.erase(vehicles.begin() + i);
  }
  for (eng::GameObject* go : eng::GameObject::FindGameObjectsWithTag(vehicleTag)) {
    auto* vc = go->GetComponent<VehicleController>();
    // Trailers carry a VehicleController too, but they are not offered for driving.
    if (!vc || vc->trailer.isTrailer) continue;
    auto it = std::find_if(vehicles.begin(), vehicles.end(), [vc](const Ref<VehicleController>& r) { return r.get() == vc; });
    if (it == vehicles.end()) vehicles.emplace_back(vc);
  }
  // Dropping inactive cars may have left currentIndex past the end; this second sweep corrects it.
  RemoveMissingVehicles();
}

VehicleController* VehicleChanger::CurrentVehicle() {
  RemoveMissingVehicles();
  if (vehicles.empty()) return nullptr;
  if (currentIndex >= int(vehicles.size())) currentIndex = 0;
  return vehicles[size_t(currentIndex)];
}

VehicleController* VehicleChanger::ActiveVehicleController() {
  RemoveMissingVehicles();
  if (deactivateAll || vehicles.empty()) return nullptr;
  return CurrentVehicle();
}

void VehicleChanger::ChangeVehicle(int index) {
  RemoveMissingVehicles();
  // A negative index would leave no car active: it wraps to the first, as
  // one past the end does.
  currentIndex = index < 0 || index >= int(vehicles.size()) ? 0 : index;
  if (!vehicles.empty()) DeactivateAllExceptActive();
}

// Looks up the car's index and switches to it; a car that isn't listed leaves the selection as it
// was.
void VehicleChanger::ChangeVehicle(VehicleController* v) {
  RemoveMissingVehicles();
  for (size_t i = 0; i < vehicles.size(); ++i) {
    if (vehicles[i].get() == v) {
      ChangeVehicle(int(i));
      return;
    }
  }
}

VehicleController* VehicleChanger::NearestVehicleFrom(const eng::GameObject& o) {
  RemoveMissingVehicles();
  VehicleController* best = nullptr;
  float bestD = Mathf::Infinity;
  Vector3 p = o.transform()->position();
  for (auto& r : vehicles) {
    VehicleController* v = r;
    if (!v->gameObject()->activeInHierarchy()) continue;
    float d = Vec3::Distance(v->transform()->position(), p);
    // The strict comparison keeps the earlier car in the list when two are equally far away.
    if (d < bestD) {
      bestD = d;
      best = v;
    }
  }
  return best;
}

void VehicleChanger::DeactivateAllExceptActive() {
  RemoveMissingVehicles();
  for (size_t i = 0; i < vehicles.size(); ++i) {
    VehicleController* v = vehicles[i];
    // With deactivateAll set no index matches, so even the selected car is parked.
    bool on = int(i) == currentIndex && !deactivateAll;
    v->SetActive(on);
    SetCameras(v, on);
  }
}

// Leaves currentIndex and deactivateAll untouched, so the selection survives and a later
// ChangeVehicle can switch a car on again.
void VehicleChanger::DeactivateAllIncludingActive() {
  RemoveMissingVehicles();
  for (auto& r : vehicles) {
    r->SetActive(false);
    SetCameras(r, false);
  }
}

void VehicleChanger::SetCameras(VehicleController* vehicle, bool state) {
  if (!vehicle) return;
  for (eng::Camera* c : vehicle->gameObject()->GetComponentsInChildren<eng::Camera>(true))
    c->gameObject()->SetActive(state);
}

ENG_REGISTER_COMPONENT(VehicleChanger);

}  // namespace offroad
