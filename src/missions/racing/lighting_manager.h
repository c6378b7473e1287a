#pragma once
// Each racing level's own light: sun or moon, sky, fog, ambience and the
// post-processing profile, from its catalogue entry.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Volume;
}  // namespace eng

namespace offroad {

class LightingManager : public eng::Behaviour {
 public:
  static inline eng::Ref<LightingManager> obj;

  eng::Ref<eng::GameObject> directionalLight;  // the light now in the scene
  eng::Ref<eng::Volume> volume;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LoadLighting(int level);

  template <class V>
  void Visit(V& v) {
    v.field("directionalLight", directionalLight);
    v.field("volume", volume);
  }
};

}  // namespace offroad
