/*
 * Switches the lamp groups and the glow of their glass. UpdateLights compares the pedal and gear
 * flags with what was last shown and touches materials only on a change. It then keeps asking the
 * host about the headlights until one answer settles them and sets initialised; after that only
 * the brake and reverse lamps are handled here. Light sources and glass are separate: TurnOn and
 * TurnOff work on the sources, the emission methods on the materials.
 */
#include "vehicle/modules/lights.h"

#include <string>

#include "platform/core/gameobject.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/volumetric_beam.h"
#include "platform/store/player_prefs.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"

namespace offroad {
namespace {

VehicleHost* Host() { return VehicleHost::current; }

// Every glass material of the group, each renderer's own copy.
template <class F>
void ForGlass(const std::vector<Ref<eng::Renderer>>& renderers, F f) {
  for (const auto& r : renderers)
    if (eng::Renderer* rr = r.get())
      for (const auto& m : rr->materials())
        if (m) f(*m);
}

}  // namespace

void Lights::VehicleLight::TurnOn() {
  // The call is dropped whole here, so active keeps its earlier value.
  if (Host() && Host()->GarageDontNeedLights()) return;
  active = true;
  for (const auto& l : lightSources) {
    eng::Light* light = l.get();
    if (!light) continue;
    const int q = eng::PlayerPrefs::GetInt("ShadowsQuality");
    eng::GameObject* go = light->gameObject();
    auto* beam = go->GetComponent<eng::VolumetricLightBeam>();
    auto* lamp = go->GetComponent<eng::MeshRenderer>();
    go->SetActive(true);
    light->SetEnabled(true);
    // A light with both parts shows just one of them: the beam below quality 2, the lamp mesh from
    // 2 up.
    if (beam) beam->SetEnabled(q < 2);
    if (lamp) lamp->SetEnabled(q >= 2);
  }
}

void Lights::VehicleLight::TurnOff() {
  active = false;
  for (const auto& l : lightSources) {
    eng::Light* light = l.get();
    if (!light) continue;
    eng::GameObject* go = light->gameObject();
    if (auto* beam = go->GetComponent<eng::VolumetricLightBeam>()) beam->SetEnabled(false);
    if (auto* lamp = go->GetComponent<eng::MeshRenderer>()) lamp->SetEnabled(false);
    light->SetEnabled(false);
    go->SetActive(false);
  }
}

void Lights::VehicleLight::EmissionOn(bool headlights) {
  if (!headlights) {
    ForGlass(lightMeshRenderers, [](eng::Material& m) {
      m.EnableKeyword("_EMISSION");
      m.SetColor("_EmissionColor", Color(1.5f, 0, 0, 1.5f));
    });
    return;
  }
  if (Host() && Host()->HasMainGameManager()) {
    if (Host()->DontPaint()) return;
    if (eng::PlayerPrefs::GetInt("MissionCar") != 0) {
      // A mission car keeps its template's lens colour.
      ForGlass(lightMeshRenderers, [](eng::Material& m) { m.EnableKeyword("_EMISSION"); });
      return;
    }
  }
  const std::string car = std::to_string(eng::PlayerPrefs::GetInt("SelectedCar"));
  const float r = eng::PlayerPrefs::GetFloat("HeadlightColorR" + car, 0.98f);
  const float g = eng::PlayerPrefs::GetFloat("HeadlightColorG" + car, 1.0f);
  const float b = eng::PlayerPrefs::GetFloat("HeadlightColorB" + car, 0.3f);
  // Less green means a larger k, up to 5, which brightens red and blue lamps. Cubing deepens the
  // tint, while base is lifted toward white. The defaults 0.98, 1, 0.3 give k 2, an emission of
  // about 1.88, 2, 0.05 and a base of about 0.99, 1, 0.72.
  const float k = 5 - 3 * g;
  const Color base(r + 0.6f * (1 - r), g + 0.6f * (1 - g), b + 0.6f * (1 - b), 0.2f);
  const Color emission(r * r * r * k, g * g * g * k, b * b * b * k, k);
  ForGlass(lightMeshRenderers, [&](eng::Material& m) {
    m.EnableKeyword("_EMISSION");
    m.SetColor("_BaseColor", base);
    m.SetColor("_EmissionColor", emission);
  });
}

void Lights::VehicleLight::EmissionOff(bool headlights) {
  ForGlass(lightMeshRenderers, [&](eng::Material& m) {
    if (headlights) {
      m.DisableKeyword("_EMISSION");
      m.SetColor("_BaseColor", Color(1, 1, 1, 1));
    } else {
      // Only the colour goes black; the keyword is left as it is, because IncreaseEmission sets
      // just the colour and does not enable it again.
      m.SetColor("_EmissionColor", Color(0, 0, 0, 1));
    }
  });
}

void Lights::VehicleLight::IncreaseEmission(bool red) {
  // Twice the 1.5 of the night glow, so braking stands out from lit tail lamps.
  const Color c = red ? Color(3, 0, 0, 3) : Color(3, 3, 3, 3);
  ForGlass(lightMeshRenderers, [&](eng::Material& m) { m.SetColor("_EmissionColor", c); });
}

void Lights::UpdateLights() {
  VehicleHost* host = Host();
  // emissionIncreased remembers what the glass shows, so holding the pedal does not rewrite the
  // materials each frame.
  if (pressingBrake && !emissionIncreased) {
    emissionIncreased = true;
    stopLights.IncreaseEmission(true);
  } else if (!pressingBrake && emissionIncreased) {
    emissionIncreased = false;
    stopLights.EmissionOff(false);
    // The shared glass goes back to its night glow.
    if (host && host->NeedLights() == 1) rearLights.EmissionOn(false);
  }
  if (rearLightsOn && !reverseLightsEmissionOn) {
    reverseLightsEmissionOn = true;
    reverseLights.IncreaseEmission(false);
  } else if (!rearLightsOn && reverseLightsEmissionOn) {
    reverseLightsEmissionOn = false;
    reverseLights.EmissionOff(false);
  }
  if (initialised || !host) return;
  // A negative answer leaves the choice to the main game's check below.
  if (const int racing = host->LevelNeedHeadLights(); racing >= 0) {
    if (racing == 1)
      headLights.TurnOn();
    else
      headLights.TurnOff();
    initialised = true;
  }
  if (host->HasMainGameManager()) {
    if (host->DontPaint()) return;  // a shop or preview car: asked again next frame
    const int need = host->NeedLights();
    // No answer yet: initialised stays false, so the next call asks again.
    if (need < 0) return;
    if (need == 1) {
      // turnOn and turnOff both start false, so the first answer is applied whichever way it goes,
      // and a repeated one changes nothing.
      if (!turnOn) {
        headLights.TurnOn();
        headLights.EmissionOn(true);
      }
      turnOn = true;
      turnOff = false;
    } else {
      if (!turnOff) {
        headLights.TurnOff();
        headLights.EmissionOff(true);
      }
      turnOn = false;
      turnOff = true;
    }
    initialised = true;
  }
}

}  // namespace offroad
