/*
 * Hands the chosen toy's id to the toys controller, then has the window refresh.
 */
#include "ownership/toy_button.h"

#include "ownership/car_setup_window.h"
#include "ownership/interior_toys_contoller.h"
#include "platform/core/reflect_json.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ToyButton);

void ToyButton::ChooseToy() {
  // The toy is set first, so the window's update runs after the change.
  if (InteriorToysContoller* toys = InteriorToysContoller::obj) toys->SetToy(id);
  if (CarSetupWindow* w = window) w->ToysUpdate();
}

}  // namespace offroad
