/*
 * Drives the car's smoke, dust, exhaust and backfire visuals from its slip, speed, engine and
 * ground. Effects::Initialize has to run first: it builds one SurfaceParticles per wheel, each
 * cloning its emitters from the ground detection's templates, and passes the car to the other
 * parts. UpdateEffects then refreshes them all, with the wheel particles skipped while ground
 * detection is absent or disabled. Level, water and daylight come from the current VehicleHost,
 * which may be null.
 */
#include "vehicle/modules/effects.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {

VehicleHost* Host() { return VehicleHost::current; }

// The dust families and the surface entry each takes its colours from.
struct DustSlot {
  const char* name;
  int entry;
};
// The order has to match the four-element arrays of objects, systems and renderers below, which
// share its index. The name is compared with the ground entry's name, and the number indexes
// groundEntities.
constexpr DustSlot kDust[] = {{"Snow", 0}, {"Sand", 2}, {"Gravel", 1}, {"Desert", 5}};

// t is not clamped here, so callers pass 0..1 or get colours beyond the two ends.
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void SetTint(eng::Renderer* r, const Color& c) {
  if (!r) return;
  for (auto& m : r->materials())
    if (m) m->SetColor("_TintColor", c);
}

}  // namespace

// --- per wheel -------------------------------------------------------------------

void SurfaceParticles::Initialize(VehicleController* car, Wheel* w) {
  vc = car;
  wheel = w;
  // Read once: the start colour of the dust keeps following this value even when the tint is later
  // blended by daylight.
  night = Host() && Host()->LevelDarkDust();
  GroundDetection* gd = car->groundDetection.get();
  WheelController* wc = w->wheelController.get();
  // Leaves the emitters unset; UpdateParticle tests each before use.
  if (!gd || !wc) return;
  eng::Transform* parent = wc->transform();
  const eng::GameObject* visual = wc->Visual();
  const Vector3 centre = visual ? visual->transform()->position() : parent->position();
  const Vector3 up = visual ? visual->transform()->up() : parent->up();
  const float radius = wc->radius();
  if (!gd->smokeTemplate) {
    eng::Log::Warning("Smoke template is missing on the ground detection: wheel slip will not produce smoke.");
  } else if (eng::GameObject* go = eng::Instantiate(gd->smokeTemplate, parent)) {
    // At the bottom of the wheel, one radius ahead along the car's forward.
    go->transform()->SetPosition(centre - up * radius + car->transform()->forward() * radius);
    smokeGo = go;
    smoke = go->GetComponent<eng::ParticleSystem>();
    if (smoke) smoke->shape.radius = 1.5f * wc->wheel.width;
  }
  if (!gd->dustTemplate) {
    eng::Log::Warning("Dust template is missing on the ground detection: there will be no surface dust.");
    return;
  }
  Ref<eng::GameObject>* objects[] = {&dustSnow, &dustSand, &dustGravel, &dustDesert};
  Ref<eng::ParticleSystem>* systems[] = {&dustSnowParticle, &dustSandParticle, &dustGravelParticle,
                                         &dustDesertParticle};
  Ref<eng::Renderer>* renderers[] = {&dustSnowPRT, &dustSandPRT, &dustGravelPRT, &dustDesertPRT};
  for (int i = 0; i < 4; ++i) {
    eng::GameObject* go = eng::Instantiate(gd->dustTemplate, parent);
    if (!go) continue;
    go->transform()->SetPosition(centre);
    *objects[i] = go;
    *systems[i] = go->GetComponent<eng::ParticleSystem>();
    *renderers[i] = go->GetComponent<eng::Renderer>();
    const size_t e = size_t(kDust[i].entry);
    if (e < gd->groundEntities.size())
      SetTint(renderers[i]->get(), night ? gd->groundEntities[e].darkDustColor : gd->groundEntities[e].dustColor);
  }
}

// Blends the tint of all four dust families, not just the one in use: t = 0 gives the dark colour,
// 1 the normal one.
void SurfaceParticles::UpdateParticlesColorBigmap(float t) {
  GroundDetection* gd = vc->groundDetection.get();
  if (!gd) return;
  eng::Renderer* renderers[] = {dustSnowPRT.get(), dustSandPRT.get(), dustGravelPRT.get(), dustDesertPRT.get()};
  for (int i = 0; i < 4; ++i) {
    const size_t e = size_t(kDust[i].entry);
    if (e < gd->groundEntities.size())
      SetTint(renderers[i], Lerp(gd->groundEntities[e].darkDustColor, gd->groundEntities[e].dustColor, t));
  }
}

// Clearing the previous entry also makes the next update see a change of surface, so smoke
// restarts from zero.
void SurfaceParticles::ResetBreakCarState(float d) {
  breakCar = false;
  groundEntity = prevGroundEntity = nullptr;
  suppressBreakCarUntilTime = float(eng::Time::time) + d;
}

void SurfaceParticles::UpdateParticle() {
  VehicleHost* host = Host();
  GroundDetection* gd = vc->groundDetection.get();
  WheelController* wc = wheel->wheelController.get();
  // The counter moves only outside the "Racing" scene, and every fourth call retints the dust.
  if (eng::World::Get().activeScene().name != "Racing" && ++frameCounter >= 4) {
    frameCounter = 0;
    float t = 0;
    if (host && host->DayFactor(t)) UpdateParticlesColorBigmap(t);
  }
  groundEntity = nullptr;
  if (gd && wc) gd->TryGetEntry(wc, groundEntity);
  eng::ParticleSystem* dust[] = {dustSnowParticle.get(), dustSandParticle.get(), dustGravelParticle.get(),
                                 dustDesertParticle.get()};
  // All families are silenced first, so dust from the surface just left stops and only a match
  // below emits again.
  for (eng::ParticleSystem* p : dust)
    if (p) p->emission.rateOverDistance = 0;
  const bool grounded = wheel->IsGrounded();
  if (eng::ParticleSystem* s = smoke.get()) {
    const float f = Mathf::Clamp01(wheel->ForwardSlip() - vc->forwardSlipThreshold);
    // Side smoke starts at three times the slip threshold, forward smoke at one.
    const float side = Mathf::Clamp01(wheel->SideSlip() - 3 * vc->sideSlipThreshold);
    const float a = wheel->smoothRPM >= 100 ? forwardSmokeCoeff * f : 0.0f;
    // A change of surface cuts the smoke for one update; it then builds up again from zero.
    if (!groundEntity || !grounded || (!wheel->HasForwardSlip() && !wheel->HasSideSlip()) ||
        groundEntity != prevGroundEntity) {
      smokeEmissionRate = 0;
    } else {
      const float target = Mathf::Clamp01(sideSmokeCoeff * side + a) * groundEntity->smokeIntensity;
      smokeEmissionRate = Mathf::SmoothDamp(smokeEmissionRate, target, smokeEmissionRateVelocity, 4, INFINITY,
                                            eng::Time::deltaTime);
    }
    // Shares the smoke between time and distance: at 1.5 m/s half each, from 3 m/s all by
    // distance. A standing car with spinning wheels covers no distance, so it needs the time rate.
    const float k = std::min(std::fabs(vc->ForwardVelocity()) / 3, 1.0f);
    s->emission.rateOverDistance = smokeEmissionRate * k;
    s->emission.rateOverTime = smokeEmissionRate * (1 - k);
  }
  const bool inWater = host && host->InWater();
  if (!inWater && groundEntity) {
    for (int i = 0; i < 4; ++i) {
      if (groundEntity->name != kDust[i].name || !dust[i]) continue;
      dustEmissionRate = 0;
      if (grounded) {
        // Dust grows up to 12 m/s: 6 m/s gives 0.5. A wheel in the air keeps the zero set above.
        dustEmissionRate = Mathf::Clamp01(vc->Speed() / 12);
        dust[i]->main.startColor = night ? groundEntity->darkDustColor : groundEntity->dustColor;
      }
      dust[i]->emission.rateOverDistance = dustEmissionRate * groundEntity->dustIntensity * 0.1f;
    }
  }
  if (groundEntity && float(eng::Time::time) >= suppressBreakCarUntilTime && groundEntity->name == "SeaBottom")
    breakCar = true;
  // The flag stays set over updates until the host's AdvanceBreakCar returns true.
  if (breakCar && host && host->AdvanceBreakCar()) breakCar = false;
  // Has to follow the smoke step, which compares this update's entry with the last one's.
  prevGroundEntity = groundEntity;
}

// --- exhaust -------------------------------------------------------------------

void ExhaustSmoke::UpdateExhausts() {
  if (!vc) return;
  const Engine& e = vc->engine;
  if (!vc->active || !e.isRunning) {
    for (auto& p : particleSystems)
      if (p) p->emission.enabled = false;
    return;
  }
  for (auto& ref : particleSystems) {
    eng::ParticleSystem* p = ref.get();
    if (!p) continue;
    if (VehicleHost* host = Host(); host && host->ExhaustInWater(p->gameObject())) {
      p->emission.enabled = false;
      continue;
    }
    // Switched on again each time, because a stopped engine or water may have switched it off.
    p->emission.enabled = true;
    const float range = e.maxRPM - e.minRPM;
    const float r = range != 0 ? (e.RPM() - e.minRPM) / range : 0.0f;
    const float v = vc->Speed();
    p->main.startSpeed = vc->load + Mathf::Clamp01(r) + 0.3f;
    p->main.startSize = startSize;
    // d moves from 0 at standstill to 1 once the speed reaches lifeDistance, and blends both the
    // lifetime and the emission.
    const float d = lifeDistance != 0 ? Mathf::Clamp01(v / lifeDistance) : 0.0f;
    const float perSpeed = v > 0 ? lifeDistance / v : 0.0f;
    // At speed the lifetime becomes lifeDistance / v, which holds the trail's length: lifeDistance
    // 2 at 4 m/s gives 0.5 s, or 2 m.
    p->main.startLifetime = lifeDistance + (perSpeed - lifeDistance) * d;
    idleColor = cleanColor;
    // In neutral the colour is pure vapour at minRPM and reaches the clean colour 400 rpm above
    // it.
    if (vc->transmission.gear == 0) idleColor = Lerp(vaporColor, cleanColor, Mathf::Clamp01((e.RPM() - e.minRPM) / 400));
    sootIntensity = soot * Mathf::Clamp01(vc->load) * 5;
    if (vc->damage.enabled && vc->damage.allowedDamage > 0)
      sootIntensity += Mathf::Clamp01(vc->damage.damage / vc->damage.allowedDamage);
    p->main.startColor = Lerp(idleColor, sootColor, Mathf::Clamp01(sootIntensity));
    const float rate = baseIntensity + intensityRange * Mathf::Clamp01(r);
    // The two rates share one total: a rate of 20 with d = 0.25 gives 15 over time and 5 over
    // distance.
    p->emission.rateOverTime = (1 - d) * rate;
    p->emission.rateOverDistance = d * rate;
  }
}

void Backfire::Flash() { startTime = float(eng::Time::realtimeSinceStartup); }

void Backfire::UpdateExhaustFlash() {
  if (!vc) return;
  const float now = float(eng::Time::realtimeSinceStartup);
  // During a fuel cutoff the start keeps moving to now, so the flash lasts through the cutoff and
  // for duration after it.
  if (now < vc->engine.fuelCutoffStart + vc->engine.fuelCutoffDuration) startTime = now;
  // Seconds left, capped at 1: a start at 10, duration 0.2 and now 10.05 leave 0.15. The tint only
  // tests whether any is left, so the flash does not fade.
  progress = Mathf::Clamp01(startTime + duration - now);
  const Color tint(1, 1, 1, progress > 0 ? 1.0f : 0.0f);
  for (auto& r : renderers) SetTint(r.get(), tint);
}

// --- the module ------------------------------------------------------------------

void Effects::Initialize(VehicleController* v) {
  vc = v;
  particleList.clear();
  if (v->groundDetection) {
    // Sized before the loop, so each entry is initialised in its final place, at the same index as
    // its wheel.
    particleList.resize(v->wheels.size());
    for (size_t i = 0; i < v->wheels.size(); ++i) particleList[i].Initialize(v, v->wheels[i]);
  }
  skidmarks.Initialize(v);
  exhausts.Initialize(v);
  exhaustFlash.Initialize(v);
  lights.Initialize(v);
}

void Effects::UpdateEffects() {
  skidmarks.UpdateSkidmarks();
  if (vc && vc->groundDetection && vc->groundDetection->enabled())
    for (SurfaceParticles& p : particleList) p.UpdateParticle();
  exhausts.UpdateExhausts();
  exhaustFlash.UpdateExhaustFlash();
  lights.UpdateLights();
}

void Effects::ResetSurfaceBreakCarState(float suppressDuration) {
  for (SurfaceParticles& p : particleList) p.ResetBreakCarState(suppressDuration);
}

}  // namespace offroad
