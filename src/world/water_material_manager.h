#pragma once
// Racing levels: the water material of the level, or of its duplicate.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Material;
class MeshRenderer;
}  // namespace eng

namespace offroad {

struct Levels;

// The stored racing level when the catalogue has it; null otherwise.
const Levels* CurrentRacingLevel();

class WaterMaterialManager : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::MeshRenderer>> waterMeshRenderers;
  std::shared_ptr<eng::Material> waterMaterial, duplicateWaterMaterial;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("waterMeshRenderers", waterMeshRenderers);
    v.field("waterMaterial", waterMaterial);
    v.field("duplicateWaterMaterial", duplicateWaterMaterial);
  }
};

}  // namespace offroad
