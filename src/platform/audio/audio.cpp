/*
 * Keeps the state of playback without making sound: clips hold samples or an undecoded Vorbis
 * file, mixers fold parameter values into one effect set per group, and sources move a play-head
 * by elapsed time. Sources and listeners join a list when constructed and leave it when destroyed;
 * AdvanceAll() walks the one, AudioListener::current() searches the other. Play() and
 * PlayOneShot() only record a start, which AudioOut picks up from playCount_ and newOneShots_.
 * Advance() empties newOneShots_, so the output has to run between a one-shot's start and the next
 * advance.
 */
#include "platform/audio/audio.h"

#include "platform/audio/audio_out.h"
#include "platform/audio/vorbis_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace {

// Built on first use, so a source constructed during static initialisation finds the list ready.
std::vector<AudioSource*>& Sources() {
  static std::vector<AudioSource*> s;
  return s;
}

// Volume and pause belong to the class, so they outlive every listener; this puts back their
// declared values.
void ResetAudioStatics() {
  AudioListener::volume = 1;
  AudioListener::pause = false;
}
ENG_STATIC_RESET(ResetAudioStatics);


}  // namespace

// --- clips -------------------------------------------------------------------

AudioClip::~AudioClip() { AudioOut::ForgetClip(this); }

void AudioClip::SetSamples(std::vector<int16_t> s, int rate, int channelCount) {
  // A kept Vorbis file would make HasSamples() overwrite the new samples. Swapping with a
  // temporary also gives the memory back, which clear() need not do.
  std::string().swap(vorbis_);
  samples = std::move(s);
  frequency = std::max(1, rate);
  channels = std::max(1, channelCount);
  // 88200 stereo samples at 44100 Hz are 44100 frames, so 1 second.
  length = float(double(samples.size() / size_t(channels)) / double(frequency));
}

void AudioClip::SetVorbis(std::string file, int rate, int channelCount, size_t frames) {
  samples.clear();
  vorbis_ = std::move(file);
  frequency = std::max(1, rate);
  channels = std::max(1, channelCount);
  // Here frames already counts per channel, so there is no division by channels.
  length = float(double(frames) / double(frequency));
}

// The kept file is dropped whether or not it decodes, so a bad one is reported once and the clip
// is silent from then on. Rate and channel count must match the declared ones because length was
// worked out from them.
bool AudioClip::HasSamples() {
  if (!vorbis_.empty()) {
    std::vector<int16_t> pcm;
    int rate = 0, channelCount = 0;
    if (DecodeVorbis(vorbis_, pcm, rate, channelCount) && rate == frequency && channelCount == channels)
      samples = std::move(pcm);
    else
      Log::Error("AudioClip '" + name + "': its Ogg Vorbis data does not decode; it plays silent");
    std::string().swap(vorbis_);
  }
  return !samples.empty();
}

// --- mixer -------------------------------------------------------------------

GroupMix AudioMixer::MixOf(const AudioMixerGroup& target) const {
  GroupMix m;
  // Leaves out untouched and returns false for an empty or unexposed name, so that effect stays as
  // it was.
  auto param = [&](const std::string& name, float& out) {
    if (name.empty()) return false;
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    out = it->second;
    return true;
  };
  // "Master/Engine" passes through "Master" first.
  for (auto& g : groups_) {
    const std::string& p = g->groupPath;
    const std::string& t = target.groupPath;
    // The slash test stops "Master/Eng" from counting as a parent of "Master/Engine": the
    // character after the shared part is 'i'.
    bool above = p == t || (t.size() > p.size() && t.compare(0, p.size(), p) == 0 && t[p.size()] == '/');
    if (!above) continue;
    const MixerGroupEffects& e = g->effects;
    float v = 0;
    // Decibels to linear: 0 gives 1 and -20 gives 0.1. Levels multiply along the path, so -20 on
    // both parent and child gives 0.01. At -80 the factor is forced to 0 for true silence.
    if (param(e.volume, v)) m.gain *= std::pow(10.0f, Mathf::Clamp(v, -80.0f, 20.0f) / 20.0f) * (v <= -80 ? 0.0f : 1.0f);
    if (param(e.gain, v)) m.gain *= std::max(0.0f, 1 + v);
    // Cutoffs do not stack; the lowest one on the path wins, so 5000 and 800 give 800.
    if (param(e.lowPass, v)) m.lowPassHz = std::min(m.lowPassHz, Mathf::Clamp(v, 10.0f, 22000.0f));
    if (param(e.lowPassQ, v)) m.lowPassQ = Mathf::Clamp(v, 0.1f, 10.0f);
    if (param(e.distortion, v)) m.distortion = std::max(m.distortion, Mathf::Clamp01(v));
    if (param(e.eqLow, v)) m.low *= std::max(0.0f, v);
    if (param(e.eqMid, v)) m.mid *= std::max(0.0f, v);
    if (param(e.eqHigh, v)) m.high *= std::max(0.0f, v);
  }
  return m;
}

bool AudioMixer::SetFloat(std::string_view param, float value) {
  auto it = values_.find(param);
  if (it == values_.end() || !std::isfinite(value)) return false;
  it->second = value;
  return true;
}

bool AudioMixer::GetFloat(std::string_view param, float& value) const {
  auto it = values_.find(param);
  if (it == values_.end()) return false;
  value = it->second;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view param) {
  auto it = values_.find(param);
  if (it == values_.end()) return false;
  // This lookup needs no check, because ExposeParameter() adds each name to both maps.
  it->second = defaults_.find(param)->second;
  return true;
}

std::vector<std::string> AudioMixer::parameterNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : values_) out.push_back(k);
  return out;
}

void AudioMixer::ExposeParameter(std::string n, float def) {
  // The copy must come before the move below, which empties n. Exposing a known name again resets
  // both its value and its default.
  values_[n] = def;
  defaults_[std::move(n)] = def;
}

void AudioMixer::AddGroup(const std::string& groupPath) {
  for (auto& g : groups_)
    if (g->groupPath == groupPath) return;
  // Puts the root ahead of every other group; the recursion ends there because "Master" skips this
  // line.
  if (groupPath != "Master") AddGroup("Master");
  auto g = std::make_unique<AudioMixerGroup>();
  g->groupPath = groupPath;
  size_t slash = groupPath.rfind('/');
  g->name = slash == std::string::npos ? groupPath : groupPath.substr(slash + 1);
  g->audioMixer = this;
  // Each group has its own allocation, so pointers to it stay valid when the vector grows.
  groups_.push_back(std::move(g));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view groupPath) {
  if (groups_.empty()) AddGroup("Master");
  // The returned pointer shares ownership of the mixer but points at the group. The mixer must
  // therefore be held by a shared_ptr itself, or shared_from_this() throws.
  for (auto& g : groups_)
    if (g->groupPath == groupPath) return std::shared_ptr<AudioMixerGroup>(shared_from_this(), g.get());
  return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view sub) {
  if (groups_.empty()) AddGroup("Master");
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  auto self = shared_from_this();
  for (auto& g : groups_) {
    const std::string& p = g->groupPath;
    // "Master/Engine" also takes "Master/Engine/Idle". A bare "Engine" matches by name only, so it
    // finds "Master/Engine" but not the group below it.
    bool under = p == sub || (p.size() > sub.size() && p.compare(0, sub.size(), sub) == 0 && p[sub.size()] == '/');
    if (under || g->name == sub) out.emplace_back(self, g.get());
  }
  return out;
}

// --- sources -----------------------------------------------------------------

AudioSource::AudioSource() { Sources().push_back(this); }
AudioSource::~AudioSource() {
  AudioOut::ForgetSource(this);
  auto& s = Sources();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

bool AudioSource::CanPlay(const char* what) const {
  if (!isActiveAndEnabled()) {
    Log::Warning(std::string("AudioSource.") + what + " on '" + name() + "': the source is disabled or inactive");
    return false;
  }
  return true;
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
  if (!CanPlay("Play")) return;
  if (!clip) {
    Log::Warning("AudioSource.Play on '" + name() + "': no clip");
    return;
  }
  playing_ = true;
  paused_ = false;
  time_ = startAt_ >= 0 ? startAt_ : pitch < 0 ? clip->length : 0;
  // The stored seek serves one start only; -1 means none, which leaves 0 usable as a seek.
  startAt_ = -1;
  delay_ = std::max(0.0f, seconds);
  // Playing again while already playing leaves playing_ unchanged, so this counter is how the
  // output sees a restart.
  ++playCount_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  delay_ = 0;
  startAt_ = -1;
  oneShotVoices_.clear();
}

void AudioSource::Pause() {
  // Ignored on a silent source: PlayOneShot() does not clear paused_, so its next one-shot would
  // be held.
  if (playing_ || !oneShotVoices_.empty()) paused_ = true;
}
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
  if (!CanPlay("PlayOneShot")) return;
  if (!c) {
    Log::Warning("AudioSource.PlayOneShot on '" + name() + "': no clip");
    return;
  }
  oneShotLog_.push_back(c->name);
  newOneShots_.emplace_back(c, volumeScale);
  // Tracks only the time left, which keeps isPlaying() true until the one-shot runs out.
  oneShotVoices_.push_back({c->length});
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShotVoices_.empty()); }

void AudioSource::SetTime(float t) {
  if (!clip || !std::isfinite(t)) return;
  time_ = Mathf::Clamp(t, 0.0f, clip->length);
  if (!playing_) startAt_ = time_;
}

float AudioSource::effectiveVolume() const {
  return mute ? 0.0f : Mathf::Clamp01(volume) * Mathf::Clamp01(AudioListener::volume);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Advance(float dt) {
  // Done before the pause test, or a held source would offer the same one-shots to the output
  // every frame.
  newOneShots_.clear();
  if (paused_ || (AudioListener::pause && !ignoreListenerPause)) return;
  const float p = Mathf::Clamp(pitch, -3.0f, 3.0f);
  // Counted in clip time: a 2 second clip at pitch 2 ends after 1 second.
  for (auto& v : oneShotVoices_) v.remaining -= dt * std::abs(p);
  oneShotVoices_.erase(
      std::remove_if(oneShotVoices_.begin(), oneShotVoices_.end(), [](const Voice& v) { return v.remaining <= 0; }),
      oneShotVoices_.end());
  if (!playing_) return;
  // Only the part of the step beyond the delay moves the play-head: with 0.1 left and a step of
  // 0.25, it moves by 0.15.
  if (delay_ > 0) {
    float used = std::min(delay_, dt);
    delay_ -= used;
    dt -= used;
  }
  const float len = clip ? clip->length : 0;
  time_ += dt * p;
  if (time_ >= len || time_ < 0) {
    if (loop && len > 0) {
      // fmod keeps the sign, hence the correction: with a length of 2, a time of 5 wraps to 1, and
      // -0.5 wraps to 1.5.
      time_ = std::fmod(time_, len);
      if (time_ < 0) time_ += len;
    } else if (!loop) {
      playing_ = false;
      time_ = 0;
    } else {
      time_ = 0;  // a looping empty clip plays on at 0
    }
  }
}

namespace {
std::vector<AudioListener*>& Listeners() {
  static std::vector<AudioListener*> l;
  return l;
}
}  // namespace

AudioListener::AudioListener() { Listeners().push_back(this); }
AudioListener::~AudioListener() { std::erase(Listeners(), this); }
// With several enabled listeners, the one constructed first wins.
AudioListener* AudioListener::current() {
  for (AudioListener* l : Listeners())
    if (!l->IsDestroying() && l->isActiveAndEnabled()) return l;
  return nullptr;
}

const std::vector<AudioSource*>& AudioSource::All() { return Sources(); }

void AudioSource::AdvanceAll(float dt) {
  // A source freed while advancing is not reached: advancing runs no code.
  for (AudioSource* s : Sources())
    if (!s->IsDestroying()) s->Advance(dt);
}

ENG_REGISTER_COMPONENT(AudioSource);
ENG_REGISTER_COMPONENT(AudioListener);

}  // namespace eng
