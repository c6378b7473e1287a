#pragma once
// The results' points panel: grows in two seconds after it appears.
#include "platform/core/component.h"

namespace offroad {

class EarnedPointsPanel : public eng::Behaviour {
 public:
  void Start() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
