#pragma once
// Coins ("points" in the game's texts): the stored amount and its HUD counter.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Text;
}

namespace offroad {

class CoinsController : public eng::Behaviour {
 public:
  static inline eng::Ref<CoinsController> obj;

  eng::Ref<eng::Text> coinsAmount;  // the HUD counter
  int coins = 0;                    // the amount last shown

  void Awake() override;
  void OnEnable() override;

  // Callers check the balance before subtracting; the amount stops at the
  // int32 limits rather than wrapping.
  void AddCoins(int n);
  void SubtractCoins(int n);
  void UpdateCoinsAmount();

  template <class V>
  void Visit(V& v) {
    v.field("coinsAmount", coinsAmount);
    v.method("AddCoins", &CoinsController::AddCoins);
    v.method("SubtractCoins", &CoinsController::SubtractCoins);
    v.method("UpdateCoinsAmount", &CoinsController::UpdateCoinsAmount);
  }
};

// Marks the state dirty for the cloud unless a level-up is pending (the
// level-up marks it itself) or there is no level controller.
void MarkWalletChanged();

}  // namespace offroad
