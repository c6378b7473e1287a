/*
 * Drives a tank slider towards one end while moving_ is set, then closes the panel after a short
 * wait. Derived panels supply the direction, the finishing text and the checkpoint to pass, so
 * filling and draining share this code. Open hides the driving controls and Close brings them
 * back.
 */
#include "missions/tank_panel.h"

#include "missions/mission_links.h"
#include "missions/mission_panels.h"
#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/game_ui_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "shell/sound_controller.h"
#include "shell/core/ui_access.h"
#include "player_car/change_camera_button.h"

namespace offroad {

namespace {

void SetButtonsShown(bool shown) {
  GameUIManager* ui = GameUIManager::obj.get();
  if (!ui) return;
  Show(ui->MobileControls.get(), shown);
  Show(ui->ChangeCameraButton.get(), shown);
  Show(ui->MoveCarButton.get(), shown);
}
}  // namespace

void TankPanel::Open() { SetButtonsShown(false); }

void TankPanel::Start(const char* movingTerm) {
  moving_ = true;
  if (fillTankButton) fillTankButton->interactable = false;
  if (SoundController::obj) SoundController::obj->PlayRefuelSound();
  ui::SetText(fillTankButtonText.get(), Term(movingTerm));
}

void TankPanel::Stop() {
  moving_ = false;
  if (SoundController::obj) SoundController::obj->StopRefuelSound();
}

void TankPanel::FixedUpdate() {
  if (!moving_ || !tankSlider) return;
  const float v = tankSlider->value() + Direction() * kTankFillRate * eng::Time::fixedDeltaTime;
  bool done = false;
  if (Direction() > 0 && v >= tankSlider->maxValue) {
    tankSlider->SetValue(tankSlider->maxValue);
    done = true;
  } else if (Direction() < 0 && v <= 0) {
    tankSlider->SetValue(0);
    done = true;
  } else {
    tankSlider->SetValue(v);
  }
  if (!done) return;
  ui::SetText(fillTankButtonText.get(), Term(DoneTerm()));
  // Clears moving_ before the wait, so the next physics step returns early instead of starting a
  // second closing routine.
  Stop();
  StartRoutine(CloseMenuAfterWait());
}

eng::Routine TankPanel::CloseMenuAfterWait() {
  co_await eng::Seconds(2);
  Close();
}

// Passes the checkpoint first, then restores the screen. The map comes back only when the stored
// Minimap value is 0.
void TankPanel::Close() {
  PassCheckPoint();
  SetButtonsShown(true);
  gameObject()->SetActive(false);
  if (MainGameManager* mgr = MainGameManager::obj.get()) {
    Show(mgr->topBar.get(), true);
    if (keys::Minimap.Get() == 0) Show(mgr->map.get(), true);
  }
}

}  // namespace offroad
