/*
 * Holds the ownership, purchase and button rules, written against an ItemKeys pair so that one
 * code serves both kinds of item. Ownership is stored by item and the choice by car, and IsOwned
 * counts item 0 as owned without a stored status.
 */
#include "ownership/custom_item_shop.h"

#include "ownership/purchase_needed_panel.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "shell/core/saturating.h"

namespace offroad::custom {
using namespace eng;

bool IsOwned(const ItemKeys& k, int id) { return id == 0 || k.status.Get(id) == 1; }

void SelectIfOwned(const ItemKeys& k, int id) {
  if (IsOwned(k, id)) k.selected.Set(keys::SelectedCar.Get(), id);
}

bool Buy(const ItemKeys& k, int id, PurchaseNeededPanel* shortfall) {
  const int coins = keys::PlayerCoinsAmount.Get();
  if (coins < kItemPrice) {
    // Holding 400 coins gives a shortfall of 1000 - 400 = 600.
    ShowCurrencyShortfall(shortfall, ShortfallTitle::Tuning, SaturatingSub(kItemPrice, coins), false);
    return false;
  }
  k.status.Set(id, 1);
  k.selected.Set(keys::SelectedCar.Get(), id);
  if (CoinsController* c = CoinsController::obj) c->SubtractCoins(kItemPrice);
  return true;
}

bool BuyPressable() { return keys::PlayerCoinsAmount.Get() >= kItemPrice || keys::TutorialPassed.IsSet(); }

std::vector<Ref<GameObject>> BuildButtons(const std::shared_ptr<Prefab>& prefab, Transform* parent, int count,
                                          const std::string& name) {
  std::vector<Ref<GameObject>> out;
  // Sized first so that the index is always the id; a slot stays null where no button was made.
  out.resize(size_t(count));
  if (!prefab) return out;
  for (int i = 0; i < count; ++i)
    if (GameObject* go = Instantiate(prefab, parent)) {
      go->name = name + std::to_string(i);
      out[size_t(i)] = go;
    }
  return out;
}

void MarkButton(const ItemKeys& k, int id, int selectedId, GameObject* button, const ItemButtonParts& parts) {
  if (parts.selected) parts.selected->SetActive(id == selectedId);
  // The mark above applies to unowned items too, but their plate and number keep the look they
  // already have.
  if (!button || !IsOwned(k, id)) return;
  if (Image* img = button->GetComponent<Image>()) img->color = Color::white;
  if (parts.idText) parts.idText->color = Color::black;
}

void DestroyButtons(std::vector<Ref<GameObject>>& buttons) {
  for (auto& b : buttons) {
    if (GameObject* go = b) Destroy(go);
    // Cleared so that a second call finds nothing to destroy; the vector keeps its size.
    b = nullptr;
  }
}

}  // namespace offroad::custom
