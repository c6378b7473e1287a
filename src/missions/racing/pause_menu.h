#pragma once
// The pause menu of the racing levels and the open world.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class PauseMenu : public eng::Behaviour {
 public:
  static inline bool gameIsPaused = false;

  eng::Ref<eng::GameObject> pauseMenuUI, restartButton, savedGamesButton;

  void Pause();
  void Resume();

  template <class V>
  void Visit(V& v) {
    v.field("pauseMenuUI", pauseMenuUI);
    v.field("restartButton", restartButton);
    v.field("savedGamesButton", savedGamesButton);
    v.method("Pause", &PauseMenu::Pause);
    v.method("Resume", &PauseMenu::Resume);
  }
};

}  // namespace offroad
