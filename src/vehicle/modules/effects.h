#pragma once
// The car's visual effects: skidmarks, lamps, exhaust smoke and flash, and
// per wheel the tyre smoke and the dust thrown up from loose ground (and the
// sea bottom, which breaks the car).
#include <vector>

#include "platform/core/object.h"
#include "vehicle/ground_detection.h"
#include "vehicle/modules/lights.h"
#include "vehicle/modules/skidmarks.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class ParticleSystem;
class Renderer;
}  // namespace eng

namespace offroad {

class VehicleController;
class Wheel;

class SurfaceParticles {
 public:
  using GroundEntity = GroundDetectionSettings::GroundEntity;
  Ref<eng::ParticleSystem> smoke;
  Ref<eng::GameObject> smokeGo;
  Ref<eng::ParticleSystem> dustSnowParticle, dustSandParticle, dustGravelParticle, dustDesertParticle;
  Ref<eng::Renderer> dustSnowPRT, dustSandPRT, dustGravelPRT, dustDesertPRT;
  Ref<eng::GameObject> dustSnow, dustSand, dustGravel, dustDesert;
  float smokeEmissionRate = 0, smokeEmissionRateVelocity = 0, dustEmissionRate = 0;
  float forwardSmokeCoeff = 10, sideSmokeCoeff = 10;
  VehicleController* vc = nullptr;
  Wheel* wheel = nullptr;
  const GroundEntity* groundEntity = nullptr;
  const GroundEntity* prevGroundEntity = nullptr;
  bool night = false;      // the racing level's dark dust
  bool breakCar = false;   // on the sea bottom: the car is being broken
  float suppressBreakCarUntilTime = 0;  // s of game time
  int32_t frameCounter = 0;

  void Initialize(VehicleController* car, Wheel* w);
  void UpdateParticle();
  void UpdateParticlesColorBigmap(float t);
  void ResetBreakCarState(float d);
};

class ExhaustSmoke {
 public:
  bool emit = false;  // not read
  float baseIntensity = 12, intensityRange = 20, soot = 0.4f, startSize = 0.3f;
  float lifeDistance = 2.5f;  // m
  Color vaporColor{0.7f, 0.7f, 0.7f, 0.35f}, sootColor{0.1f, 0.1f, 0.1f, 0.5f}, cleanColor{0, 0, 0, 0};
  std::vector<Ref<eng::ParticleSystem>> particleSystems;  // scene data
  VehicleController* vc = nullptr;
  Color idleColor{0, 0, 0, 0};
  float sootIntensity = 0;
  void Initialize(VehicleController* v) { vc = v; }
  void UpdateExhausts();
  template <class V>
  void Visit(V& v) {
    v.field("baseIntensity", baseIntensity);
    v.field("intensityRange", intensityRange);
    v.field("soot", soot);
    v.field("startSize", startSize);
    v.field("lifeDistance", lifeDistance);
    v.field("vaporColor", vaporColor);
    v.field("sootColor", sootColor);
    v.field("cleanColor", cleanColor);
    v.field("particleSystems", particleSystems);
  }
};

// The flash of the exhaust while the rev limiter cuts fuel.
class Backfire {
 public:
  float duration = 0.05f;  // s
  std::vector<Ref<eng::Renderer>> renderers;  // scene data
  float startTime = -1;  // real time of the last flash start
  float progress = 0;
  VehicleController* vc = nullptr;
  void Initialize(VehicleController* v) { vc = v; }
  void UpdateExhaustFlash();
  void Flash();
  template <class V>
  void Visit(V& v) {
    v.field("duration", duration);
    v.field("renderers", renderers);
  }
};

class Effects {
 public:
  Skidmarks skidmarks;
  Lights lights;
  ExhaustSmoke exhausts;
  Backfire exhaustFlash;
  std::vector<SurfaceParticles> particleList;  // one per wheel
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  void UpdateEffects();
  void ResetSurfaceBreakCarState(float suppressDuration);

  template <class V>
  void Visit(V& v) {
    v.field("skidmarks", skidmarks);
    v.field("lights", lights);
    v.field("exhausts", exhausts);
    v.field("exhaustFlash", exhaustFlash);
  }
};

}  // namespace offroad
