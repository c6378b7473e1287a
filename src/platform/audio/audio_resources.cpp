// Audio resources: clips (Ogg Vorbis, 16-bit WAV or .clip.json) and mixers
// with their groups and effects (.mixer.json), read by path.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/audio/vorbis_decode.h"
#include "platform/core/json_read.h"
#include "platform/log/log.h"

namespace eng {
namespace {

// Puts the value together byte by byte, so neither alignment nor the host's byte order matters.
// Each byte passes through uint8_t first, because a signed char of 0x80 or more would otherwise
// fill the higher bits with ones. The caller makes sure that four bytes exist from `at` on.
uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// 16-bit PCM is kept as samples; other formats only give their length.
std::shared_ptr<AudioClip> ParseWav(const std::string& b, const std::string& file, std::string& error) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    error = file + ": not a WAVE file";
    return nullptr;
  }
  uint16_t channels = 0, blockAlign = 0, format = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    // Held in 64 bits so that a claimed size near 0xFFFFFFFF does not wrap when the next chunk's
    // offset is summed up.
    uint64_t size = Le32(b, at + 4);
    size_t body = at + 8;
    if (id == "fmt ") {
      // A short or cut-off format chunk ends the walk, so such a file is reported as having no
      // data chunk.
      if (size < 16 || body + 16 > b.size()) break;
      format = Le16(b, body);
      channels = Le16(b, body + 2);
      bits = Le16(b, body + 14);
      rate = Le32(b, body + 4);
      blockAlign = Le16(b, body + 12);
      haveFmt = true;
    } else if (id == "data") {
      // The format chunk has to come before the data, since rate and blockAlign are the divisors
      // of the length below.
      if (!haveFmt || channels == 0 || rate == 0 || blockAlign == 0) {
        error = file + ": bad or missing format chunk";
        return nullptr;
      }
      // A streamed file may claim more data than it holds; trust what is there.
      uint64_t bytes = std::min<uint64_t>(size, b.size() - body);
      auto c = std::make_shared<AudioClip>();
      c->frequency = int(rate);
      c->channels = channels;
      // Only whole blocks count. 176400 bytes in blocks of 4 are 44100 frames, which at 44100 Hz
      // give 1 second.
      c->length = float(double(bytes / blockAlign) / double(rate));
      if (format == 1 && bits == 16 && channels <= 2) {
        std::vector<int16_t> s(size_t(bytes / blockAlign) * channels);
        for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(Le16(b, body + 2 * i));
        c->SetSamples(std::move(s), int(rate), channels);
      }
      return c;
    }
    // Chunks start on even offsets: an odd size is followed by a pad byte that it does not count.
    // A body at 20 with size 5 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  error = file + ": no data chunk";
  return nullptr;
}

// Tries .clip.json, then .ogg, then .wav, and the first one found decides, even if it turns out to
// be broken. Null with `error` set means a file was there but unusable; null with `error` empty
// means none of the three was found.
std::shared_ptr<Resource> LoadClip(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  const std::string name = fs::path(path).filename().string();
  std::error_code ec;
  std::string bytes;
  auto fromJson =
      LoadJsonResource(path, ".clip.json", error, [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
        auto c = std::make_shared<AudioClip>();
        JsonReader r(j, ctx);
        r.field("length", c->length);
        r.field("frequency", c->frequency);
        r.field("channels", c->channels);
        r.Finish();
        if (!j.contains("length")) ctx.Fail("needs \"length\" in seconds");
        // Written as !(length >= 0) rather than length < 0 so that NaN, which fails every
        // comparison, is refused too.
        if (!(c->length >= 0) || !std::isfinite(c->length)) ctx.Fail("length must be a number of seconds >= 0");
        if (c->frequency <= 0 || c->channels <= 0) ctx.Fail("frequency and channels must be positive");
        c->name = name;
        return c;
      });
  // A .clip.json that failed has set `error` and stops the search here, so a bad description is
  // not hidden by an .ogg of the same name.
  if (fromJson || !error.empty()) return fromJson;
  const std::string ogg = Assets::Path("resources/" + path + ".ogg");
  if (fs::exists(ogg, ec)) {
    if (!ReadFileBytes(ogg, bytes)) {
      error = ogg + ": cannot read";
      return nullptr;
    }
    int channels = 0, rate = 0;
    size_t frames = 0;
    // Just the rate, channels and length are worked out at load; the clip is handed the bytes
    // still compressed.
    if (!ProbeVorbis(bytes, rate, channels, frames)) {
      error = ogg + ": not an Ogg Vorbis file of one or two channels";
      return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->SetVorbis(std::move(bytes), rate, channels, frames);
    c->name = name;
    return c;
  }
  const std::string wav = Assets::Path("resources/" + path + ".wav");
  if (fs::exists(wav, ec)) {
    if (!ReadFileBytes(wav, bytes)) {
      error = wav + ": cannot read";
      return nullptr;
    }
    auto c = ParseWav(bytes, wav, error);
    if (c) c->name = name;
    return c;
  }
  return nullptr;
}

// "effects": {"Master": {"volume": "attenuation", "lowPass": "lowPassFrequency"}}:
// per group, the exposed parameter that drives each effect.
void ReadEffects(const json& j, AudioMixer& m, LoadContext& ctx) {
  ctx.PushField("effects");
  if (!j.is_object()) ctx.Fail("expected {group: {effect: parameter}}");
  for (auto g = j.begin(); g != j.end(); ++g) {
    ctx.PushField(g.key());
    auto group = m.FindGroup(g.key());
    // Fail must not return here, as `group` is dereferenced below.
    if (!group) ctx.Fail("no such group");
    if (!g->is_object()) ctx.Fail("expected {effect: parameter}");
    MixerGroupEffects& e = group->effects;
    // Pairs each JSON name with the string in the group's effects that it fills, so writing
    // through `slot` stores the parameter's name in the mixer itself. A new effect needs a row
    // here, or it is refused as unknown.
    std::pair<const char*, std::string*> kinds[] = {
        {"volume", &e.volume},         {"gain", &e.gain},   {"lowPass", &e.lowPass}, {"lowPassQ", &e.lowPassQ},
        {"distortion", &e.distortion}, {"eqLow", &e.eqLow}, {"eqMid", &e.eqMid},     {"eqHigh", &e.eqHigh}};
    for (auto k = g->begin(); k != g->end(); ++k) {
      ctx.PushField(k.key());
      std::string* slot = nullptr;
      for (auto& [name, s] : kinds)
        if (k.key() == name) slot = s;
      if (!slot) ctx.Fail("unknown effect");
      ReadValue(*k, *slot, ctx);
      // Looks the name up among the parameters exposed so far, so this function has to run after
      // they have all been read.
      if (!m.HasParameter(*slot)) ctx.Fail("'" + *slot + "' is not an exposed parameter");
      ctx.PopField();
    }
    ctx.PopField();
  }
  ctx.PopField();
}

std::shared_ptr<Resource> LoadMixer(const std::string& path, std::string& error) {
  return LoadJsonResource(path, ".mixer.json", error,
                          [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
                            auto m = std::make_shared<AudioMixer>();
                            m->name = std::filesystem::path(path).filename().string();
                            // Remembered during the loop and read after it, because the effects
                            // refer to groups and parameters that the loop may reach later. The
                            // pointer stays good since `j` is not changed meanwhile.
                            const json* effects = nullptr;
                            for (auto it = j.begin(); it != j.end(); ++it) {
                              ctx.PushField(it.key());
                              if (it.key() == "parameters") {
                                if (!it->is_object()) ctx.Fail("expected {name: dB}");
                                for (auto p = it->begin(); p != it->end(); ++p) {
                                  ctx.PushField(p.key());
                                  float v = 0;
                                  ReadValue(*p, v, ctx);
                                  if (!std::isfinite(v)) ctx.Fail("not a finite number");
                                  m->ExposeParameter(p.key(), v);
                                  ctx.PopField();
                                }
                              } else if (it.key() == "effects") {
                                effects = &*it;
                              } else if (it.key() == "groups") {
                                std::vector<std::string> groups;
                                ReadValue(*it, groups, ctx);
                                for (auto& g : groups) {
                                  // The empty test comes first because front() and back() need at
                                  // least one character. "Master/Engine" passes, "/Master" and
                                  // "Master/" do not.
                                  if (g.empty() || g.front() == '/' || g.back() == '/')
                                    ctx.Fail("bad group path '" + g + "'");
                                  m->AddGroup(g);
                                }
                              } else {
                                ctx.Fail("unknown field");
                              }
                              ctx.PopField();
                            }
                            if (effects) ReadEffects(*effects, *m, ctx);
                            return m;
                          });
}

// "Mixers/Vehicle/Master/Engine": the longest prefix that is a mixer, the
// rest a group path in it.
std::shared_ptr<Resource> LoadGroup(const std::string& path, std::string&) {
  // Cuts at the last slash first and moves left. For "Mixers/Vehicle/Master/Engine" it tries
  // "Mixers/Vehicle/Master", then "Mixers/Vehicle"; if that is a mixer, the group is
  // "Master/Engine". Stopping at cut 0 keeps `cut - 1` from wrapping around.
  for (size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0; cut = path.rfind('/', cut - 1)) {
    std::string mixerPath = path.substr(0, cut);
    std::error_code ec;
    if (!std::filesystem::exists(Assets::Path("resources/" + mixerPath + ".mixer.json"), ec)) continue;
    auto mixer = Resources::Load<AudioMixer>(mixerPath);
    // Once a mixer file is found, a failed load ends the search; shorter prefixes are not tried.
    if (!mixer) return nullptr;
    return mixer->FindGroup(path.substr(cut + 1));
  }
  return nullptr;
}

// The constructor of the static object below registers the loaders during static initialization.
// The order between source files is not fixed then, so RegisterLoader must not depend on another
// file's statics being ready.
struct AudioLoaders {
  AudioLoaders() {
    Resources::RegisterLoader(typeid(AudioClip), LoadClip);
    Resources::RegisterLoader(typeid(AudioMixer), LoadMixer);
    Resources::RegisterLoader(typeid(AudioMixerGroup), LoadGroup);
  }
} g_audioLoaders;

}  // namespace
}  // namespace eng
