/*
 * Turns the car's live state into volumes, pitches and clip changes on audio sources.
 * Sound::Initialize looks up the mixer groups and hands one to each component, whose own
 * Initialize builds and routes its sources; Sound::Update then runs the components, while a crash
 * comes in separately through CrashComponent::Play. Clips must be in place before Initialize,
 * because the single-source components make no source without them and then stay silent. Volumes
 * go through SetVolume, which applies the master volume, or are scaled by hand where a source is
 * written directly. A trailer gets only the tyre, suspension and crash sounds.
 */
#include "vehicle/modules/sound.h"

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
using eng::AudioClip;
using eng::AudioMixerGroup;
using eng::AudioSource;

// The easing time is picked again at each call: _fallTime while the value is above the target,
// otherwise _riseTime. _velocity carries the motion from one call to the next, so it must be kept
// together with _value. INFINITY leaves the speed of change uncapped.
void HysteresisSmoothedValue::Tick(float target) {
  const float t = _value > target ? _fallTime : _riseTime;
  _value = Mathf::SmoothDamp(_value, target, _velocity, t, INFINITY, eng::Time::deltaTime);
}

// --- the base ------------------------------------------------------------------

void SoundComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  // MakeSource, SetVolume and the object getters all go through vc, so an overriding Initialize
  // has to call this one before anything else.
  vc = car;
  audioMixerGroup = std::move(group);
}

// Each call draws anew, so a caller that wants to keep one clip has to store it. An empty list
// gives null before the draw, as it has no valid index.
std::shared_ptr<AudioClip> SoundComponent::RandomClip() const {
  if (clips.empty()) return nullptr;
  return clips[size_t(eng::Random::Range(0, int(clips.size())))];
}

AudioSource* SoundComponent::Source() const { return sources.empty() ? nullptr : sources[0].get(); }

// Replaces slot 0 or creates it, so a component with one source keeps a single slot. The per-wheel
// components append to sources themselves instead, one slot for each wheel.
void SoundComponent::SetSource(AudioSource* s) {
  if (sources.empty())
    sources.emplace_back(s);
  else
    sources[0] = s;
}

void SoundComponent::SetVolume(float v) { SetVolume(v, 0); }
// The one place where a component's level meets the master volume: with masterVolume 0.5, a v of
// 0.4 sets the source to 0.2. An index out of range or an empty slot is ignored, so wheels without
// a source need no check in the caller.
void SoundComponent::SetVolume(float v, int i) {
  if (i < 0 || i >= int(sources.size())) return;
  if (AudioSource* s = sources[size_t(i)].get()) s->volume = vc->sound.masterVolume * v;
}
void SoundComponent::SetPitch(float p) { SetPitch(p, 0); }
void SoundComponent::SetPitch(float p, int i) {
  if (i < 0 || i >= int(sources.size())) return;
  if (AudioSource* s = sources[size_t(i)].get()) s->pitch = p;
}
// Reads the first source's actual volume, so the master volume is already in it; feeding the
// result back into SetVolume would apply that factor twice. Without a source it is 0.
float SoundComponent::GetVolume() const { return Source() ? Source()->volume : 0.0f; }
float SoundComponent::GetPitch() const { return Source() ? Source()->pitch : 0.0f; }

// Has to run after the sources are made, since it only routes those already in the list. A group
// that was not found is passed on as null.
void SoundComponent::RegisterSources() {
  for (auto& s : sources)
    if (s) s->outputAudioMixerGroup = audioMixerGroup;
}

void SoundComponent::Enable() {
  for (auto& s : sources)
    if (s && !s->enabled()) s->SetEnabled(true);
}
void SoundComponent::Disable() {
  for (auto& s : sources)
    if (s && s->enabled()) s->SetEnabled(false);
}

// Null for `go` still reaches SetAudioSourceDefaults, which logs a warning and returns, so the
// result is null and the caller decides whether to keep the empty slot.
AudioSource* SoundComponent::MakeSource(eng::GameObject* go, bool play, bool loop, float vol,
                                        std::shared_ptr<AudioClip> clip) {
  AudioSource* s = go ? go->AddComponent<AudioSource>() : nullptr;
  vc->sound.SetAudioSourceDefaults(s, play, loop, vol, std::move(clip));
  return s;
}

// Prefers the car's dedicated audio object and falls back to the car itself. The horn, air brake
// and crash use CarObject instead.
eng::GameObject* SoundComponent::AudioObject() const {
  return vc->audioSourceObject ? vc->audioSourceObject.get() : vc->gameObject();
}
eng::GameObject* SoundComponent::CarObject() const { return vc->gameObject(); }

namespace {
// One source per wheel, on the wheel controller's object.
template <class F>
void PerWheel(VehicleController* vc, F f) {
  // The index passed to f is the wheel's position in vc->wheels and also its slot in the per-wheel
  // vectors, so those have to be filled in this same order.
  for (size_t i = 0; i < vc->wheels.size(); ++i) {
    Wheel* w = vc->wheels[i];
    WheelController* wc = w ? w->wheelController.get() : nullptr;
    f(int(i), *w, wc);
  }
}
}  // namespace

// --- the engine ----------------------------------------------------------------

void EngineIdleSoundComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(AudioObject(), true, true, 0, Clip())) {
    // MakeSource was asked to play, so the source may already be running; it is stopped and muted
    // here and stays silent until Update sees the engine starting, running or stopping.
    s->Stop();
    s->volume = 0;
    SetSource(s);
  }
  RegisterSources();
}

void EngineIdleSoundComponent::Update() {
  AudioSource* s = Source();
  if (!s || !s->clip) return;
  Engine& e = vc->engine;
  // Starting and stopping count as sounding too, so that the fades below can be heard; only a
  // fully dead engine stops the loop.
  if (!e.isRunning && !e.starting && !e.stopping) {
    if (s->isPlaying()) s->Stop();
    s->volume = 0;
    return;
  }
  if (!s->isPlaying() && s->isActiveAndEnabled()) s->Play();
  const float r = Mathf::Clamp01((e.RPM() - e.minRPM) / e.maxRPM);
  // Covers the share 1 - smoothing of the gap to the wanted pitch in each call. With pitch 0.9,
  // pitchRange 1.5 and r = 0.5 the target is 1.65, and at smoothing 0.1 a source at 0.9 moves to
  // 1.575.
  float p = s->pitch + ((pitch + pitchRange * r) - s->pitch) * Mathf::Clamp01(1 - smoothing);
  // In neutral the revs alone make the load; in gear the pedal adds to it. At r = 0.5 with full
  // input the load is 0.325 + 0.35 = 0.675, and with volume 0.3 and volumeRange 0.5 the level
  // becomes 0.6375.
  const float load = vc->transmission.gear == 0
                         ? Mathf::Clamp01(r)
                         : Mathf::Clamp01(0.65f * r + 0.35f * std::fabs(vc->input.Vertical()));
  if (audioMixerGroup && audioMixerGroup->audioMixer)
    audioMixerGroup->audioMixer->SetFloat("engineDistortion", load * maxDistortion);
  float v = volume + volumeRange * load;
  // The load-based level is replaced during a start or stop. The idle fades in as
  // EngineStartStopComponent fades its start clip out: at 25% of the start the idle has a quarter
  // of its volume and the start clip three quarters of its own.
  if (e.starting) v = e.StartingPercent() * volume;
  if (e.stopping) v = (1 - e.StoppingPercent()) * volume;
  if (vc->damage.enabled && vc->damage.performanceDegradation) {
    // A damaged engine wavers: the random range grows with the damage. At d = 0.5 and volumeRange
    // 0.5, q lies within 0.05 either way and shifts volume and pitch by the same proportion. The
    // altered pitch is stored in the source, so the next call's smoothing begins from it.
    const float d = vc->damage.DamagePercent();
    const float q = eng::Random::Range(-0.2f * d, 0.2f * d) * volumeRange;
    v *= 1 + q;
    p += q * p;
  }
  s->pitch = p;
  SetVolume(v);
}

void EngineStartStopComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  // Both clips are required because the order carries the meaning: clips[0] is the start and
  // clips[1] the stop.
  if (clips.size() < 2) return;
  if (AudioSource* s = MakeSource(AudioObject(), false, false, 0, nullptr)) {
    // The source rests disabled and is enabled only while there is something to play; Update and
    // PlayCrank switch it on.
    s->SetEnabled(false);
    SetSource(s);
  }
  RegisterSources();
}

void EngineStartStopComponent::Update() {
  AudioSource* s = Source();
  if (!s || clips.size() < 2) return;
  Engine& e = vc->engine;
  if (!e.starting && !e.stopping) {
    // A failed start's crank plays out.
    if (s->clip == clips[0] && s->isPlaying() && !e.isRunning) return;
    SetVolume(0);
    s->Stop();
    if (s->enabled()) s->SetEnabled(false);
    return;
  }
  // Enabling takes a whole call of its own; the clip, volume and playback are set from the next
  // Update on.
  if (!s->enabled()) {
    s->SetEnabled(true);
    return;
  }
  // The clip is swapped only on a change, so one already playing is not restarted in each frame.
  // Both clips fade to zero as their phase progresses; if both flags were set, the start clip
  // would be chosen but the stopping fade would set its level.
  auto want = e.starting ? clips[0] : clips[1];
  if (s->clip != want) {
    s->Stop();
    s->clip = want;
  }
  float v = e.starting ? (1 - e.StartingPercent()) * volume : volume;
  if (e.stopping) v = (1 - e.StoppingPercent()) * volume;
  SetVolume(v);
  if (!s->isPlaying() && s->isActiveAndEnabled()) s->Play();
}

void EngineStartStopComponent::PlayCrank() {
  AudioSource* s = Source();
  // A source that is already playing is left alone, so repeated failed attempts do not restart the
  // crank from its beginning. One clip is enough here, unlike in Update.
  if (!s || clips.empty() || s->isPlaying()) return;
  if (!s->enabled()) s->SetEnabled(true);
  s->clip = clips[0];
  SetVolume(volume);
  if (s->isActiveAndEnabled()) s->Play();
}

// --- turbo and exhaust -----------------------------------------------------------

void TurboWhistleComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  // Started at once at volume 0 and left looping; Update only changes the level and pitch, so
  // silence here means muted, not stopped.
  if (AudioSource* s = MakeSource(AudioObject(), true, true, 0, Clip())) SetSource(s);
  RegisterSources();
}

void TurboWhistleComponent::Update() {
  if (!Source()) return;
  const ForcedInduction& fi = vc->engine.forcedInduction;
  if (vc->engine.isRunning && fi.useForcedInduction && fi.maxRPM > 0) {
    const float s = fi.rpm / fi.maxRPM;
    // The exponent keeps the whistle faint at low turbo speed: at half of maxRPM the factor is
    // 0.5^1.4, about 0.38. The max keeps a negative ratio away from pow, which would give NaN for
    // it.
    SetVolume(vc->sound.masterVolume * Mathf::Clamp01(volume * std::pow(std::max(0.0f, s), 1.4f)));
    SetPitch(pitch + pitchRange * s);
  } else {
    SetVolume(0);
  }
}

void TurboFlutterComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(AudioObject(), false, false, volume, Clip())) SetSource(s);
  RegisterSources();
}

void TurboFlutterComponent::Update() {
  AudioSource* s = Source();
  ForcedInduction& fi = vc->engine.forcedInduction;
  if (!s || !fi.flutterSoundFlag) return;
  // The flag is a one-shot request and is consumed even when the flutter turns out too quiet to
  // play, so it cannot sound late once the turbo has spun up.
  fi.flutterSoundFlag = false;
  SetPitch(pitch * (1 + eng::Random::Range(-0.3f, 0.3f)));
  // The fourth power makes the flutter rise steeply. For a volume above 0 and up to 1, the 0.2
  // threshold below means a turbo at more than about 67% of maxRPM, since 0.67^4 is roughly 0.2.
  // Without a maxRPM the level is 0 and nothing plays.
  const float v = fi.maxRPM > 0 ? Mathf::Clamp01(volume * std::pow(std::max(0.0f, fi.rpm / fi.maxRPM), 4.0f)) : 0.0f;
  if (v > 0.2f * volume) {
    SetVolume(v);
    if (s->isActiveAndEnabled()) s->Play();
  }
}

void BackfireComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(AudioObject(), false, true, volume, RandomClip())) SetSource(s);
  RegisterSources();
}

// --- gearbox -------------------------------------------------------------------

void TransmissionWhineComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(AudioObject(), true, true, 0, Clip())) SetSource(s);
  RegisterSources();
}

void TransmissionWhineComponent::Update() {
  AudioSource* s = Source();
  if (!s) return;
  Engine& e = vc->engine;
  const bool inGear = vc->transmission.gear != 0;
  // The road speed adds up to 0.4, reached at a Speed() of 60. At r = 0.5 and speed 30 the sum is
  // 0.3 + 0.2 = 0.5, which with pitch 0.1 and pitchRange 0.2 gives 0.2. In neutral only the base
  // pitch remains.
  const float r = e.RPMPercent(), sp = Mathf::Clamp01(vc->Speed() / 60) * 0.4f;
  SetPitch(pitch + (inGear ? 0.6f * r + sp : 0.0f) * pitchRange);
  // The whine follows the share of engine power in use, and a zero gear ratio or zero maxPower
  // sends it to silence. The master volume is applied here because the line below writes the
  // source directly instead of through SetVolume.
  const float target = vc->transmission.GearRatio() != 0 && e.maxPower > 0
                           ? vc->sound.masterVolume * volume * e.power / e.maxPower
                           : 0.0f;
  // Eases from the source's current volume, so a shift through neutral dips instead of clicking
  // off. whineVelocity has to persist between frames for the motion to stay smooth.
  s->volume = Mathf::SmoothDamp(s->volume, target, whineVelocity, 0.1f, INFINITY, eng::Time::deltaTime);
}

void GearChangeComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  // Starts from the gear already engaged, so that the first Update does not take it for a shift.
  previousGear = car->transmission.gear;
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(AudioObject(), false, false, volume, RandomClip())) SetSource(s);
  RegisterSources();
}

void GearChangeComponent::Update() {
  AudioSource* s = Source();
  if (!s) return;
  const int g = vc->transmission.gear;
  // A shift made while the last one still sounds is dropped, not queued, because previousGear
  // below is updated either way. Volume and pitch vary by up to 10% so that repeated shifts
  // differ.
  if (g != previousGear && !s->isPlaying()) {
    s->clip = RandomClip();
    SetVolume(volume * (1 + eng::Random::Range(-0.1f, 0.1f)));
    SetPitch(pitch * (1 + eng::Random::Range(-0.1f, 0.1f)));
    if (s->isActiveAndEnabled()) s->Play();
  }
  previousGear = g;
}

// --- other car sounds ------------------------------------------------------------

void AirBrakeComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(CarObject(), false, false, volume, nullptr)) SetSource(s);
  RegisterSources();
}

void AirBrakeComponent::Update() {
  AudioSource* s = Source();
  if (!s || !Clip()) return;
  Brakes& b = vc->brakes;
  // The hiss belongs to the release of the brake on a nearly standing car: active in the last
  // frame, not in this one, and Speed() below 1.
  if (prevActive && !b.active && vc->Speed() < 1 && !s->isPlaying()) {
    s->clip = RandomClip();
    // Louder with the stored pressure: 5 gives half the volume, 10 or more all of it. The pressure
    // is then set to zero, so the level of the next hiss depends on what has built up since.
    SetVolume(volume * Mathf::Clamp01(b.airBrakePressure / 10));
    if (s->isActiveAndEnabled()) s->Play();
    b.airBrakePressure = 0;
  }
  prevActive = b.active;
}

void HornComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(CarObject(), false, true, volume, RandomClip())) SetSource(s);
  RegisterSources();
}

void HornComponent::Update() {
  AudioSource* s = Source();
  if (!s) return;
  // Starts and stops only on a change between input and playback, so a held horn loops on instead
  // of restarting each frame.
  if (vc->input.horn && !s->isPlaying()) {
    s->pitch = pitch;
    if (s->isActiveAndEnabled()) s->Play();
  } else if (!vc->input.horn && s->isPlaying()) {
    s->Stop();
  }
}

void CrashComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  if (!Clip()) return;
  if (AudioSource* s = MakeSource(CarObject(), false, false, 0, nullptr)) SetSource(s);
  RegisterSources();
}

void CrashComponent::Play(VehicleController* car) {
  // Counted before the checks, so a call that ends without a sound is included.
  ++playCount;
  AudioSource* s = Source();
  const eng::Collision* c = car ? car->CollisionInfo() : nullptr;
  if (!s || clips.empty() || !c) return;
  // The first contact of another part than a wheel's rim decides.
  for (const eng::ContactPoint& p : c->contacts) {
    // Rim contacts are passed over, so a collision made up of nothing else stays silent. A contact
    // without a collider of its own counts as a body contact.
    if (p.thisCollider && p.thisCollider->gameObject()->name == "RimCollider") continue;
    // The state test comes after the rim filter and ends the call, so later contacts are not tried
    // in another state.
    if (car->collisionState != VehicleCollisionState::Stay) return;
    s->clip = RandomClip();
    // Scales with the car's acceleration up to a ceiling: a magnitude of 1000 gives half the
    // volume, 2000 or more the full one.
    SetVolume(volume * std::min(Vec3::Magnitude(car->acceleration) / 2000.0f, 1.0f));
    s->pitch = eng::Random::Range(0.6f, 1.4f);
    if (s->isActiveAndEnabled()) s->Play();
    return;
  }
}

// --- wheels --------------------------------------------------------------------

void SuspensionComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  // Starting as grounded keeps a car placed on its wheels from thumping at once; a wheel that
  // begins in the air is noted as such by the first Update and thumps when it lands.
  prevHasHits.assign(car->wheels.size(), true);
  PerWheel(car, [&](int, Wheel&, WheelController* wc) {
    // A wheel without a controller still gets an empty slot, which keeps source i belonging to
    // wheel i.
    sources.emplace_back(MakeSource(wc ? wc->gameObject() : nullptr, false, false, volume, nullptr));
  });
  RegisterSources();
}

void SuspensionComponent::Update() {
  if (!Clip()) return;
  prevHasHits.resize(vc->wheels.size(), true);
  eng::Rigidbody* body = vc->body();
  PerWheel(vc, [&](int i, Wheel& w, WheelController* wc) {
    AudioSource* s = i < int(sources.size()) ? sources[size_t(i)].get() : nullptr;
    const bool grounded = wc && wc->isGrounded();
    if (s && wc && !s->isPlaying()) {
      // Two causes: touching down after a frame in the air, or rolling faster than 0.8 over ground
      // tilted more than 20 along the wheel's path. The second can hold for many frames, and the
      // isPlaying test above spaces its thumps by the length of the clip.
      const bool landed = grounded && !prevHasHits[size_t(i)];
      const bool bump = grounded && std::fabs(wc->fFriction.speed) > 0.8f && std::fabs(wc->wheelHit.angleForward) > 20;
      if (landed || bump) {
        s->pitch = eng::Random::Range(pitch - 0.15f, pitch + 0.15f);
        s->clip = RandomClip();
        // Measured at the wheel and not at the car's centre, so a pitching or rolling body counts
        // too. A speed of 2.5 gives half the volume, 5 or more the full one.
        const float v = body ? Vec3::Magnitude(body->GetPointVelocity(wc->transform()->position())) : 0.0f;
        SetVolume(volume * std::min(v / 5, 1.0f), i);
        if (s->isActiveAndEnabled()) s->Play();
      }
    }
    (void)w;
    // Recorded even while a thump is playing, so a landing during it is passed over and not
    // mistaken for a new one later.
    prevHasHits[size_t(i)] = grounded;
  });
}

void SurfaceComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  PerWheel(car, [&](int, Wheel&, WheelController* wc) {
    sources.emplace_back(MakeSource(wc ? wc->gameObject() : nullptr, true, true, 0, nullptr));
  });
  RegisterSources();
}

namespace {
// Stops `s` and gives it `clip`, its play-head somewhere in the clip, so
// four wheels on one ground do not sound as one.
void ChangeClip(AudioSource* s, const std::shared_ptr<AudioClip>& clip) {
  // The source is left stopped; starting it again is up to the caller, which SurfaceComponent does
  // right away and SkidComponent only when the wheel slips.
  s->Stop();
  s->clip = clip;
  if (clip) s->SetTime(eng::Random::Range(0.0f, clip->length));
}
}  // namespace

void SurfaceComponent::Update() {
  GroundDetection* gd = vc->groundDetection.get();
  // Mutes every wheel first, so the early returns below leave an airborne wheel, or one on ground
  // without a sound, silent while its loop runs on.
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i]) sources[i]->volume = 0;
  if (!gd) return;
  PerWheel(vc, [&](int i, Wheel& w, WheelController* wc) {
    AudioSource* s = i < int(sources.size()) ? sources[size_t(i)].get() : nullptr;
    const GroundDetection::GroundEntity* e = nullptr;
    if (!s || !wc || !gd->TryGetEntry(wc, e) || !e || !wc->isGrounded() || !e->surfaceSoundComponent.clip) return;
    const auto& ss = e->surfaceSoundComponent;
    if (s->clip != ss.clip) {
      ChangeClip(s, ss.clip);
      if (s->isActiveAndEnabled()) s->Play();
    }
    // A surface that is not slip sensitive is driven by speed alone. For the others the slips are
    // measured against their thresholds, so sitting at half of both gives 0.5 + 0.5 = 1.
    float f = 1;
    if (e->slipSensitiveSurfaceSound)
      f = w.smoothForwardSlip / vc->forwardSlipThreshold + w.smoothSideSlip / vc->sideSlipThreshold;
    // Full effect from a Speed() of 10 upwards. It also lifts the pitch: with pitch 1 that goes
    // from 0.5 at standstill to 1.5.
    const float speed = Mathf::Clamp01(vc->Speed() / 10);
    smoothedVolume.Tick(f * ss.volume * speed * volume * ss.volume);
    SetVolume(smoothedVolume.value(), i);
    s->pitch = pitch * 0.5f + speed;
    if (!s->isPlaying() && s->isActiveAndEnabled()) s->Play();
  });
}

void SkidComponent::Initialize(VehicleController* car, std::shared_ptr<AudioMixerGroup> group) {
  SoundComponent::Initialize(car, std::move(group));
  PerWheel(car, [&](int, Wheel&, WheelController* wc) {
    sources.emplace_back(MakeSource(wc ? wc->gameObject() : nullptr, true, true, 0, nullptr));
  });
  RegisterSources();
}

void SkidComponent::Update() {
  GroundDetection* gd = vc->groundDetection.get();
  if (!gd) return;
  eng::Rigidbody* body = vc->body();
  PerWheel(vc, [&](int i, Wheel& w, WheelController* wc) {
    AudioSource* s = i < int(sources.size()) ? sources[size_t(i)].get() : nullptr;
    if (!s) return;
    const GroundDetection::GroundEntity* e = nullptr;
    // Off the ground, or on ground without an entry, the skid is eased towards zero rather than
    // cut.
    if (!wc || !gd->TryGetEntry(wc, e) || !e || !wc->isGrounded()) {
      smoothedVolume.Tick(0);
      SetVolume(smoothedVolume.value(), i);
      return;
    }
    const auto& sk = e->skidSoundComponent;
    if (!sk.clip) {
      s->Stop();
    } else if (s->clip != sk.clip) {
      ChangeClip(s, sk.clip);
    }
    if (!w.HasForwardSlip() && !w.HasSideSlip()) {
      s->Stop();
    } else if (sk.clip) {
      const float fs = std::fabs(w.smoothForwardSlip) - vc->forwardSlipThreshold;
      const float ss = std::fabs(w.smoothSideSlip) - vc->sideSlipThreshold;
      const float a = std::max(0.0f, forwardSkidVolume * std::min(fs * fs, 1.0f));
      const float b = sideSkidVolume * std::min(ss * ss, 1.0f);
      const float v = a + b;
      const float mass = body ? body->mass() : 1.0f;
      // The pitch follows how hard the wheel is pressed down, relative to the car's mass: a spring
      // force of 4500 on a mass of 1500 gives 1. The clamp keeps it within 30% of the ground's own
      // skid pitch. Without a body the mass counts as 1.
      const float pitchTarget =
          Mathf::Clamp(std::fabs(wc->spring.force / (3 * mass)), 0.7f * sk.pitch, 1.3f * sk.pitch);
      s->SetTime(eng::Random::Range(0.0f, sk.clip->length));
      // The factor 30 makes the skid loud almost at once: v = 0.02 already gives 0.6, and anything
      // above about 0.033 gives the full level.
      const float t = v < 0 ? 0.0f : Mathf::Clamp01(std::min(v, 1.0f) * 30);
      smoothedVolume.Tick(t * volume * sk.volume * vc->sound.masterVolume);
      SetVolume(smoothedVolume.value(), i);
      smoothedPitch.Tick(pitchTarget);
      s->pitch = smoothedPitch.value();
      if (!s->isPlaying() && vc->active && s->isActiveAndEnabled()) s->Play();
    }
    SetVolume(smoothedVolume.value(), i);
  });
}

// --- the module ------------------------------------------------------------------

Sound::Sound() = default;
Sound::~Sound() = default;

// Every source made by a component passes through here. `vol` is scaled by the master volume as in
// SetVolume. Asking to play without a clip leads to Stop, which is how the wheel sources begin:
// their clips come later from the ground.
void Sound::SetAudioSourceDefaults(AudioSource* source, bool play, bool loop, float vol, std::shared_ptr<AudioClip> clip) {
  if (!source) {
    eng::Log::Warning("AudioSource is null. Defaults cannot be set.");
    return;
  }
  source->spatialBlend = spatialBlend;
  source->playOnAwake = play;
  source->loop = loop;
  source->volume = masterVolume * vol;
  source->clip = std::move(clip);
  source->priority = 128;
  source->maxDistance = 50;
  if (play && source->clip)
    source->Play();
  else
    source->Stop();
}

void Sound::Initialize(VehicleController* car) {
  vc = car;
  audioMixer = eng::Resources::Load<eng::AudioMixer>("VehicleAudioMixer");
  // Takes the first match. A missing mixer or group gives null, and the sources are still made,
  // only without a group.
  auto group = [&](const char* name) -> std::shared_ptr<AudioMixerGroup> {
    if (!audioMixer) return nullptr;
    auto found = audioMixer->FindMatchingGroups(name);
    return found.empty() ? nullptr : found[0];
  };
  masterGroup = group("Master");
  engineMixerGroup = group("Engine");
  transmissionMixerGroup = group("Transmission");
  surfaceNoiseMixerGroup = group("SurfaceNoise");
  turboMixerGroup = group("Turbo");
  suspensionMixerGroup = group("Suspension");
  crashMixerGroup = group("Crash");
  otherMixerGroup = group("Other");
  // Read before Update can apply the cabin value, because this is what leaving the cabin restores.
  if (audioMixer) audioMixer->GetFloat("attenuation", originalAttenuation);
  // Enable and Disable walk this list; the suspension and crash components are not in it. It
  // points at this object's own members, so a Sound copied or moved after Initialize would still
  // refer to the old one.
  components = {&engineIdleComponent,        &engineStartStopComponent, &skidComponent,      &surfaceComponent,
                &turboFlutterComponent,      &turboWhistleComponent,    &transmissionWhineComponent,
                &gearChangeComponent,        &airBrakeComponent,        &hornComponent,      &exhaustPopComponent};
  // A trailer has none of these parts, so their components keep a null vc. Update has to skip them
  // by the same test: TurboFlutterComponent, for one, reads vc before it looks for a source.
  if (!vc->trailer.isTrailer) {
    engineStartStopComponent.Initialize(vc, engineMixerGroup);
    engineIdleComponent.Initialize(vc, engineMixerGroup);
    exhaustPopComponent.Initialize(vc, engineMixerGroup);
    turboWhistleComponent.Initialize(vc, turboMixerGroup);
    turboFlutterComponent.Initialize(vc, turboMixerGroup);
    transmissionWhineComponent.Initialize(vc, transmissionMixerGroup);
    gearChangeComponent.Initialize(vc, transmissionMixerGroup);
    airBrakeComponent.Initialize(vc, otherMixerGroup);
    hornComponent.Initialize(vc, otherMixerGroup);
  }
  skidComponent.Initialize(vc, surfaceNoiseMixerGroup);
  surfaceComponent.Initialize(vc, surfaceNoiseMixerGroup);
  crashComponent.Initialize(vc, crashMixerGroup);
  suspensionComponent.Initialize(vc, suspensionMixerGroup);
}

void Sound::Update() {
  if (!vc) return;
  // The mixer is touched only when the camera enters or leaves the cabin. The remembered state
  // starts as outside, so a car that begins with insideVehicle set is switched in the first
  // Update.
  if (audioMixer && insideVehicle != wasInsideVehickle) {
    if (insideVehicle) {
      audioMixer->SetFloat("attenuation", interiorAttenuation);
      audioMixer->SetFloat("lowPassFrequency", lowPassFrequency);
      audioMixer->SetFloat("lowPassQ", lowPassQ);
    } else {
      audioMixer->SetFloat("attenuation", originalAttenuation);
      // 22000 Hz lies above human hearing, so the filter no longer muffles anything.
      audioMixer->SetFloat("lowPassFrequency", 22000);
      audioMixer->SetFloat("lowPassQ", 1);
    }
  }
  wasInsideVehickle = insideVehicle;
  if (!vc->trailer.isTrailer) {
    engineIdleComponent.Update();
    engineStartStopComponent.Update();
    turboWhistleComponent.Update();
    turboFlutterComponent.Update();
    gearChangeComponent.Update();
    transmissionWhineComponent.Update();
    airBrakeComponent.Update();
    hornComponent.Update();
    exhaustPopComponent.Update();
  }
  skidComponent.Update();
  surfaceComponent.Update();
  suspensionComponent.Update();
}

void Sound::Enable() {
  for (SoundComponent* c : components) c->Enable();
}

// The start and stop component is left out because it switches its own source on and off in
// Update.
void Sound::Disable() {
  for (SoundComponent* c : components)
    if (c != &engineStartStopComponent) c->Disable();
}

// Overwrites the listed levels whatever they were, and has to run before Initialize for the clips
// to count. The skid and surface components get levels only, as their clips come from the ground
// entries.
void Sound::SetDefaults() {
  engineIdleComponent.volume = 0.3f;
  engineIdleComponent.pitch = 0.9f;
  engineStartStopComponent.volume = 0.4f;
  transmissionWhineComponent.volume = 0.05f;
  transmissionWhineComponent.pitch = 0.1f;
  gearChangeComponent.volume = 0.1f;
  suspensionComponent.volume = 0.1f;
  surfaceComponent.volume = 0.25f;
  skidComponent.volume = 0.45f;
  crashComponent.volume = 0.32f;
  turboWhistleComponent.volume = 0.04f;
  turboWhistleComponent.pitch = 0.8f;
  turboFlutterComponent.volume = 0.04f;
  bool missing = false;
  // Notes a failed load and still returns the null, so the lists are filled first and cleaned in
  // one place below.
  auto load = [&](const char* path) {
    auto c = eng::Resources::Load<AudioClip>(path);
    if (!c) missing = true;
    return c;
  };
  if (engineStartStopComponent.clips.size() < 2) {
    engineStartStopComponent.clips.push_back(load("Defaults/EngineStart"));
    engineStartStopComponent.clips.push_back(load("Defaults/EngineStop"));
  }
  if (engineIdleComponent.clips.empty()) engineIdleComponent.clips.push_back(load("Defaults/EngineIdle"));
  // Added without an emptiness test, as for the crash below, so the stock clip joins those already
  // present in the random draw.
  gearChangeComponent.clips.push_back(load("Defaults/GearShift"));
  if (turboWhistleComponent.clips.empty()) turboWhistleComponent.clips.push_back(load("Defaults/TurboWhistle"));
  if (turboFlutterComponent.clips.empty()) turboFlutterComponent.clips.push_back(load("Defaults/TurboFlutter"));
  if (suspensionComponent.clips.empty()) suspensionComponent.clips.push_back(load("Defaults/SuspensionThump"));
  crashComponent.clips.push_back(load("Defaults/Crash"));
  if (hornComponent.clips.empty()) hornComponent.clips.push_back(load("Defaults/Horn"));
  // If a stock start or stop clip fails to load into an empty list, fewer than two remain after
  // the cleaning, and that component then makes no source at all.
  if (missing) {
    eng::Log::Warning(
        "One or more of the default sound resources could not be found. Default sounds will not be assigned.");
    // Null clips would be drawn as silent ones; keep only the found.
    for (SoundComponent* c : std::initializer_list<SoundComponent*>{
             &engineStartStopComponent, &engineIdleComponent, &gearChangeComponent, &turboWhistleComponent,
             &turboFlutterComponent, &suspensionComponent, &crashComponent, &hornComponent})
      std::erase(c->clips, nullptr);
  }
}

}  // namespace offroad
