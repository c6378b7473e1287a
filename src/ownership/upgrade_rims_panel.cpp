/*
 * Builds the rim tab when it is enabled and takes it down when it is disabled. Select,
 * UpdateButtons and BuyRims work on selectedRims, the rim being looked at, owned or not. The car's
 * saved choice lives apart from it in keys::SelectedRims, read with the selected car as index.
 * What the car shows goes through ChangeWheels::obj, so a preview can differ from the saved choice
 * until RestoreRims writes the saved id back.
 */
#include "ownership/upgrade_rims_panel.h"

#include <string>

#include "ownership/change_wheels.h"
#include "ownership/custom_item_shop.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/rim_button.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(UpgradeRimsPanel);

namespace {

// Sets the id on the live wheel changer and saves nothing; with no such object the call does
// nothing.
void Preview(int id) {
  if (ChangeWheels* cw = ChangeWheels::obj) cw->id = id;
}

}  // namespace

void UpgradeRimsPanel::OnEnable() {
  selectedRims = keys::SelectedRims.Get(keys::SelectedCar.Get());
  // Clears the slots before refilling them, so enabling twice does not leave two sets of buttons.
  DestoyButtons();
  const auto made = custom::BuildButtons(buttonTemplate, buttonsParent, kRims, "Rim");
  for (int i = 0; i < kRims; ++i) {
    GameObject* go = made[size_t(i)];
    RimButton* b = go ? go->GetComponentInChildren<RimButton>(true) : nullptr;
    // The slot stays null here, and the loops over instantiatedButtons skip null slots.
    if (!b) continue;
    b->id = i;
    b->upgradeRimsPanel = this;
    if (Text* t = b->idText) t->SetText(i == 0 ? Localization::GetTranslation("base_rims") : std::to_string(i));
    instantiatedButtons[size_t(i)] = b;
  }
  UpdateButtons();
}

void UpgradeRimsPanel::OnDisable() {
  RestoreRims();
  DestoyButtons();
}

void UpgradeRimsPanel::Select(int id) {
  custom::SelectIfOwned(custom::kRims, id);
  Preview(id);
  selectedRims = id;
  UpdateButtons();
}

void UpgradeRimsPanel::UpdateButtons() {
  const bool owned = custom::IsOwned(custom::kRims, selectedRims);
  Button* buy = buyButton;
  Show(buy ? buy->gameObject() : nullptr, !owned);
  // Rim 0 hides the colour button even when it counts as owned.
  Show(changeRimsColorButton, selectedRims != 0 && owned);
  if (buy && !owned) buy->interactable = custom::BuyPressable();
  for (auto& ref : instantiatedButtons)
    if (RimButton* b = ref) custom::MarkButton(custom::kRims, b->id, selectedRims, b->gameObject(), {b->selected, b->idText});
  Show(changeRimsColorPanel, false);
}

void UpgradeRimsPanel::BuyRims() {
  if (!custom::Buy(custom::kRims, selectedRims, purchaseNeededCurrencyPanel)) return;
  Preview(selectedRims);
  if (Button* buy = buyButton) Show(buy->gameObject(), false);
  Show(changeRimsColorButton, true);
  // Recomputes the buy and colour buttons from ownership and re-marks the rim buttons.
  UpdateButtons();
}

void UpgradeRimsPanel::RestoreRims() { Preview(keys::SelectedRims.Get(keys::SelectedCar.Get())); }

void UpgradeRimsPanel::DestoyButtons() {
  std::vector<Ref<GameObject>> roots;
  for (auto& b : instantiatedButtons) {
    if (RimButton* r = b) roots.emplace_back(r->gameObject());
    b = nullptr;
  }
  custom::DestroyButtons(roots);
}

void UpgradeRimsPanel::OpenChangeRimsColor() { Show(changeRimsColorPanel, true); }
void UpgradeRimsPanel::CloseChangeRimsColor() { Show(changeRimsColorPanel, false); }

}  // namespace offroad
