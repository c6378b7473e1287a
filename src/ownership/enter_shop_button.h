#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Behaviour;
}  // namespace eng

namespace offroad {

// The prompt's button: usable only while no mission runs.
class EnterShopButton : public eng::Behaviour {
 public:
  void OnEnable() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
