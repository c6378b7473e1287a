/*
 * Opens the panel that tells the player how much currency is missing, and closes it again. The
 * caller works out the amount; ShowCurrencyShortfall only fills in the title, number and icon.
 */
#include "ownership/purchase_needed_panel.h"

#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"
#include "shell/core/show.h"

namespace offroad {

ENG_REGISTER_COMPONENT(PurchaseNeededPanel);

void PurchaseNeededPanel::Close() { gameObject()->SetActive(false); }

void ShowCurrencyShortfall(PurchaseNeededPanel* panel, ShortfallTitle title, int missing, bool gems) {
  // A scene without the panel still leaves a trace in the log.
  if (!panel) {
    eng::Log::Warning("shop: no shortfall panel in the scene; " + std::to_string(missing) + " missing");
    return;
  }
  panel->gameObject()->SetActive(true);
  // Each title is switched on or off, so one from an earlier showing does not linger.
  Show(panel->carTitle.get(), title == ShortfallTitle::Car);
  Show(panel->toyTitle.get(), title == ShortfallTitle::Toy);
  Show(panel->additiveTitle.get(), title == ShortfallTitle::Additive);
  Show(panel->tuningTitle.get(), title == ShortfallTitle::Tuning);
  if (panel->currencyText) panel->currencyText->text = std::to_string(missing);
  if (panel->currencyIcon) panel->currencyIcon->sprite = gems ? panel->gemsCurrencySprite : panel->coinsCurrencySprite;
}

}  // namespace offroad
