#include "shell/caution_text.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CautionText);

void CautionText::Update() {
  eng::Text* text = gameObject()->GetComponent<eng::Text>();
  if (!text) return;
  // The eased step uses the physics step, as the flash was tuned to.
  const float k = eng::Mathf::Clamp01(eng::Time::fixedDeltaTime);
  float r = text->color.r;
  r += ((red ? 1.0f : 0.0f) - r) * k;
  text->color = eng::Color(r, 0, 0, 1);
  if (red && r >= 0.7f) {
    ++number;
    red = false;
  } else if (!red && r <= 0.1f) {
    red = true;
  }
  if (number > 4) {
    number = 0;
    gameObject()->SetActive(false);
  }
}

}  // namespace offroad
