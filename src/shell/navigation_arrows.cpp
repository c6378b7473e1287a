/*
 * Shows the arrows with this component; the remote flag is read on enabling, so a later change
 * waits for the next enabling.
 */
#include "shell/navigation_arrows.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "services/ads_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(NavigationArrows);

void NavigationArrows::OnEnable() {
  if (arrowsParent) arrowsParent->SetActive(AdsManager::navigation_arrows);
}

void NavigationArrows::OnDisable() {
  if (arrowsParent) arrowsParent->SetActive(false);
}

}  // namespace offroad
