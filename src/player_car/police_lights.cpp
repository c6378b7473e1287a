#include "player_car/police_lights.h"

#include "platform/core/reflect_json.h"
#include "platform/render/material.h"

namespace offroad {

void PoliceLights::Set(eng::Ref<eng::MeshRenderer>& lamp, const eng::Color& c) {
  if (!lamp) return;
  if (auto m = lamp->material()) {
    m->EnableKeyword("_EMISSION");  // the lamp's glass glows only while it flashes
    m->SetColor("_EmissionColor", c);
  }
}

void PoliceLights::OnEnable() {
  // A cycle left over from before the bar was switched off would light a lamp.
  cycle_.Stop();
  running = false;
  Set(redLight, kDark);
  Set(blueLight, kDark);
}

void PoliceLights::Update() {
  // One cycle at a time: switched back on while the last one finishes, the
  // bar waits for it rather than running two out of step.
  if (lightsOn && !running && !cycle_.running()) {
    running = true;
    cycle_ = StartRoutine(Flash());
  } else if (!lightsOn && running) {
    running = false;  // the cycle under way still finishes, dark
  }
}

eng::Routine PoliceLights::Flash() {
  Set(redLight, kRed);
  co_await eng::Seconds(0.1);
  Set(redLight, kDark);
  co_await eng::Seconds(0.05);
  Set(redLight, kRed);
  co_await eng::Seconds(0.1);
  Set(redLight, kDark);
  Set(blueLight, kBlue);
  co_await eng::Seconds(0.1);
  Set(blueLight, kDark);
  co_await eng::Seconds(0.05);
  Set(blueLight, kBlue);
  co_await eng::Seconds(0.1);
  Set(blueLight, kDark);
  running = false;
}

ENG_REGISTER_COMPONENT(PoliceLights);

}  // namespace offroad
