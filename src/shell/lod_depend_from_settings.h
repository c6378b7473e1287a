#pragma once
// At the lower shadow levels a level-of-detail group draws its second level
// up close too, sparing the detailed meshes.
#include "platform/core/component.h"

namespace offroad {

class LodDependFromSettings : public eng::Behaviour {
 public:
  bool setLod1toLod0onLowGraphicsLevel = true;
  bool setLod1toLod0onMidGraphicsLevel = false;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("setLod1toLod0onLowGraphicsLevel", setLod1toLod0onLowGraphicsLevel);
    v.field("setLod1toLod0onMidGraphicsLevel", setLod1toLod0onMidGraphicsLevel);
  }
};

}  // namespace offroad
