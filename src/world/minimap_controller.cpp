/*
 * Looks up the player's icon by its tag component and moves it behind its siblings in order, so
 * that it is drawn over them. The search runs on enabling and is repeated from Update until the
 * icon exists.
 */
#include "world/minimap_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "world/minimap_template_player_reference.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MinimapController);
ENG_STATIC_RESET([] { MinimapController::obj = nullptr; });

void MinimapController::Awake() { obj = this; }

void MinimapController::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

void MinimapController::OnEnable() { SetIndexInHierarchy(); }

void MinimapController::Update() {
  // Once the icon is known this does nothing; MapMarkerCanvas raises it again itself after
  // building new icons.
  if (!playerIndicator) SetIndexInHierarchy();
}

void MinimapController::SetIndexInHierarchy() {
  if (!playerIndicator) {
    auto found = eng::FindObjectsOfType<MinimapTemplatePlayerReference>(true);
    if (found.empty()) return;
    playerIndicator = found.front()->transform();
  }
  if (eng::Transform* t = playerIndicator.get()) t->SetSiblingIndex(999);
}

}  // namespace offroad
