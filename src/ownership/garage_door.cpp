/*
 * Publishes the garage door through a static reference, by which the entry point reaches its
 * animator, and shows or hides the collider object that blocks the doorway.
 */
#include "ownership/garage_door.h"

#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GarageDoor);
ENG_STATIC_RESET([] { GarageDoor::obj = nullptr; });

void GarageDoor::Awake() { obj = this; }

void GarageDoor::ActivateCollider() { Show(doorCollider.get(), true); }

void GarageDoor::DeactivateCollider() { Show(doorCollider.get(), false); }

}  // namespace offroad
