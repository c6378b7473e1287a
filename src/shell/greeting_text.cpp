/*
 * Composes the greeting from two translations and the stored character name each time the object
 * is enabled, so a changed name appears at the next enable. Without a Text on the same object
 * nothing happens.
 */
#include "shell/greeting_text.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/ui/graphic.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(GreetingText);

void GreetingText::OnEnable() {
  if (Text* t = gameObject()->GetComponent<Text>())
    t->SetText(Localization::GetTranslation("nice_to_meet_you") + " " + keys::CharacterName.Get() + "\n" +
               Localization::GetTranslation("job_is_not_easy"));
}

}  // namespace offroad
