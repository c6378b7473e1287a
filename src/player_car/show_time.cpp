/*
 * Copies the day clock's string to a dashboard text while camera 1 is current, and hides the text
 * once another camera takes over.
 */
#include "player_car/show_time.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "world/game_time.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(ShowTime);

void ShowTime::Update() {
  CameraChanger* changer = CameraChanger::obj;
  Text* text = textmesh;
  if (!changer || !text) return;
  const int camera = changer->currentCamera;
  if (GameTime::obj && camera == 1) {
    if (counter == 0) {
      text->SetText(GameTime::obj->oclockstring);
      counter = 1;
    } else {
      counter = counter >= 6 ? 0 : counter + 1;
    }
    if (camera != lastCameraID) {
      text->gameObject()->SetActive(true);
      lastCameraID = camera;
    }
  } else if (camera != lastCameraID) {
    // Back at zero, the counter makes the first cabin frame write the current time before the text
    // is shown again.
    counter = 0;
    text->gameObject()->SetActive(false);
    lastCameraID = camera;
  }
}

}  // namespace offroad
