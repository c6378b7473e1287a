/*
 * Declares a particle system's settings, grouped in modules, and the playback state kept beside
 * them. Visit exposes the modules by name; the playback state is not visited, so it starts from
 * the defaults given here.
 */
#pragma once
// Particle systems as state: playing, emitting, how much was emitted and the
// module values the game sets. Nothing is simulated per particle.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace eng {

// Both stop and rewind the clock; StopEmittingAndClear also zeroes the emitted count and the
// carried fraction.
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
 public:
  // ParticleSystem itself acts on duration, loop, simulationSpeed, playOnAwake and
  // useUnscaledTime; the other values are just stored by it.
  struct MainModule {
    float duration = 5;
    bool loop = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white;
    float simulationSpeed = 1;
    float gravityModifier = 0;  // times the world's gravity, pulling particles down
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    template <class V>
    void Visit(V& v) {
      v.field("duration", duration);
      v.field("loop", loop);
      v.field("startLifetime", startLifetime);
      v.field("startSpeed", startSpeed);
      v.field("startSize", startSize);
      v.field("startColor", startColor);
      v.field("simulationSpeed", simulationSpeed);
      v.field("gravityModifier", gravityModifier);
      v.field("playOnAwake", playOnAwake);
      v.field("useUnscaledTime", useUnscaledTime);
      v.field("maxParticles", maxParticles);
    }
  };
  struct EmissionModule {
    bool enabled = true;
    // Particles per second and, below, per unit of distance moved; Update treats a negative rate
    // as 0.
    float rateOverTime = 10;
    float rateOverDistance = 0;
    template <class V>
    void Visit(V& v) {
      v.field("enabled", enabled);
      v.field("rateOverTime", rateOverTime);
      v.field("rateOverDistance", rateOverDistance);
    }
  };
  struct ShapeModule {
    float radius = 1;
    template <class V>
    void Visit(V& v) {
      v.field("radius", radius);
    }
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Stopping first matters: Play leaves a running system as it is, so the clock and counts would
  // not reset.
  void Restart() {
    Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    Play(true);
  }
  // Adds particles at once, playing or not.
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return playing_ && !paused_ && emission.enabled; }
  bool isStopped() const { return !playing_ && !paused_; }
  float time() const { return time_; }
  // Every particle emitted since the last Clear, by rate and by Emit.
  long long emittedCount() const { return emitted_ + (long long)rateCarry_; }
  int playCount() const { return playCount_; }

  void OnEnable() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("main", main);
    v.field("emission", emission);
    v.field("shape", shape);
  }

 private:
  template <class F>
  void ForEach(bool withChildren, F f);
  bool playing_ = false;
  // Set only while playing_ is true; Play and Stop clear it.
  bool paused_ = false;
  float time_ = 0;
  long long emitted_ = 0;
  // Fraction of a particle not yet emitted, below 1 between updates, so frames too short for a
  // whole particle still add up.
  double rateCarry_ = 0;
  int playCount_ = 0;
  // Position at the last emission step, reset when Play starts a stopped system; rateOverDistance
  // is measured from it.
  Vector3 lastPos_{0, 0, 0};
};

}  // namespace eng
