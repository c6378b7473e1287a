/*
 * Drives the steering-wheel tab from enable to disable, with one button for each wheel id. Picking
 * a wheel sets selectedSteeringWheel and the id on ChangeSteeringWheel::obj, while the saved
 * choice stays in keys::SelectedSteeringWheel under the selected car. Buying acts on the wheel
 * being looked at, and disabling puts the saved id back on the car before the buttons go.
 */
#include "ownership/upgrade_steering_wheel_panel.h"

#include <string>

#include "ownership/change_steering_wheel.h"
#include "ownership/custom_item_shop.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/steering_wheel_button.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(UpgradeSteeringWheelPanel);

namespace {

// Changes what the car shows without saving it; without a live ChangeSteeringWheel nothing
// happens.
void Preview(int id) {
  if (ChangeSteeringWheel* c = ChangeSteeringWheel::obj) c->id = id;
}

}  // namespace

void UpgradeSteeringWheelPanel::OnEnable() {
  // The tab opens on the selected car's saved wheel, so UpdateButtons below marks that one first.
  selectedSteeringWheel = keys::SelectedSteeringWheel.Get(keys::SelectedCar.Get());
  DestoyButtons();
  const auto made = custom::BuildButtons(buttonTemplate, buttonsParent, kWheels, "SteeringWheel");
  for (int i = 0; i < kWheels; ++i) {
    GameObject* go = made[size_t(i)];
    SteeringWheelButton* b = go ? go->GetComponentInChildren<SteeringWheelButton>(true) : nullptr;
    // A missing object or component leaves this id's slot null, which later loops pass over.
    if (!b) continue;
    b->id = i;
    b->upgradeSteeringWheelPanel = this;
    if (Text* t = b->idText)
      t->SetText(i == 0 ? Localization::GetTranslation("base_steering_wheel") : std::to_string(i));
    instantiatedButtons[size_t(i)] = b;
  }
  UpdateButtons();
}

void UpgradeSteeringWheelPanel::OnDisable() {
  RestoreSteeringWheel();
  DestoyButtons();
}

void UpgradeSteeringWheelPanel::Select(int id) {
  // Ownership decides whether the pick is kept; the preview on the next line happens either way.
  custom::SelectIfOwned(custom::kSteeringWheels, id);
  Preview(id);
  selectedSteeringWheel = id;
  UpdateButtons();
}

void UpgradeSteeringWheelPanel::UpdateButtons() {
  const bool forSale = !custom::IsOwned(custom::kSteeringWheels, selectedSteeringWheel);
  Button* buy = buyButton;
  Show(buy ? buy->gameObject() : nullptr, forSale);
  if (buy && forSale) buy->interactable = custom::BuyPressable();
  for (auto& ref : instantiatedButtons)
    if (SteeringWheelButton* b = ref)
      custom::MarkButton(custom::kSteeringWheels, b->id, selectedSteeringWheel, b->gameObject(), {b->selected, b->idText});
}

void UpgradeSteeringWheelPanel::BuySteeringWheel() {
  // A refused purchase leaves the preview, the selection and the buttons as they were.
  if (!custom::Buy(custom::kSteeringWheels, selectedSteeringWheel, purchaseNeededCurrencyPanel)) return;
  Preview(selectedSteeringWheel);
  if (Button* buy = buyButton) Show(buy->gameObject(), false);
  UpdateButtons();
}

void UpgradeSteeringWheelPanel::RestoreSteeringWheel() {
  Preview(keys::SelectedSteeringWheel.Get(keys::SelectedCar.Get()));
}

void UpgradeSteeringWheelPanel::DestoyButtons() {
  std::vector<Ref<GameObject>> roots;
  // Collects the button objects first and empties the slots, so no slot still refers to a button
  // when the objects are destroyed.
  for (auto& b : instantiatedButtons) {
    if (SteeringWheelButton* r = b) roots.emplace_back(r->gameObject());
    b = nullptr;
  }
  custom::DestroyButtons(roots);
}

}  // namespace offroad
