#pragma once
// The water's foam needs Vulkan's depth read: on other graphics APIs the
// foam of the listed materials is switched off.
#include <memory>
#include <vector>

#include "platform/core/component.h"

namespace eng {
class Material;
}

namespace offroad {

class OpenGLMaterialsManager : public eng::Behaviour {
 public:
  std::vector<std::shared_ptr<eng::Material>> materialsToUpdate;

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("materialsToUpdate", materialsToUpdate);
  }
};

}  // namespace offroad
