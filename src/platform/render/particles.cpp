/*
 * Moves particle systems between playing, paused and stopped and keeps a running count of emitted
 * particles. Play, Stop, Pause and Clear go through ForEach to reach one system or a whole
 * hierarchy, while Update advances the clock of a playing, unpaused system and adds what its rates
 * yield.
 */
#include "platform/render/particles.h"

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"

namespace eng {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
  if (!withChildren) {
    f(this);
    return;
  }
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(p);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem* p) {
    // Counts starts and resumes; a call on a running system changes nothing.
    if (!p->playing_ || p->paused_) ++p->playCount_;
    if (!p->playing_) {
      p->time_ = 0;
      // Keeps distance covered while stopped from being emitted.
      p->lastPos_ = p->transform()->position();
    }
    p->playing_ = true;
    p->paused_ = false;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForEach(withChildren, [behavior](ParticleSystem* p) {
    p->playing_ = false;
    p->paused_ = false;
    p->time_ = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
      p->emitted_ = 0;
      p->rateCarry_ = 0;
    }
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem* p) {
    if (p->playing_) p->paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem* p) {
    p->emitted_ = 0;
    p->rateCarry_ = 0;
  });
}

void ParticleSystem::Emit(int count) {
  if (count > 0) emitted_ += count;
}

void ParticleSystem::OnEnable() {
  // Starts this system alone, leaving each child to its own playOnAwake.
  if (main.playOnAwake && !playing_) Play(false);
}

void ParticleSystem::Update() {
  if (!playing_ || paused_) return;
  float dt = (main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * std::max(0.0f, main.simulationSpeed);
  if (emission.enabled) {
    rateCarry_ += double(std::max(0.0f, emission.rateOverTime)) * dt;
    Vector3 pos = transform()->position();
    rateCarry_ += double(std::max(0.0f, emission.rateOverDistance)) * Vec3::Distance(pos, lastPos_);
    lastPos_ = pos;
    // Emits whole particles and carries the fraction: at 10 per second and 0.016 s frames, 0.16 a
    // frame reaches 1.12 on the seventh, giving 1 and leaving 0.12.
    long long whole = (long long)rateCarry_;
    emitted_ += whole;
    rateCarry_ -= double(whole);
  }
  time_ += dt;
  if (time_ >= main.duration) {
    // Wraps with the overshoot kept, 5.25 of 5 becoming 0.25. A duration of 0 is handled apart
    // because fmod by 0 gives NaN.
    if (main.loop) time_ = main.duration > 0 ? std::fmod(time_, main.duration) : 0;
    else Stop(false);
  }
}

ENG_REGISTER_COMPONENT(ParticleSystem);

}  // namespace eng
