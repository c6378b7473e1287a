/*
 * Declares a component that holds no balance of its own: the amount lives in a stored key and the
 * text only mirrors it.
 */
#pragma once
// Gems: the stored amount and its HUD counter.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Text;
}

namespace offroad {

class GemsController : public eng::Behaviour {
 public:
  static inline eng::Ref<GemsController> obj;

  eng::Ref<eng::Text> gemsAmount;  // the HUD counter

  void Awake() override;
  void OnEnable() override;

  void AddGems(int n);
  void SubtractGems(int n);
  // Needed after the key is changed by other means; otherwise the counter stays stale until the
  // next enable.
  void UpdateGemsAmount();

  template <class V>
  void Visit(V& v) {
    v.field("gemsAmount", gemsAmount);
    v.method("AddGems", &GemsController::AddGems);
    v.method("SubtractGems", &GemsController::SubtractGems);
    v.method("UpdateGemsAmount", &GemsController::UpdateGemsAmount);
  }
};

}  // namespace offroad
