#pragma once
// Tags the player's own icon on the map.
#include "platform/core/component.h"

namespace offroad {

class MinimapTemplatePlayerReference : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
