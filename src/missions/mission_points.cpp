/*
 * Turns the many collider events of one car into a single arrival and a single departure, and
 * holds the helpers that mission points share. A point passes its trigger callbacks to
 * VehicleColliders, which filters them through IsVehicleCollider and remembers what is inside. The
 * overloaded show and hide helpers skip empty references, so a point can leave optional scene
 * objects unset.
 */
#include "missions/mission_points.h"

#include <algorithm>

#include "missions/boxes_controller.h"
#include "missions/mission_links.h"
#include "missions/mission_info.h"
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
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"

namespace offroad {

using namespace points;

namespace points {

MissionsController* Engine() { return MissionsController::obj.get(); }
MainGameManager* Manager() { return MainGameManager::obj.get(); }

void SetActive(const eng::Ref<eng::GameObject>& o, bool v) {
  if (o) o->SetActive(v);
}
void SetActive(const eng::Ref<eng::Animator>& a, bool v) {
  if (a) a->gameObject()->SetActive(v);
}
void SetChildActive(eng::GameObject* go, std::string_view name, bool v) {
  if (eng::Transform* t = go->transform()->Find(name)) t->gameObject()->SetActive(v);
}

// Switches a point's own trigger, renderer and component off while the
// object stays in the world.
void DisablePointParts(eng::Behaviour* point) {
  // Goes through the components of this one object, so child objects such as a map indicator are
  // left as they are.
  for (auto& c : point->gameObject()->components()) {
    if (auto* r = dynamic_cast<eng::Renderer*>(c.get())) r->SetEnabled(false);
    if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->SetEnabled(false);
  }
  point->SetEnabled(false);
}

// The character template created for a point: at `pose` under `parent`.
eng::Animator* CreateCharacter(const std::string& name, eng::Transform* pose, eng::Transform* parent) {
  auto prefab = eng::Resources::Load<eng::Prefab>("Characters/" + name);
  if (!prefab) return nullptr;
  // Without a pose the character is created under the parent alone and takes its placement from
  // there.
  eng::GameObject* go = pose ? eng::Instantiate(*prefab, pose->position(), pose->rotation(), parent)
                             : eng::Instantiate(prefab, parent);
  if (!go) return nullptr;
  eng::Animator* a = go->GetComponent<eng::Animator>();
  // A template without an Animator on its root gets one, so a null result means that the template
  // was missing or could not be created.
  if (!a) a = go->AddComponent<eng::Animator>();
  return a;
}

void ShowMinimap(bool shown) {
  if (MainGameManager* mgr = Manager()) Show(mgr->map.get(), shown);
}
}  // namespace points

void SetWaving(eng::Animator* character, bool waving) {
  // The parameter is checked first because character templates can have different animator
  // controllers.
  if (character && character->gameObject()->activeInHierarchy() && character->HasParameter("isWaving"))
    character->SetBool("isWaving", waving);
}

// The car's colliders sit on its body child; the tag is on the car's root.
bool IsVehicleCollider(eng::Collider* c) {
  if (!c) return false;
  if (c->gameObject()->CompareTag("Vehicle")) return true;
  eng::Rigidbody* rb = c->attachedRigidbody();
  return rb && rb->gameObject()->CompareTag("Vehicle");
}

bool VehicleColliders::Enter(eng::Collider* c) {
  if (!IsVehicleCollider(c)) return false;
  // Read before the insertion below, which would make the answer false. For colliders A and B:
  // Enter(A) is true, Enter(B) false, Exit(A) false and Exit(B) true.
  const bool first = !Any();
  if (std::find(inside_.begin(), inside_.end(), c) == inside_.end()) inside_.push_back(c);
  return first;
}

bool VehicleColliders::Exit(eng::Collider* c) {
  if (!IsVehicleCollider(c)) return false;
  auto it = std::find(inside_.begin(), inside_.end(), c);
  // An exit without a recorded enter, as after Clear, must not be reported as the car leaving.
  if (it == inside_.end()) return false;
  inside_.erase(it);
  return !Any();
}

bool VehicleColliders::Any() {
  // Colliders destroyed while inside are dropped here, so they can't keep the car counted as
  // present.
  std::erase_if(inside_, [](const eng::Ref<eng::Collider>& r) { return !r; });
  return !inside_.empty();
}

eng::Collider* VehicleColliders::First() { return Any() ? inside_.front().get() : nullptr; }

}  // namespace offroad
