#pragma once
// The three kinds of mission point in the world: the start point where a
// waiting character offers a mission, the checkpoints the car reaches in
// order, and the destination. Checkpoints and destinations fire only when the
// player's car stands (nearly) still inside them; every point reacts only to
// colliders tagged "Vehicle".
#include <string>
#include <string_view>
#include <vector>

#include "missions/mission.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Animator;
class Behaviour;
class Collider;
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class MainGameManager;
class MissionsController;

// The car's colliders inside a trigger. A car with several colliders is
// inside until the last of them has left.
class VehicleColliders {
 public:
  // True when this enter is the car's first collider inside.
  bool Enter(eng::Collider* c);
  // True when this exit is the car's last collider leaving.
  bool Exit(eng::Collider* c);
  void Clear() { inside_.clear(); }
  bool Any();
  eng::Collider* First();

 private:
  std::vector<eng::Ref<eng::Collider>> inside_;
};

bool IsVehicleCollider(eng::Collider* c);
// The speed at or below which a stopped car counts as standing, in m/s.
inline constexpr float kStopSpeed = 1.0f;

// Sets a character's "isWaving" flag.
void SetWaving(eng::Animator* character, bool waving);

// Shared by the files of this group.
namespace points {

// The scene's mission engine and game manager, null when absent.
MissionsController* Engine();
MainGameManager* Manager();
// An optional object (or an animator's object) shown or hidden.
void SetActive(const eng::Ref<eng::GameObject>& o, bool v);
void SetActive(const eng::Ref<eng::Animator>& a, bool v);
// A named child, when the point has it.
void SetChildActive(eng::GameObject* go, std::string_view name, bool v);

// Switches a point's own trigger, renderer and component off while the
// object stays in the world.
void DisablePointParts(eng::Behaviour* point);

// The corner minimap (the game manager's map).
void ShowMinimap(bool shown);

// The character template created for a point: at `pose` under `parent`.
eng::Animator* CreateCharacter(const std::string& name, eng::Transform* pose, eng::Transform* parent);

}  // namespace points

}  // namespace offroad
