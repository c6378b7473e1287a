/*
 * Forwards a part's physics callbacks to the prop above it, where the shared state is kept.
 */
#include "missions/treasures/special_collision_object_child.h"

#include "missions/treasures/special_collision_object.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/physics/physics.h"

namespace offroad {
ENG_REGISTER_COMPONENT(SpecialCollisionObjectChild);

// Looked up once, so the part must already sit under its prop; if none is found, both handlers do
// nothing.
void SpecialCollisionObjectChild::Awake() { specialCollisionObject = GetComponentInParent<SpecialCollisionObject>(); }

void SpecialCollisionObjectChild::OnTriggerEnter(eng::Collider* other) {
  if (specialCollisionObject) specialCollisionObject->EnteredTrigger(other);
}

void SpecialCollisionObjectChild::OnCollisionEnter(const eng::Collision& collision) {
  if (specialCollisionObject) specialCollisionObject->EnteredCollision(collision);
}
}  // namespace offroad
