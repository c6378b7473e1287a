#pragma once
// A traffic car coming back from the pool gets a paint drawn at random.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Material;
class MeshRenderer;
}  // namespace eng

namespace offroad {

class SetTrafficColorOnEnable : public eng::Behaviour {
 public:
  std::vector<std::shared_ptr<eng::Material>> coloredMaterials;
  std::vector<eng::Ref<eng::MeshRenderer>> meshesToPaint;
  void OnEnable() override;
  template <class V>
  void Visit(V& v) {
    v.field("coloredMaterials", coloredMaterials);
    v.field("meshesToPaint", meshesToPaint);
  }
};

}  // namespace offroad
