#pragma once
// The player's engine as a player of recorded loops: on-throttle and
// off-throttle layers at three engine speeds, each pitched to the engine's
// rpm and crossfaded by rpm and throttle, so the engine growls under load and
// burbles off it.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
class Camera;
}  // namespace eng

namespace offroad {

class EngineSoundPlayer : public eng::Behaviour {
 public:
  // The loops and the rpm each was made at.
  std::shared_ptr<eng::AudioClip> onLow, onMid, onHigh, offLow, offMid, offHigh;
  float lowRpm = 1100, midRpm = 3000, highRpm = 5500;
  std::shared_ptr<eng::AudioMixerGroup> output;
  // Written by the car every frame.
  float masterVolume = 1;
  eng::Ref<eng::Camera> camera;  // beyond maxDistance from it the engine is not heard
  float maxDistance = 60;        // m
  float rpmLimit = 6000;
  float topSpeed = 250;  // km/h
  float currentRpm = 0, currentSpeed = 0;
  bool throttlePressed = false, shifting = false, reversing = false;
  float throttleValue = 1;  // the load while shifting

  void Start() override;
  void Update() override;
  // The layers' levels as last set, on-throttle first (for tests).
  float LayerVolume(int i) const;

  template <class V>
  void Visit(V& v) {
    v.field("onLow", onLow);
    v.field("onMid", onMid);
    v.field("onHigh", onHigh);
    v.field("offLow", offLow);
    v.field("offMid", offMid);
    v.field("offHigh", offHigh);
    v.field("lowRpm", lowRpm);
    v.field("midRpm", midRpm);
    v.field("highRpm", highRpm);
    v.field("output", output);
    v.field("masterVolume", masterVolume);
    v.field("maxDistance", maxDistance);
  }

 private:
  eng::Ref<eng::AudioSource> layers_[6];
  float load_ = 0, loadVelocity_ = 0;
};

}  // namespace offroad
