#pragma once
// Which surface each wheel of the player's car stands on, decided at every
// physics step by the hit object's tag or the colour of the hit texture.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "vehicle/friction_preset.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class AudioClip;
class Material;
class Prefab;
}

namespace offroad {

class VehicleController;
class WheelController;

// The texel of the main texture of the object's renderer under uv, opaque
// black when it has none that is readable.
Color MainTextureTexel(eng::GameObject* go, const Vector2& uv);

struct GroundDetectionSettings {
  struct SoundComponent {
    float volume = 0.6f;  // 0..1
    float pitch = 1.0f;
    std::shared_ptr<eng::AudioClip> clip;
    template <class V>
    void Visit(V& v) {
      v.field("volume", volume);
      v.field("pitch", pitch);
      v.field("clip", clip);
    }
  };

  struct GroundEntity {
    std::string name;
    std::vector<int> terrainTextureIndices;
    std::vector<std::string> tags;
    std::vector<Color> colors;
    FrictionPresetEnum frictionPresetEnum = FrictionPresetEnum::TarmacDry;
    bool slipBasedSkidIntensity = false;
    float smokeIntensity = 30;  // particles per second at full slip
    float dustIntensity = 0;    // particles per second at full speed
    Color dustColor{1, 0.9216f, 0.0157f, 1};
    Color darkDustColor{1, 0.9216f, 0.0157f, 1};
    float powerReduction = 1;   // drive force divider on this surface, at least 1
    float speedReduction = 1;   // above 1: 200 N of tyre brake force per unit, and rpm divided by it
    bool slipSensitiveSurfaceSound = false;
    SoundComponent surfaceSoundComponent;
    SoundComponent skidSoundComponent;
    std::shared_ptr<eng::Material> skidmarkMaterial;  // none: no marks on this ground
    template <class V>
    void Visit(V& v) {
      v.field("name", name);
      v.field("terrainTextureIndices", terrainTextureIndices);
      v.field("tags", tags);
      v.field("colors", colors);
      v.field("frictionPresetEnum", frictionPresetEnum);
      v.field("slipBasedSkidIntensity", slipBasedSkidIntensity);
      v.field("smokeIntensity", smokeIntensity);
      v.field("dustIntensity", dustIntensity);
      v.field("dustColor", dustColor);
      v.field("darkDustColor", darkDustColor);
      v.field("powerReduction", powerReduction);
      v.field("speedReduction", speedReduction);
      v.field("slipSensitiveSurfaceSound", slipSensitiveSurfaceSound);
      v.field("surfaceSoundComponent", surfaceSoundComponent);
      v.field("skidSoundComponent", skidSoundComponent);
      v.field("skidmarkMaterial", skidmarkMaterial);
    }
  };

  std::vector<GroundEntity> groundEntities;  // fixed order: the scene's fallback entry is at index 6 (10 in "Game")
  // Copied under every wheel: tyre smoke, and dust for the loose grounds.
  std::shared_ptr<eng::Prefab> smokeTemplate, dustTemplate;

  template <class V>
  void Visit(V& v) {
    v.field("groundEntities", groundEntities);
    v.field("smokeTemplate", smokeTemplate);
    v.field("dustTemplate", dustTemplate);
  }
};

class GroundDetection : public eng::Behaviour, public GroundDetectionSettings {
 public:
  // After every wheel controller of the step.
  static constexpr int kExecutionOrder = 100;

  Color color{0, 0, 0, 1};
  // Wheel controller -> its entity (null when none), rebuilt every step.
  std::vector<std::pair<WheelController*, const GroundEntity*>> currentGroundEntities;
  Ref<VehicleController> vc;

  void Awake() override;
  void FixedUpdate() override;

  // The entry for wc: false when the table holds none.
  bool TryGetEntry(const WheelController* wc, const GroundEntity*& out) const;
  const GroundEntity* GetCurrentGroundEntity(const WheelController& wc);
  int GetCurrentGroundEntityIndex(const WheelController* wc) const;
  Color GetGroundTextureColor(const WheelController& wc) const;
  // The texel under (u, v) of a texture of w x h, both indexes kept on the
  // texture (u or v of exactly 1 would read one past the end); -1 when the
  // texture has no texels.
  static int TexelIndex(float u, float v, int w, int h);
  // The fallback entry of this scene, or null when the list is too short.
  const GroundEntity* Fallback() const;

  template <class V>
  void Visit(V& v) {
    GroundDetectionSettings::Visit(v);
    v.field("vc", vc);  // the car served; the player's car when not set
  }
};

}  // namespace offroad
