/*
 * Plays the audio model through OpenAL, either on a device or on a loopback device whose mix goes
 * to a WAV file. One Out object holds the context and the OpenAL objects, keyed by the address of
 * the source, clip or mixer group they serve. Update() places the listener, brings each source's
 * voice in line with the model, starts one-shots and removes finished ones, and in loopback mode
 * renders the frames that dt covers. ForgetSource() and ForgetClip() must run before their
 * object's memory is reused, or a new object at that address would inherit the old entry.
 */
#include "platform/audio/audio_out.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"

namespace eng {
namespace {

// A 16-bit PCM WAV whose sizes are written when it is closed.
class WavFile {
 public:
  bool Open(const std::string& path, int rate, int channels) {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) return false;
    rate_ = rate;
    channels_ = channels;
    bytes_ = 0;
    // The sizes are still zero here; this reserves the 44 bytes that Close() overwrites.
    WriteHeader();
    return true;
  }
  void Append(const int16_t* s, size_t count) {
    if (!f_) return;
    // WAV is little-endian, as is every machine the game is built for.
    std::fwrite(s, sizeof(int16_t), count, f_);
    bytes_ += count * sizeof(int16_t);
  }
  // Returns true when no file is open, so a repeated call does nothing. Buffered data is flushed
  // by fclose, so a late write error can show up in its result.
  bool Close() {
    if (!f_) return true;
    std::fseek(f_, 0, SEEK_SET);
    WriteHeader();
    bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  void U32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f_);
  }
  void U16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f_);
  }
  void WriteHeader() {
    std::fwrite("RIFF", 1, 4, f_);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 bytes of header plus the data.
    U32(uint32_t(36 + bytes_));
    std::fwrite("WAVEfmt ", 1, 8, f_);
    U32(16);
    U16(1);
    U16(uint16_t(channels_));
    U32(uint32_t(rate_));
    // Bytes per second, at 2 bytes a sample: 44100 Hz stereo gives 176400.
    U32(uint32_t(rate_ * channels_ * 2));
    U16(uint16_t(channels_ * 2));
    U16(16);
    std::fwrite("data", 1, 4, f_);
    U32(uint32_t(bytes_));
  }
  std::FILE* f_ = nullptr;
  int rate_ = 44100, channels_ = 1;
  size_t bytes_ = 0;
};

// What OpenAL was last told about one AudioSource. Update() compares clip and playCount with the
// model to find a new start; -1 matches no real count. The clip pointer does not own the clip, and
// ForgetClip() clears it.
struct Voice {
  ALuint source = 0;
  ALuint filter = 0;
  const AudioClip* clip = nullptr;
  int playCount = -1;
  Vector3 lastPos{0, 0, 0};
  bool havePos = false;
};

struct DistortionSlot {
  ALuint slot = 0, effect = 0;
  // Lies outside the 0..1 range of real amounts, so the first use uploads the settings.
  float amount = -1;
};

struct Out {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool efx = false;
  int rate = 44100, channels = 2;
  // The part of a frame left over by rounding, carried to the next update; it can be negative.
  double carry = 0;
  long long frames = 0;
  WavFile wav;
  std::vector<int16_t> block;
  std::unordered_map<const AudioSource*, Voice> voices;
  std::unordered_map<const AudioClip*, ALuint> buffers;
  std::vector<ALuint> oneShots;  // sources of one-shots still sounding
  // One slot per group, shared by all sources routed to it.
  std::map<const AudioMixerGroup*, DistortionSlot> distortion;
  Vector3 listenerLast{0, 0, 0};
  bool listenerHavePos = false;
};

Out& O() {
  static Out o;
  return o;
}

// The clip must be decoded first, which callers ensure with HasSamples(). The buffer is made once
// and reused by voices and one-shots until ForgetClip() or Close().
ALuint BufferOf(const AudioClip& c) {
  Out& o = O();
  auto it = o.buffers.find(&c);
  if (it != o.buffers.end()) return it->second;
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, c.samples.data(),
               ALsizei(c.samples.size() * sizeof(int16_t)), c.frequency);
  o.buffers[&c] = b;
  return b;
}

void StopAndDelete(ALuint& src) {
  if (!src) return;
  alSourceStop(src);
  // Detaching releases the buffer, which OpenAL refuses to delete while a source holds it.
  alSourcei(src, AL_BUFFER, 0);
  alDeleteSources(1, &src);
  // Zero marks the handle as gone, so a second call returns at the top.
  src = 0;
}

void DeleteVoice(Voice& v) {
  StopAndDelete(v.source);
  if (v.filter && O().efx) alDeleteFilters(1, &v.filter);
  v.filter = 0;
}

// Magnitude of a second-order low-pass at 5 kHz, where OpenAL's filters set
// their high-frequency gain.
float LowPassGainAt5k(float cutoff, float q) {
  // The default cutoff of 22000 lands here and leaves the sound unfiltered.
  if (cutoff >= 20000) return 1;
  // With q 1, a cutoff of 5000 gives r 1 and a gain of 1; a cutoff of 2500 gives r 2, a -3, b 2
  // and a gain of about 0.28. The cap at 1 removes any resonant boost, as a filter gain cannot
  // exceed 1.
  const float r = 5000.0f / cutoff;
  const float a = 1 - r * r, b = r / std::max(q, 0.1f);
  return std::min(1.0f, 1.0f / std::sqrt(a * a + b * b));
}

ALuint DistortionFor(const AudioMixerGroup* g, float amount) {
  Out& o = O();
  DistortionSlot& d = o.distortion[g];
  if (!d.slot) {
    alGenAuxiliaryEffectSlots(1, &d.slot);
    alGenEffects(1, &d.effect);
    alEffecti(d.effect, AL_EFFECT_TYPE, AL_EFFECT_DISTORTION);
  }
  // Differences up to 0.001 are not uploaded.
  if (std::fabs(d.amount - amount) > 1e-3f) {
    d.amount = amount;
    // An amount of 0.5 gives an edge of 0.55 and a gain of 0.55.
    alEffectf(d.effect, AL_DISTORTION_EDGE, 0.2f + 0.7f * amount);
    alEffectf(d.effect, AL_DISTORTION_GAIN, 0.3f + 0.5f * amount);
    alEffectf(d.effect, AL_DISTORTION_LOWPASS_CUTOFF, 6000.0f);
    // A slot takes a copy of the effect's settings, so the effect must be attached again after
    // each change.
    alAuxiliaryEffectSloti(d.slot, AL_EFFECTSLOT_EFFECT, ALint(d.effect));
  }
  return d.slot;
}

void PlaceSource(Voice& v, const AudioSource& s, float dt) {
  // The blend acts as a switch: 0.4 is fully flat and 0.5 fully 3D. A flat source sits at zero
  // relative to the listener, so it follows the listener around.
  const bool spatial = s.spatialBlend >= 0.5f;
  alSourcei(v.source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  if (!spatial) {
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    alSource3f(v.source, AL_VELOCITY, 0, 0, 0);
    return;
  }
  const Vector3 p = s.transform()->position();
  Vector3 vel{0, 0, 0};
  // The velocity feeds the Doppler effect. The first placement has no earlier position and uses
  // zero, which avoids a false jump from the origin.
  if (v.havePos && dt > 0) vel = (p - v.lastPos) / dt;
  v.lastPos = p;
  v.havePos = true;
  alSource3f(v.source, AL_POSITION, -p.x, p.y, p.z);  // mirrored as the listener is
  alSource3f(v.source, AL_VELOCITY, -vel.x, vel.y, vel.z);
  alSourcef(v.source, AL_REFERENCE_DISTANCE, std::max(0.01f, s.minDistance));
  // Keeps the maximum from falling below the minimum.
  alSourcef(v.source, AL_MAX_DISTANCE, std::max(s.minDistance, s.maxDistance));
}

void ApplyMix(Voice& v, const AudioSource& s) {
  Out& o = O();
  GroupMix mix;
  const AudioMixerGroup* g = s.outputAudioMixerGroup.get();
  if (g && g->audioMixer) mix = g->audioMixer->MixOf(*g);
  // Filter gains stop at 1, so the strongest band moves into the source gain. With mid 2 and low
  // and high 1, m is 2, the filter's mid gain is 1 and the outer bands get 0.5, which multiplies
  // back to 2 and 1. The small floor prevents a division by zero when every band is 0.
  const float m = std::max({mix.low, mix.mid, mix.high, 1e-6f});
  // The listener's volume is left out because PlaceListener() sets it as the listener gain;
  // including it here would apply it twice.
  const float gain = s.mute ? 0.0f : Mathf::Clamp01(s.volume) * mix.gain * m;
  alSourcef(v.source, AL_GAIN, gain);
  // OpenAL accepts only a positive pitch, so the sign is dropped and small values are raised to
  // 0.05.
  alSourcef(v.source, AL_PITCH, Mathf::Clamp(std::fabs(s.pitch), 0.05f, 3.0f));
  alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  // Without the effects extension, group volume and gain still work through the source gain above.
  if (!o.efx) return;
  if (!v.filter) {
    alGenFilters(1, &v.filter);
    alFilteri(v.filter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
  }
  const float mid = mix.mid / m;
  // The filter has a single high-frequency gain, so the low-pass and the high band are multiplied
  // into it. Outer gains are relative to mid, since the overall filter gain scales them too.
  const float hf = LowPassGainAt5k(mix.lowPassHz, mix.lowPassQ) * std::min(1.0f, mix.high / std::max(mix.mid, 1e-6f));
  alFilterf(v.filter, AL_BANDPASS_GAIN, Mathf::Clamp01(mid));
  alFilterf(v.filter, AL_BANDPASS_GAINLF, Mathf::Clamp01(mix.low / std::max(mix.mid, 1e-6f)));
  alFilterf(v.filter, AL_BANDPASS_GAINHF, Mathf::Clamp01(hf));
  // Attaching copies the filter's settings, so this has to follow the changes above on every
  // update.
  alSourcei(v.source, AL_DIRECT_FILTER, ALint(v.filter));
  if (mix.distortion > 0.001f && g) {
    alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, ALint(DistortionFor(g, mix.distortion)), 0, AL_FILTER_NULL);
  } else {
    // Disconnects the send once distortion falls back to nothing.
    alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
  }
}

// The listener sits on the first enabled AudioListener, else on the main
// camera, else at the origin.
void PlaceListener(float dt) {
  Out& o = O();
  alListenerf(AL_GAIN, Mathf::Clamp01(AudioListener::volume));
  Transform* t = nullptr;
  if (AudioListener* l = AudioListener::current())
    t = l->transform();
  else if (Camera* c = Camera::main())
    t = c->transform();
  // With neither listener nor camera, the OpenAL listener stays where it was last placed, which is
  // the origin in a new context.
  if (!t) return;
  const Vector3 p = t->position(), f = t->forward(), u = t->up();
  Vector3 vel{0, 0, 0};
  if (o.listenerHavePos && dt > 0) vel = (p - o.listenerLast) / dt;
  o.listenerLast = p;
  o.listenerHavePos = true;
  // OpenAL is right-handed; the world is left-handed, so x is mirrored.
  alListener3f(AL_POSITION, -p.x, p.y, p.z);
  alListener3f(AL_VELOCITY, -vel.x, vel.y, vel.z);
  // OpenAL expects the forward vector followed by the up vector.
  const float orient[6] = {-f.x, f.y, f.z, -u.x, u.y, u.z};
  alListenerfv(AL_ORIENTATION, orient);
}

// Takes over dev: on failure it is closed here, so callers must not close it again. o.device is
// set only on success, and IsOpen() relies on that.
bool MakeContext(ALCdevice* dev, const ALCint* attrs, std::string& error) {
  Out& o = O();
  o.context = alcCreateContext(dev, attrs);
  if (!o.context || !alcMakeContextCurrent(o.context)) {
    error = "cannot create an audio context";
    if (o.context) alcDestroyContext(o.context);
    o.context = nullptr;
    alcCloseDevice(dev);
    return false;
  }
  o.device = dev;
  o.efx = alcIsExtensionPresent(dev, "ALC_EXT_EFX") == ALC_TRUE;
  // With a minimum distance of 1, a source 4 units away plays at a quarter of its gain; beyond the
  // maximum distance it gets no quieter.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1);
  alSpeedOfSound(343.3f);
  o.carry = 0;
  o.frames = 0;
  o.listenerHavePos = false;
  return true;
}

}  // namespace

bool AudioOut::OpenDevice(std::string& error) {
  if (IsOpen()) Close();
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    error = "no audio device";
    return false;
  }
  O().loopback = false;
  return MakeContext(dev, nullptr, error);
}

// An output that is already open is closed first, so a failed call leaves none open.
bool AudioOut::OpenLoopback(const std::string& wavPath, int rate, int channels, std::string& error) {
  if (IsOpen()) Close();
  if (channels != 1 && channels != 2) {
    error = "the mix has 1 or 2 channels";
    return false;
  }
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    error = "OpenAL has no loopback device";
    return false;
  }
  ALCdevice* dev = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!dev) {
    error = "cannot open the loopback device";
    return false;
  }
  // Pairs of key and value, ended by 0. The format must agree with Out::block and the WAV header,
  // which hold interleaved 16-bit samples.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, rate, 0};
  if (alcIsRenderFormatSupportedSOFT(dev, rate, attrs[1], ALC_SHORT_SOFT) != ALC_TRUE) {
    alcCloseDevice(dev);
    error = "the loopback device cannot render " + std::to_string(rate) + " Hz";
    return false;
  }
  Out& o = O();
  // Opened only after the format is accepted, so an unsupported rate does not overwrite an
  // existing file.
  if (!o.wav.Open(wavPath, rate, channels)) {
    alcCloseDevice(dev);
    error = "cannot write " + wavPath;
    return false;
  }
  o.loopback = true;
  o.rate = rate;
  o.channels = channels;
  if (!MakeContext(dev, attrs, error)) {
    // Only the file is left to close, as MakeContext() has already closed the device.
    o.wav.Close();
    return false;
  }
  return true;
}

bool AudioOut::IsOpen() { return O().device != nullptr; }
long long AudioOut::renderedFrames() { return O().frames; }

void AudioOut::Close() {
  Out& o = O();
  if (!o.device) return;
  // Sources go first because they hold on to buffers and effect slots, which cannot be deleted
  // while in use. The context and device must outlast all of these calls.
  for (auto& [s, v] : o.voices) DeleteVoice(v);
  o.voices.clear();
  for (ALuint& s : o.oneShots) StopAndDelete(s);
  o.oneShots.clear();
  for (auto& [g, d] : o.distortion) {
    alDeleteAuxiliaryEffectSlots(1, &d.slot);
    alDeleteEffects(1, &d.effect);
  }
  o.distortion.clear();
  for (auto& [c, b] : o.buffers) alDeleteBuffers(1, &b);
  o.buffers.clear();
  // A context has to stop being current before it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(o.context);
  alcCloseDevice(o.device);
  o.context = nullptr;
  o.device = nullptr;
  if (o.loopback && !o.wav.Close()) Log::Error("the audio file could not be finished");
  o.loopback = false;
}

void AudioOut::ForgetSource(const AudioSource* s) {
  Out& o = O();
  // Uses find, since indexing would create a voice for a source that never sounded. After Close()
  // the map is empty and nothing is done.
  auto it = o.voices.find(s);
  if (it == o.voices.end()) return;
  DeleteVoice(it->second);
  o.voices.erase(it);
}

void AudioOut::ForgetClip(const AudioClip* c) {
  Out& o = O();
  auto it = o.buffers.find(c);
  if (it == o.buffers.end()) return;
  // A buffer still queued on a source cannot be deleted.
  for (auto& [s, v] : o.voices)
    if (v.clip == c) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      // A null clip matches no real one, so the next start on this voice loads its buffer afresh.
      v.clip = nullptr;
    }
  // One-shot sources do not record their clip, so all of them are stopped to free this buffer.
  for (ALuint& s : o.oneShots) StopAndDelete(s);
  o.oneShots.clear();
  alDeleteBuffers(1, &it->second);
  o.buffers.erase(it);
}

void AudioOut::Update(float dt) {
  Out& o = O();
  if (!o.device) return;
  PlaceListener(dt);
  for (AudioSource* s : AudioSource::All()) {
    if (s->IsDestroying()) continue;
    const bool held = s->isPaused() || (AudioListener::pause && !s->ignoreListenerPause);
    // HasSamples() comes last because it may decode a whole file, which is put off until the
    // source is due to sound.
    const bool want = s->playing_ && s->delay_ <= 0 && s->clip && s->clip->HasSamples();
    auto it = o.voices.find(s);
    // A source that has nothing to play and has never sounded takes up no OpenAL source.
    if (!want && it == o.voices.end() && s->newOneShots_.empty()) continue;
    Voice& v = o.voices[s];
    if (!v.source) {
      alGenSources(1, &v.source);
      // The default maximum gain of 1 would cut off boosts from the mixer.
      alSourcef(v.source, AL_MAX_GAIN, 4.0f);
    }
    PlaceSource(v, *s, dt);
    ApplyMix(v, *s);
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (!want) {
      if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(v.source);
      v.playCount = s->playCount();
    } else if (v.clip != s->clip.get() || v.playCount != s->playCount()) {
      // OpenAL rejects a buffer change on a playing or paused source, so the stop must come first.
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, ALint(BufferOf(*s->clip)));
      // Starts at the model's play-head, which covers a seek made before Play().
      alSourcef(v.source, AL_SEC_OFFSET, std::max(0.0f, s->time_));
      v.clip = s->clip.get();
      v.playCount = s->playCount();
      if (!held) alSourcePlay(v.source);
    } else if (held && state == AL_PLAYING) {
      alSourcePause(v.source);
    } else if (!held && state == AL_PAUSED) {
      alSourcePlay(v.source);
    }
    // A seek on a playing source moves the model's play-head only: jumping
    // the sound every frame would click.
    for (auto& [clip, scale] : s->newOneShots_) {
      if (!clip || !clip->HasSamples()) continue;
      ALuint src = 0;
      // Each one-shot has its own OpenAL source, so several can overlap; volume, pitch and
      // position are taken now and not updated later.
      alGenSources(1, &src);
      alSourcei(src, AL_BUFFER, ALint(BufferOf(*clip)));
      alSourcef(src, AL_GAIN, s->mute ? 0.0f : Mathf::Clamp01(s->volume) * std::max(0.0f, scale));
      alSourcef(src, AL_PITCH, Mathf::Clamp(std::fabs(s->pitch), 0.05f, 3.0f));
      const bool spatial = s->spatialBlend >= 0.5f;
      alSourcei(src, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
      if (spatial) {
        const Vector3 p = s->transform()->position();
        alSource3f(src, AL_POSITION, -p.x, p.y, p.z);
      }
      alSourcePlay(src);
      o.oneShots.push_back(src);
    }
  }
  for (size_t i = 0; i < o.oneShots.size();) {
    ALint state = 0;
    alGetSourcei(o.oneShots[i], AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      StopAndDelete(o.oneShots[i]);
      // The next entry slides into index i, so i moves on only when an entry is kept.
      o.oneShots.erase(o.oneShots.begin() + long(i));
    } else {
      ++i;
    }
  }
  if (!o.loopback) return;
  // At 44100 Hz, steps of 0.0167 s are 736.47 frames each: the first renders 736 and carries 0.47,
  // the second reaches 736.94, renders 737 and carries -0.06. The error never builds up over a
  // long recording.
  o.carry += double(std::max(0.0f, dt)) * o.rate;
  // Rounded, not cut: frame times are floats, and 0.02 s reads as 881.99998
  // samples.
  const long long n = std::llround(o.carry);
  o.carry -= double(n);
  if (n <= 0) return;
  o.block.resize(size_t(n) * size_t(o.channels));
  // A loopback device mixes only when asked, so the length of the recording follows dt and not the
  // clock. n counts frames, while the block holds n times channels samples.
  alcRenderSamplesSOFT(o.device, o.block.data(), ALCsizei(n));
  o.wav.Append(o.block.data(), o.block.size());
  o.frames += n;
}

}  // namespace eng
