/*
 * Feeds an engine-sound player from the car it belongs to. Start looks for the player on its own
 * object and the nearest car at or above it; without both, Update does nothing. Until the fade-in
 * has finished, Update holds the volume at zero and starts the fade routine once; after that it
 * sets the volume and passes on the driving state.
 */
#include "player_car/vexa_engine_sound.h"

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "player_car/engine_sound_player.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(Vexa_EngineSound);

namespace {
Routine FadeIn(Ref<Vexa_EngineSound> self, bool* fading) {
  // The component may be destroyed during any wait, so self is tested after each one, before it or
  // the flag inside it is touched.
  co_await Seconds(0.05);
  if (!self || !self->res) co_return;
  self->originalMasterVolume = 1;
  const float from = self->res->masterVolume;
  for (float t = 0; t < 0.2f;) {
    co_await NextFrame();
    if (!self || !self->res) co_return;
    t += Time::deltaTime;
    // Moves linearly to full volume in 0.2 seconds: from 0, the volume is 0.5 after 0.1 seconds.
    // The cap stops a long frame from overshooting.
    self->res->masterVolume = from + (self->originalMasterVolume - from) * std::min(1.0f, t / 0.2f);
  }
  self->wasStarted = true;
  *fading = false;
}
}  // namespace

// A set switched off before its fade-in finished fades in again.
void Vexa_EngineSound::OnEnable() { fading_ = false; }

void Vexa_EngineSound::Start() {
  res = gameObject()->GetComponent<EngineSoundPlayer>();
  for (Transform* t = transform(); t && !car; t = t->parent()) car = t->gameObject()->GetComponent<VehicleController>();
  if (!res || !car) return;
  originalAudioSource = car->audioSourceObject;
  originalMasterVolume = res->masterVolume;
  res->rpmLimit = car->engine.maxRPM;
  res->topSpeed = 250;
  car->sound.engineIdleComponent.clips = {noneClip};
  // The source may already hold the old idle clip, so it is replaced here as well as in the clip
  // list.
  if (AudioSource* idle = car->sound.engineIdleComponent.Source()) idle->clip = noneClip;
  Transform* c = car->transform()->Find("Cameras/Vehicle Camera Follow");
  if (!c) c = car->transform()->Find("RotationFix/Cameras/Vehicle Camera Follow");
  if (c) {
    cam = c->gameObject();
    cameraComponent = c->gameObject()->GetComponent<Camera>();
    if (!res->camera) res->camera = cameraComponent;
  }
}

void Vexa_EngineSound::Update() {
  if (!res || !car) return;
  if (!wasStarted) {
    res->masterVolume = 0;
    if (!fading_) {
      fading_ = true;
      StartRoutine(FadeIn(this, &fading_));
    }
  } else {
    // The player follows the car's own audio object: while that is inactive or absent, the engine
    // is mute.
    res->masterVolume = originalAudioSource && originalAudioSource->activeInHierarchy() ? originalMasterVolume : 0.0f;
  }
  if (res->camera != cameraComponent) res->camera = cameraComponent;
  res->currentRpm = car->engine.RPM();
  res->currentSpeed = car->SpeedKPH();
  if (car->input.Vertical() == 0) {
    res->throttlePressed = false;
  } else if (car->transmission.Shifting()) {
    // A gear change lifts the throttle even if the pedal is held, with a half throttle value in
    // the meantime.
    res->throttlePressed = false;
    res->throttleValue = 0.5f;
    res->shifting = true;
  } else {
    res->throttlePressed = !car->brakes.active;
    res->shifting = false;
  }
  res->reversing = car->transmission.gear < 0;
}

}  // namespace offroad
