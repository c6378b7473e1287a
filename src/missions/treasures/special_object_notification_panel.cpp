/*
 * Puts a picture into the notice and switches the notice's object off a tenth of a second after
 * its animation reports the end.
 */
#include "missions/treasures/special_object_notification_panel.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/ui/graphic.h"
#include "shell/core/ui_access.h"

namespace offroad {
ENG_REGISTER_COMPONENT(SpecialObjectNotificationPanel);

void SpecialObjectNotificationPanel::SetIcon(const std::shared_ptr<eng::Sprite>& icon) {
  // A null icon leaves the previous picture in place.
  if (icon) ui::SetSprite(objectIcon, icon);
}

void SpecialObjectNotificationPanel::AnimationEnded() {
  eng::Ref<eng::GameObject> self(gameObject());
  Invoke([self] { if (self) self->SetActive(false); }, 0.1f);
}
}  // namespace offroad
