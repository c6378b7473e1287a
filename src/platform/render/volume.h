#pragma once
// Post-processing volumes as a model: a profile of optional overrides that the
// front-end applies. Only the overrides the game sets are modelled.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"

namespace eng {

struct Bloom {
  bool active = true;
  float threshold = 0.9f;
  float intensity = 0;
  template <class V>
  void Visit(V& v) {
    v.field("active", active);
    v.field("threshold", threshold);
    v.field("intensity", intensity);
  }
};

// Darkened screen corners.
struct Vignette {
  bool active = true;
  float intensity = 0;  // 0..1
  template <class V>
  void Visit(V& v) {
    v.field("active", active);
    v.field("intensity", intensity);
  }
};

struct VolumeProfile {
  std::vector<Bloom> bloom;  // empty, or the one bloom override
  std::vector<Vignette> vignette;
  Bloom* TryGetBloom() { return bloom.empty() ? nullptr : &bloom.front(); }
  Vignette* TryGetVignette() { return vignette.empty() ? nullptr : &vignette.front(); }
  template <class V>
  void Visit(V& v) {
    v.field("bloom", bloom);
    v.field("vignette", vignette);
  }
};

// A profile as a resource, "<path>.profile.json" with the profile's fields,
// so a scene can swap a volume's look by path.
class PostProcessProfile final : public Resource {
 public:
  VolumeProfile profile;
};

// A behaviour, so graphics settings can switch a volume off.
class Volume;
void ResetVolumes();

class Volume : public Behaviour {
 public:
  bool isGlobal = true;
  float weight = 1;
  VolumeProfile profile;
  // The enabled volumes of active objects, which the front-end blends.
  static const std::vector<Volume*>& Enabled() { return enabled_; }
  void OnEnable() override;
  void OnDisable() override;
  template <class V>
  void Visit(V& v) {
    v.field("isGlobal", isGlobal);
    v.field("weight", weight);
    v.field("profile", profile);
  }

 private:
  friend void ResetVolumes();
  static inline std::vector<Volume*> enabled_;
};

}  // namespace eng
