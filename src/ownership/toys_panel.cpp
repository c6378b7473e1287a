/*
 * Sells the three toys offered at the current gas station and previews them. The methods take an
 * offer, a position from 0 to 2 on the panel, which OfferedToy turns into a catalogue id through
 * the station's list. OnEnable fills in pictures and prices, then UpdateToys sets the buttons and
 * marks; BuyToy calls UpdateToys again after a purchase.
 */
#include "ownership/toys_panel.h"

#include <string>

#include "ownership/fuel_controller.h"
#include "ownership/gas_station_point.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/saturating.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"

namespace offroad {
using namespace eng;
using namespace gas_station;

ENG_REGISTER_COMPONENT(ToysPanel);

namespace {

const Toys* ToyOf(int id) {
  ContentManager* cm = ContentManager::obj;
  return cm && id >= 0 && size_t(id) < cm->interiorToys.size() ? &cm->interiorToys[size_t(id)] : nullptr;
}

}  // namespace

// With station ids {4, 7, 9}, offer 1 gives 7 and offer 3 gives -1. An id outside the catalogue
// also becomes -1, which ToyOf turns into null for the callers.
int ToysPanel::OfferedToy(int offer) {
  GasStationPoint* station = GasStationPoint::obj;
  if (!station || offer < 0 || size_t(offer) >= station->toysIds.size()) return -1;
  const int id = station->toysIds[size_t(offer)];
  return ToyOf(id) ? id : -1;
}

void ToysPanel::OnEnable() {
  Image* images[3] = {toy1, toy2, toy3};
  Text* prices[3] = {toy1Price, toy2Price, toy3Price};
  for (int i = 0; i < 3; ++i) {
    const Toys* t = ToyOf(OfferedToy(i));
    if (images[i] && t) images[i]->sprite = t->toySprite;
    // An empty offer gets a blank price, so no price from another station lingers; its picture is
    // left alone.
    if (prices[i]) prices[i]->SetText(t ? std::to_string(t->toyPrice) : "");
  }
  UpdateToys();
}

void ToysPanel::UpdateToys() {
  Button* buttons[3] = {toy1BuyButton, toy2BuyButton, toy3BuyButton};
  GameObject* marks[3] = {toy1Purchased, toy2Purchased, toy3Purchased};
  for (int i = 0; i < 3; ++i) {
    const int id = OfferedToy(i);
    const Toys* t = ToyOf(id);
    const bool owned = t && keys::PurchasedToy.Get(id) == 1;
    Button* b = buttons[i];
    if (b) b->gameObject()->SetActive(t && !owned);
    Show(marks[i], owned);
    if (!b || !t || owned) continue;
    // Once the tutorial is passed the button stays pressable even without enough gems, so that
    // BuyToy can open the shortfall panel. Before that, too few gems disable it.
    const bool canBuy = keys::TutorialPassed.IsSet() || Gems() >= t->toyPrice;
    b->interactable = canBuy;
    SetLabel(b->GetComponentInChildren<Text>(true), canBuy ? "buy" : "not_enough_gems");
  }
}

void ToysPanel::BuyToy(int offer) {
  if (TestDriveController::IsTestDriveActive()) return;
  const int id = OfferedToy(offer);
  const Toys* t = ToyOf(id);
  if (!t) return;
  if (Gems() < t->toyPrice) {
    // The panel is told how much is missing: a price of 50 with 30 gems gives 20. Nothing has been
    // bought or charged at this point.
    ShowCurrencyShortfall(purchaseNeededCurrencyPanel, ShortfallTitle::Toy, SaturatingSub(t->toyPrice, Gems()), true);
    return;
  }
  keys::PurchasedToy.Set(id, 1);
  SubtractGems(t->toyPrice);
  // Follows both the ownership mark and the payment, because the buttons depend on each of them.
  UpdateToys();
  if (!UfoChaseRuns()) {
    venue::SaveCarStateFromCar();
    venue::MarkNeedSync();
  }
  if (keys::ToyTutorial.Get() == 0) {
    CloseGasStationShop();
    if (MainGameManager* mgm = MainGameManager::obj) Show(mgm->toyTutorialPanel0, true);
  }
}

void ToysPanel::PreviewToy(int offer) {
  const Toys* t = ToyOf(OfferedToy(offer));
  if (!t) return;
  // Removes the earlier preview first, so at most one toy hangs under toyParent. It also hides the
  // camera, which is why the camera is shown only afterwards.
  DestroyPreview();
  Show(previewCamera, true);
  Show(previewPanel, true);
  if (auto prefab = Resources::Load<Prefab>(t->resourceNameToyPreview)) previewToyObject = Instantiate(prefab, toyParent);
}

void ToysPanel::DestroyPreview() {
  if (GameObject* p = previewToyObject) Destroy(p);
  previewToyObject = nullptr;
  Show(previewCamera, false);
}

void ToysPanel::CloseGasStationShop() {
  Show(gasStationShop, false);
  if (FuelController::obj) FuelController::obj->CloseGasStation(true);
}

}  // namespace offroad
