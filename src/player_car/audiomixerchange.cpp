/*
 * Turns engine speed and throttle into mixer settings. Update feeds Step once a frame from the
 * components found in Start, and Step carries the last rpm and a smoothed rise over to the next
 * frame.
 */
#include "player_car/audiomixerchange.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "player_car/engine_sound_player.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void audiomixerchange::Start() {
  res = GetComponent<EngineSoundPlayer>();
  car = GetComponentInParent<VehicleController>();
}

void audiomixerchange::Update() {
  if (!res) return;
  // With no car the throttle counts as 0, which Step treats as coasting.
  Step(res->currentRpm, res->rpmLimit, car ? car->engine.throttle : 0.0f, eng::Time::deltaTime);
}

void audiomixerchange::Step(float rpm, float maxRpm, float throttle, float dt) {
  using eng::Mathf;
  const float d = rpm - lastRpm;
  // Eases towards the latest rise in rpm; a steady or falling rpm resets it at once.
  if (d > 0)
    accelerationValue += (d - accelerationValue) * Mathf::Clamp(dt, 0.0f, 1.0f);
  else
    accelerationValue = 0;
  load = throttle * 2 - 1;
  // An engine that revs no higher than the quiet band has no share above it.
  const float band = Mathf::Clamp(maxRpm - kQuietRpm, 0.0f, std::max(0.0f, maxRpm));
  // Share of the band above kQuietRpm: 5000 rpm with a 7000 limit gives 3000 / 5000 = 0.6.
  maxValue = band > 0 ? Mathf::Clamp(Mathf::Clamp(rpm - kQuietRpm, 0.0f, maxRpm) / band, 0.0f, 1.0f) : 0.0f;
  lastRpm = rpm;
  eng::AudioMixer* m = mixer ? mixer->audioMixer : nullptr;
  if (!m) return;
  // Full throttle at 0.6 gives 0.12, so Low is 1.12 and Mid 0.88.
  const float shift = load * maxValue * 0.2f;
  m->SetFloat("Low", 1 + shift);
  m->SetFloat("Mid", 1 - shift);
  m->SetFloat("High", Mathf::Clamp(accelerationValue / 100, 0.0f, 0.2f) + 1 - shift);
  m->SetFloat("Volume", load * maxValue * 0.1f);
  m->SetFloat("Distortion", Mathf::Clamp(maxValue * 0.1f + throttle * 0.05f, 0.0f, 0.15f));
}

ENG_REGISTER_COMPONENT(audiomixerchange);

}  // namespace offroad
