/*
 * Hangs the stored toys in the current car's cabin slots and changes the stored choice. SelectSlot
 * picks the slot, SetToy writes or deletes its stored id, and UpdateToys rebuilds the toys from
 * the store. Awake fills in missing camera poses and then does the first build.
 */
#include "ownership/interior_toys_contoller.h"

#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(InteriorToysContoller);
ENG_STATIC_RESET([] { InteriorToysContoller::obj = nullptr; });

int StoredToyInSlot(int slot) {
  // Toy 0 is a valid id, so a slot with nothing stored is recognised by its missing key.
  if (!keys::SelectedInteriorToySlot.Exists(slot)) return -1;
  const int id = keys::SelectedInteriorToySlot.Get(slot);
  ContentManager* cm = ContentManager::obj;
  if (!cm || id < 0 || size_t(id) >= cm->interiorToys.size()) return -1;
  return id;
}

void InteriorToysContoller::Awake() {
  obj = this;
  for (InteriorToy& s : toysSlots) {
    Transform* slot = s.slot;
    // A camera position other than zero was set by hand and is kept.
    if (!slot || Vec3::SqrMagnitude(s.interiorCameraPosition) > 0) continue;
    Transform* pose = slot->Find("CameraPose");
    Transform* cameras = transform()->Find("Cameras");
    if (!pose) continue;
    // The cabin camera hangs under the car's camera rig.
    Transform* frame = cameras ? cameras : transform();
    s.interiorCameraPosition = frame->InverseTransformPoint(pose->position());
    // The pose's rotation relative to the frame: with the frame at yaw 90 and the pose at yaw 120,
    // the result is yaw 30.
    s.interiorCameraRotation = Quat::ToEuler(Quat::Inverse(frame->rotation()) * pose->rotation());
  }
  UpdateToys();
}

void InteriorToysContoller::OnDestroy() {
  // Another controller may have registered since, and its entry must survive.
  if (obj.get() == this) obj = nullptr;
}

void InteriorToysContoller::SelectSlot(int slot) { selectedSlot = slot; }

void InteriorToysContoller::SetToy(int toyId) {
  // SelectSlot accepts any number, so the range is checked here before the store is touched.
  if (selectedSlot < 0 || selectedSlot >= kSlots) return;
  if (toyId < 0)
    keys::SelectedInteriorToySlot.Delete(selectedSlot);
  else
    keys::SelectedInteriorToySlot.Set(selectedSlot, toyId);
  UpdateToys();
}

void InteriorToysContoller::UpdateToys() {
  ContentManager* cm = ContentManager::obj;
  // Bounded by both sizes: toysSlots is set per car, while instantiatedToys has kSlots entries.
  for (size_t s = 0; s < toysSlots.size() && s < size_t(kSlots); ++s) {
    if (GameObject* old = instantiatedToys[s]) Destroy(old);
    instantiatedToys[s] = nullptr;
    const int id = StoredToyInSlot(int(s));
    Transform* slot = toysSlots[s].slot;
    if (id < 0 || !slot || !cm) continue;
    auto prefab = Resources::Load<Prefab>(cm->interiorToys[size_t(id)].resourceNameToy);
    if (!prefab) {
      Log::Warning("toy template " + cm->interiorToys[size_t(id)].resourceNameToy + " is missing");
      continue;
    }
    instantiatedToys[s] = Instantiate(prefab, slot);
  }
}

void InteriorToysContoller::ResetToysScale() {
  for (InteriorToy& s : toysSlots)
    if (Transform* t = s.slot) t->SetLocalScale(baseScale);
}

void InteriorToysContoller::ShrinkToysScale() {
  // Sets the slot's scale outright, so repeated calls stay at 0.6 instead of shrinking further.
  for (InteriorToy& s : toysSlots)
    if (Transform* t = s.slot) t->SetLocalScale(Vector3(0.6f));
}

}  // namespace offroad
