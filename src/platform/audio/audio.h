#pragma once
// Audio as a model: clips have lengths (and samples), sources keep a play-head
// that advances in real time, mixers keep exposed parameters and the effects
// of their groups. The model alone is silent and everything can be asserted;
// audio_out.h plays it through a device or renders it to a file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/resources.h"

namespace eng {

// A sound by resource path: <path>.ogg (Ogg Vorbis), <path>.wav (16-bit
// PCM) or <path>.clip.json {"length": seconds}, a silent clip of that length.
class AudioClip : public Resource {
 public:
  AudioClip() = default;
  AudioClip(std::string n, float lengthSeconds) : name(std::move(n)), length(lengthSeconds) {}
  ~AudioClip() override;
  std::string name;
  float length = 0;  // seconds
  int frequency = 44100;
  int channels = 1;
  // Interleaved 16-bit samples; empty for a silent clip, and for a
  // compressed one until HasSamples() decodes it.
  std::vector<int16_t> samples;
  // Sets the samples and the length that follows from them.
  void SetSamples(std::vector<int16_t> s, int rate, int channelCount);
  // Keeps an Ogg Vorbis file of known rate, channels and length as it is;
  // the samples are decoded the first time something plays the clip, so a
  // run that plays no sound neither decodes nor holds them.
  void SetVorbis(std::string file, int rate, int channelCount, size_t frames);
  // True when the clip has samples to play, decoding a kept file first.
  bool HasSamples();

 private:
  std::string vorbis_;
};

class AudioMixer;

// Which exposed parameter drives each effect of a group; empty for none.
// volume: dB on the group's level; gain: linear, added to 1; lowPass: cutoff
// in Hz and lowPassQ its resonance; distortion: 0..1 of overdrive; eqLow,
// eqMid, eqHigh: linear band gains.
struct MixerGroupEffects {
  std::string volume, gain, lowPass, lowPassQ, distortion, eqLow, eqMid, eqHigh;
};

// What a group does to a source routed to it, its parents included.
struct GroupMix {
  float gain = 1;          // linear
  float lowPassHz = 22000;
  float lowPassQ = 1;
  float distortion = 0;    // 0..1
  float low = 1, mid = 1, high = 1;  // band gains, linear
};

class AudioMixerGroup : public Resource {
 public:
  std::string name;      // the last part of groupPath
  std::string groupPath;  // "Master/Engine"
  // The mixer it belongs to; a group handed out by the mixer keeps it alive.
  AudioMixer* audioMixer = nullptr;
  MixerGroupEffects effects;
};

// <path>.mixer.json: {"parameters": {"MasterVolume": 0, ...}, "groups":
// ["Master", "Master/Engine", ...]}. "Master" is always there.
// A group is loaded as a resource by "<mixer path>/<group path>".
class AudioMixer : public Resource, public std::enable_shared_from_this<AudioMixer> {
 public:
  std::string name;

  // Only exposed parameters; false for another name or a value that is not
  // a finite number.
  bool SetFloat(std::string_view param, float value);
  bool GetFloat(std::string_view param, float& value) const;
  // Back to the default of the file.
  bool ClearFloat(std::string_view param);
  bool HasParameter(std::string_view param) const { return values_.count(param) != 0; }
  std::vector<std::string> parameterNames() const;

  // Groups whose path is subPath or lies under it, or whose name is subPath.
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath);
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view groupPath);

  // For loaders and tests building a mixer in code.
  void ExposeParameter(std::string name, float defaultValue);
  void AddGroup(const std::string& groupPath);

  // The group's effects with those of every group above it.
  GroupMix MixOf(const AudioMixerGroup& g) const;

 private:
  std::map<std::string, float, std::less<>> values_;
  std::map<std::string, float, std::less<>> defaults_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
  float volume = 1;  // 0..1
  float pitch = 1;   // -3..3
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  bool ignoreListenerPause = false;
  float spatialBlend = 0;  // 0 flat, 1 fully 3D
  int priority = 128;
  float minDistance = 1;
  float maxDistance = 500;

  // Refused (with a warning) on a disabled source or an inactive object, and
  // without a clip.
  void Play();
  void PlayDelayed(float seconds);
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);

  // The clip or a one-shot is sounding (not paused).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // The clip's play-head in seconds; setting seeks within the clip (on a
  // stopped source, where the next Play starts).
  float time() const { return time_; }
  void SetTime(float t);
  // What would reach the speakers: volume, mute and the listener together.
  float effectiveVolume() const;

  // Counters for tests: Play calls that started the clip, and one-shots by
  // clip name in order.
  int playCount() const { return playCount_; }
  const std::vector<std::string>& oneShots() const { return oneShotLog_; }

  // Advances every source by real time; called by the frame's audio stage.
  static void AdvanceAll(float dt);
  // Every live source, for the output.
  static const std::vector<AudioSource*>& All();
  // Seconds of delay left before a PlayDelayed start.
  float delayLeft() const { return delay_; }

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Visit(V& v) {
    v.field("clip", clip);
    v.field("outputAudioMixerGroup", outputAudioMixerGroup);
    v.field("volume", volume);
    v.field("pitch", pitch);
    v.field("loop", loop);
    v.field("mute", mute);
    v.field("playOnAwake", playOnAwake);
    v.field("ignoreListenerPause", ignoreListenerPause);
    v.field("spatialBlend", spatialBlend);
    v.field("priority", priority);
    v.field("minDistance", minDistance);
    v.field("maxDistance", maxDistance);
    v.method("Play", &AudioSource::Play);
    v.method("Stop", &AudioSource::Stop);
    v.method("Pause", &AudioSource::Pause);
  }

 private:
  friend class AudioOut;
  void Advance(float dt);
  bool CanPlay(const char* what) const;
  struct Voice {
    float remaining;
  };
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  float delay_ = 0;
  int playCount_ = 0;
  std::vector<Voice> oneShotVoices_;
  std::vector<std::string> oneShotLog_;
  float startAt_ = -1;  // a seek made while stopped
  // One-shots started since the last advance, for the output.
  std::vector<std::pair<std::shared_ptr<AudioClip>, float>> newOneShots_;
};

// Where the sound is heard: the first enabled listener, else the main camera.
class AudioListener : public Behaviour {
 public:
  AudioListener();
  ~AudioListener() override;
  static AudioListener* current();
  static inline float volume = 1;  // 0..1, every source
  // Holds every source's play-head except those that ignore it.
  static inline bool pause = false;
  template <class V>
  void Visit(V&) {}
};

}  // namespace eng
