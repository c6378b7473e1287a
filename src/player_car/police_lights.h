#pragma once
// The patrol car's light bar: two red flashes, then two blue, every half
// second while it is switched on.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/renderer.h"

namespace offroad {

class PoliceLights : public eng::Behaviour {
 public:
  static inline const eng::Color kDark{0, 0, 0, 1};
  static inline const eng::Color kRed{3, 0, 0, 3};
  static inline const eng::Color kBlue{0, 0, 3, 3};

  bool lightsOn = false;
  bool running = false;
  eng::Ref<eng::MeshRenderer> redLight, blueLight;

  void OnEnable() override;
  void Update() override;
  void EnableLights() { lightsOn = true; }
  void DisableLights() { lightsOn = false; }

  template <class V>
  void Visit(V& v) {
    v.field("lightsOn", lightsOn);
    v.field("redLight", redLight);
    v.field("blueLight", blueLight);
    v.method("EnableLights", &PoliceLights::EnableLights);
    v.method("DisableLights", &PoliceLights::DisableLights);
  }

 private:
  eng::RoutineHandle cycle_;
  eng::Routine Flash();
  void Set(eng::Ref<eng::MeshRenderer>& lamp, const eng::Color& c);
};

}  // namespace offroad
