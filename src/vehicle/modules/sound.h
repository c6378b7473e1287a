#pragma once
// The car's sound: one audio source per sound (per wheel for the tyres and
// the suspension), routed into the groups of the shared vehicle mixer, their
// volumes and pitches set every frame from the engine, gearbox, wheels and
// ground.
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
class GameObject;
}  // namespace eng

namespace offroad {

class VehicleController;

// A value eased towards its target, faster one way than the other.
struct HysteresisSmoothedValue {
  float _value = 0, _riseTime = 0.2f, _fallTime = 0.5f, _velocity = 0;
  HysteresisSmoothedValue(float rise = 0.2f, float fall = 0.5f) : _riseTime(rise), _fallTime(fall) {}
  float value() const { return _value; }
  void Tick(float target);
};

class SoundComponent {
 public:
  virtual ~SoundComponent() = default;
  float volume = 0.1f;  // 0..1
  float pitch = 1;
  std::vector<std::shared_ptr<eng::AudioClip>> clips;  // scene data
  std::vector<Ref<eng::AudioSource>> sources;          // made at Initialize
  VehicleController* vc = nullptr;
  std::shared_ptr<eng::AudioMixerGroup> audioMixerGroup;

  virtual void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group);
  virtual void Update() {}

  std::shared_ptr<eng::AudioClip> Clip() const { return clips.empty() ? nullptr : clips[0]; }
  std::shared_ptr<eng::AudioClip> RandomClip() const;
  eng::AudioSource* Source() const;
  void SetSource(eng::AudioSource* s);
  void SetVolume(float v);
  void SetVolume(float v, int i);
  void SetPitch(float p);
  void SetPitch(float p, int i);
  float GetVolume() const;
  float GetPitch() const;
  void RegisterSources();
  void Enable();
  void Disable();

  template <class V>
  void Visit(V& v) {
    v.field("volume", volume);
    v.field("pitch", pitch);
    v.field("clips", clips);
  }

 protected:
  // A source on `go` set up by the car's defaults; null without an object.
  eng::AudioSource* MakeSource(eng::GameObject* go, bool play, bool loop, float vol,
                               std::shared_ptr<eng::AudioClip> clip);
  eng::GameObject* AudioObject() const;
  eng::GameObject* CarObject() const;
};

class EngineIdleSoundComponent : public SoundComponent {
 public:
  float volumeRange = 0.5f, pitchRange = 1.5f, smoothing = 0.1f, maxDistortion = 0.4f;
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    SoundComponent::Visit(v);
    v.field("volumeRange", volumeRange);
    v.field("pitchRange", pitchRange);
    v.field("smoothing", smoothing);
    v.field("maxDistortion", maxDistortion);
  }
};

class EngineStartStopComponent : public SoundComponent {
 public:
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
  // The cranking sound of a start that fails (no fuel, a wrecked engine),
  // once while it still sounds.
  void PlayCrank();
};

class TurboWhistleComponent : public SoundComponent {
 public:
  float pitchRange = 1.4f;
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    SoundComponent::Visit(v);
    v.field("pitchRange", pitchRange);
  }
};

class TurboFlutterComponent : public SoundComponent {
 public:
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
};

// The exhaust pop: set up, never started (the exhaust flash is silent).
class BackfireComponent : public SoundComponent {
 public:
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
};

class TransmissionWhineComponent : public SoundComponent {
 public:
  float pitchRange = 0.2f;
  float whineVelocity = 0;
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    SoundComponent::Visit(v);
    v.field("pitchRange", pitchRange);
  }
};

class GearChangeComponent : public SoundComponent {
 public:
  int32_t previousGear = 0;
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
};

class SuspensionComponent : public SoundComponent {
 public:
  std::vector<bool> prevHasHits;
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
};

class SurfaceComponent : public SoundComponent {
 public:
  HysteresisSmoothedValue smoothedVolume{0.2f, 0.5f};
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
};

class SkidComponent : public SoundComponent {
 public:
  float forwardSkidVolume = 0.8f, sideSkidVolume = 0.9f;
  HysteresisSmoothedValue smoothedVolume{0.25f, 0.5f}, smoothedPitch{0.25f, 0.5f};
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
  template <class V>
  void Visit(V& v) {
    SoundComponent::Visit(v);
    v.field("forwardSkidVolume", forwardSkidVolume);
    v.field("sideSkidVolume", sideSkidVolume);
  }
};

class CrashComponent : public SoundComponent {
 public:
  int playCount = 0;  // Play calls, whether or not they sounded
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  // From the car's collision step: a random crash, louder with the impact.
  void Play(VehicleController* car);
};

class AirBrakeComponent : public SoundComponent {
 public:
  bool prevActive = false;
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
};

class HornComponent : public SoundComponent {
 public:
  void Initialize(VehicleController* car, std::shared_ptr<eng::AudioMixerGroup> group) override;
  void Update() override;
};

class Sound {
 public:
  Sound();
  ~Sound();
  float spatialBlend = 1;  // given to every source made
  float masterVolume = 1;  // multiplies every volume
  EngineIdleSoundComponent engineIdleComponent;
  EngineStartStopComponent engineStartStopComponent;
  TurboWhistleComponent turboWhistleComponent;
  TurboFlutterComponent turboFlutterComponent;
  BackfireComponent exhaustPopComponent;
  TransmissionWhineComponent transmissionWhineComponent;
  GearChangeComponent gearChangeComponent;
  SuspensionComponent suspensionComponent;
  SurfaceComponent surfaceComponent;
  SkidComponent skidComponent;
  CrashComponent crashComponent;
  AirBrakeComponent airBrakeComponent;
  HornComponent hornComponent;
  bool insideVehicle = false;      // the cabin camera is on
  bool wasInsideVehickle = false;  // insideVehicle of the last frame
  float interiorAttenuation = -7;  // dB, in the cabin
  float lowPassFrequency = 6000;   // Hz, in the cabin
  float lowPassQ = 1;
  std::shared_ptr<eng::AudioMixerGroup> masterGroup, engineMixerGroup, transmissionMixerGroup,
      surfaceNoiseMixerGroup, turboMixerGroup, suspensionMixerGroup, crashMixerGroup, otherMixerGroup;
  float originalAttenuation = 0;  // dB, outside the cabin
  std::vector<SoundComponent*> components;
  std::shared_ptr<eng::AudioMixer> audioMixer;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* car);
  void Update();
  void Enable();
  void Disable();
  // Gives `source` the car's defaults and starts or stops it; a warning for
  // a null source.
  void SetAudioSourceDefaults(eng::AudioSource* source, bool play, bool loop, float volume,
                              std::shared_ptr<eng::AudioClip> clip);
  // Authoring defaults: component levels and the stock clips where missing.
  void SetDefaults();

  template <class V>
  void Visit(V& v) {
    v.field("spatialBlend", spatialBlend);
    v.field("masterVolume", masterVolume);
    v.field("engineIdleComponent", engineIdleComponent);
    v.field("engineStartStopComponent", engineStartStopComponent);
    v.field("turboWhistleComponent", turboWhistleComponent);
    v.field("turboFlutterComponent", turboFlutterComponent);
    v.field("exhaustPopComponent", exhaustPopComponent);
    v.field("transmissionWhineComponent", transmissionWhineComponent);
    v.field("gearChangeComponent", gearChangeComponent);
    v.field("suspensionComponent", suspensionComponent);
    v.field("surfaceComponent", surfaceComponent);
    v.field("skidComponent", skidComponent);
    v.field("crashComponent", crashComponent);
    v.field("airBrakeComponent", airBrakeComponent);
    v.field("hornComponent", hornComponent);
    v.field("insideVehicle", insideVehicle);
    v.field("interiorAttenuation", interiorAttenuation);
    v.field("lowPassFrequency", lowPassFrequency);
    v.field("lowPassQ", lowPassQ);
  }
};

}  // namespace offroad
