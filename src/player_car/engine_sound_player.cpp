/*
 * Mixes up to six looping sources into one engine sound. Start creates a silent, already playing
 * source for each assigned clip; Update then sets their volume and pitch from the public rpm,
 * throttle and camera fields, so those have to be written first.
 */
#include "player_car/engine_sound_player.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(EngineSoundPlayer);

void EngineSoundPlayer::Start() {
  // The order matters: Update takes indices below 3 as on-throttle and i % 3 as the speed band. An
  // unassigned clip leaves its slot empty and its part of the mix silent.
  const std::shared_ptr<AudioClip>* clips[6] = {&onLow, &onMid, &onHigh, &offLow, &offMid, &offHigh};
  for (int i = 0; i < 6; ++i) {
    if (!*clips[i]) continue;
    auto* s = gameObject()->AddComponent<AudioSource>();
    s->clip = *clips[i];
    s->loop = true;
    s->volume = 0;
    s->spatialBlend = 1;
    s->maxDistance = 50;
    s->outputAudioMixerGroup = output;
    s->Play();
    layers_[i] = s;
  }
}

float EngineSoundPlayer::LayerVolume(int i) const {
  const AudioSource* s = i >= 0 && i < 6 ? layers_[i].get() : nullptr;
  return s ? s->volume : 0.0f;
}

void EngineSoundPlayer::Update() {
  // Load eases in and out, so a lift of the throttle turns the growl to a
  // burble rather than cutting it.
  const float target = throttlePressed ? 1.0f : shifting ? throttleValue : 0.0f;
  load_ = Mathf::SmoothDamp(load_, target, loadVelocity_, 0.12f, INFINITY, Time::deltaTime);
  const float rpm = std::clamp(currentRpm, 0.0f, rpmLimit);
  // Triangular weights between the three recorded speeds.
  const float at[3] = {lowRpm, midRpm, highRpm};
  float w[3] = {0, 0, 0};
  if (rpm <= at[0]) {
    w[0] = 1;
  } else if (rpm >= at[2]) {
    w[2] = 1;
  } else {
    // The three speeds must ascend, or the division below can hit zero. At 2050 rpm with the
    // default speeds t is 0.5, and both neighbours weigh about 0.71.
    const int b = rpm < at[1] ? 0 : 1;
    const float t = (rpm - at[b]) / (at[b + 1] - at[b]);
    w[b] = std::cos(t * Mathf::PI * 0.5f);  // equal power
    w[b + 1] = std::sin(t * Mathf::PI * 0.5f);
  }
  float heard = masterVolume;
  if (Camera* c = camera.get())
    if (Vec3::Distance(c->transform()->position(), transform()->position()) > maxDistance) heard = 0;
  const float level = heard * (0.55f + 0.45f * load_);
  for (int i = 0; i < 6; ++i) {
    AudioSource* s = layers_[i].get();
    if (!s) continue;
    const int band = i % 3;
    const bool on = i < 3;
    s->volume = level * w[band] * (on ? load_ : 1 - load_);
    // Pitch is rpm over the loop's own rpm: 2050 gives about 1.86 for low, 0.68 for mid.
    s->pitch = std::clamp(std::max(rpm, 300.0f) / at[band], 0.3f, 2.5f);
  }
}

}  // namespace offroad
