/*
 * Synthesises the game's clips from arithmetic and seeded noise and stores them as mono Ogg Vorbis
 * files. Build lists a path, a generator and an encoder quality for each clip, and Catalogue keeps
 * that list for the life of the program. Nothing is rendered until WriteAll walks the list, calls
 * a generator, passes its samples to EncodeOgg and writes the bytes. Generators seed their own
 * Rng, so clips do not depend on one another, but within a generator the order of the random draws
 * is part of the sound: moving, adding or removing a draw changes the samples after it.
 */
#include "soundgen.h"

#include <vorbis/vorbisenc.h>

#include <filesystem>
#include <fstream>

#include "synth.h"

namespace soundgen {
namespace {

constexpr float R = float(kRate);

// Truncates to whole samples. The argument must not be negative, since converting a negative float
// to size_t is undefined.
size_t Len(float seconds) { return size_t(seconds * R); }

// --- engines -------------------------------------------------------------------

// A four-stroke engine as a train of firing pulses: each pulse rings the
// exhaust's resonances and, under load, adds a burst of combustion noise.
// Cylinders differ a little in strength, which gives the uneven beat of a real
// engine; load brightens and overdrives the sound. `rpm(t)` and `load(t)`
// may change over the clip. A loop (constant rpm) wraps its pulses around the
// end, so it repeats without a seam.
struct EngineVoice {
  // Must be at least 1: Engine takes pulse numbers modulo this count and EngineLoop divides by it.
  int cylinders = 4;
  float res[3] = {110, 310, 900};   // exhaust resonances, Hz
  float decay[3] = {0.030f, 0.014f, 0.006f};
  float gains[3] = {1.0f, 0.55f, 0.28f};
  // Scales the spread of the cylinder gains in Engine: the default gives 0.22 * 0.35 = 0.077 per
  // unit of random draw.
  float rumble = 0.35f;  // half-order content from uneven cylinders
};

// Works in three stages: integrate the firing rate to find the pulse times, add one ringing pulse
// to the output at each time, then filter and overdrive the sum. rpm and load take seconds from
// the clip's start.
std::vector<float> Engine(const EngineVoice& ev, const std::function<float(float)>& rpm,
                          const std::function<float(float)>& load, float seconds, uint32_t seed, bool loop) {
  Rng rng(seed);
  const size_t n = Len(seconds);
  std::vector<float> out(n, 0.0f);
  std::vector<float> cyl(size_t(ev.cylinders));
  // A cylinder keeps its gain for the whole clip, so the uneven beat repeats after as many pulses
  // as there are cylinders.
  for (float& g : cyl) g = 1 + 0.22f * rng.Signed() * ev.rumble;
  // Pulse times from the firing phase.
  std::vector<std::pair<double, int>> pulses;
  // Counts firings as a running sum, which lets rpm change freely over time. It is a double
  // because many thousands of tiny steps are added.
  double phase = 0;
  int k = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    // A four-stroke cylinder fires once in two revolutions. Four cylinders at 900 rpm give 900 /
    // 60 * 4 / 2 = 30 pulses a second.
    const double f = rpm(t) / 60.0 * ev.cylinders / 2.0;
    const double next = phase + f / R;
    // A pulse falls where the phase passes a whole number, so the first one comes a full firing
    // period after the start, not at sample 0.
    if (std::floor(next) > std::floor(phase)) pulses.push_back({double(i), k++});
    phase = next;
  }
  // Long enough for the slowest ring to fade: after 0.12 s a 0.030 s decay is down to e^-4, about
  // 2%, and the diesel's 0.040 s decay to about 5%.
  const size_t kern = Len(0.12f);
  std::vector<float> noise(kern);
  for (auto [at, idx] : pulses) {
    const float t0 = float(at) / R;
    const float l = Clamp01(load(t0));
    const float amp = cyl[size_t(idx % ev.cylinders)] * (1 + 0.08f * rng.Signed());
    // Shifts the pulse by up to 0.4% of the firing period per unit of draw, in samples. The floor
    // of 1 keeps the division finite when rpm nears zero.
    const double jitter = rng.Signed() * 0.004 * R / std::max(1.0f, rpm(t0) / 60.0f * ev.cylinders / 2.0f);
    Biquad nb;
    // Load moves the combustion noise up from 1400 Hz to 3200 Hz. The filter is new for each
    // pulse, so no ringing carries over from the one before.
    nb.BandPass(1400 + 1800 * l, 0.8f, R);
    for (size_t j = 0; j < kern; ++j) noise[j] = nb.Run(rng.Signed());
    for (size_t j = 0; j < kern; ++j) {
      const float t = float(j) / R;
      float v = 0;
      for (int r = 0; r < 3; ++r) {
        // Load acts on the highest resonance alone: its gain is multiplied by 0.4 at no load and
        // by 1.3 at full load.
        const float g = ev.gains[r] * (r == 2 ? 0.4f + 0.9f * l : 1.0f);
        v += g * std::exp(-t / ev.decay[r]) * std::sin(kTau * ev.res[r] * t);
      }
      v += (0.15f + 0.6f * l) * noise[j] * std::exp(-t / 0.008f);
      long idx2 = long(at + jitter) + long(j);
      // The remainder is taken twice because % keeps the sign in C++. Jitter can put an index at
      // -3: -3 % n is -3, adding n gives n - 3, and the second % brings indices that were already
      // positive back into range.
      if (loop) idx2 = ((idx2 % long(n)) + long(n)) % long(n);
      // Without looping, the part of a pulse that falls outside the clip is dropped.
      if (idx2 >= 0 && idx2 < long(n)) out[size_t(idx2)] += amp * v;
    }
  }
  // Tone: a gentle low-pass that opens with load, then a soft overdrive.
  // A loop runs the filter twice so its state wraps round as well.
  const int passes = loop ? 2 : 1;
  std::vector<float> shaped(n);
  // Declared outside the pass loop on purpose: the second pass starts with the state the first one
  // left at the clip's end and overwrites the first pass's samples.
  Biquad lp;
  for (int p = 0; p < passes; ++p)
    for (size_t i = 0; i < n; ++i) {
      const float l = Clamp01(load(float(i) / R));
      // Set again for each sample so the cutoff follows the load, from 1800 Hz to 5300 Hz.
      lp.LowPass(1800 + 3500 * l, 0.7f, R);
      shaped[i] = lp.Run(out[i]);
    }
  // Levelled before the overdrive, so that the drive factor, 1.2 at no load to 3.0 at full load,
  // decides the distortion and not the number of overlapping pulses.
  Normalize(shaped, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    const float l = Clamp01(load(float(i) / R));
    shaped[i] = SoftClip(shaped[i] * (1.2f + 1.8f * l));
  }
  Normalize(shaped, 0.85f);
  return shaped;
}

// Keeps rpm exact and bends the length instead, so the clip is rarely exactly `seconds` long.
std::vector<float> EngineLoop(const EngineVoice& ev, float rpm, float load, float seconds, uint32_t seed) {
  // Whole firing cycles of every cylinder, so the pulses land where the
  // loop's start expects them.
  const float f = rpm / 60.0f * ev.cylinders / 2.0f;
  // Rounds to whole rounds of all cylinders, at least one, so the pattern of cylinder gains also
  // meets itself at the seam. For 900 rpm, 4 cylinders and 1 s: f is 30, 30 / 4 = 7.5 rounds to 8,
  // giving 32 pulses and a length of 32 / 30 = 1.067 s.
  const float cycles = std::max(1.0f, std::round(seconds * f / ev.cylinders)) * ev.cylinders;
  const float exactRpm = rpm;
  seconds = cycles / f;
  return Engine(
      ev, [=](float) { return exactRpm; }, [=](float) { return load; }, seconds, seed, true);
}

const EngineVoice kPetrol4{};
// Against the petrol engine: lower resonances that ring longer, a stronger uneven beat, and three
// firings per revolution instead of two.
const EngineVoice kDiesel6{6, {80, 240, 700}, {0.040f, 0.018f, 0.008f}, {1.0f, 0.7f, 0.35f}, 0.5f};

// Renders the starter and the engine as two tracks of equal length, then mixes them sample by
// sample.
std::vector<float> EngineStart() {
  // The starter cranks (a whining motor slowed by each compression), then the
  // engine catches, flares and settles to idle.
  const float crank = 0.35f, total = 0.75f;  // quick: the car is drivable 0.9 of the way in
  std::vector<float> starter(Len(total), 0.0f);
  Rng rng(11);
  float ph = 0;
  // The starter runs 0.1 s past the crank phase, which is its fade-out; the rest of the buffer
  // stays zero.
  for (size_t i = 0; i < Len(crank + 0.1f); ++i) {
    const float t = float(i) / R;
    const float comp = 0.5f + 0.5f * std::sin(kTau * 9.0f * t);  // compression strokes
    const float f = 170 + 50 * comp;
    // The pitch changes all the time, so the phase is summed step by step. Computing sin(kTau * f
    // * t) from the current f would make the phase jump.
    ph += kTau * f / R;
    const float env = std::min(1.0f, t / 0.03f) * (t > crank ? std::max(0.0f, 1 - (t - crank) / 0.1f) : 1.0f);
    starter[i] = env * (0.5f * std::sin(ph) + 0.25f * std::sin(2 * ph) + 0.15f * std::sin(3 * ph) +
                        0.1f * rng.Signed()) * (0.6f + 0.4f * comp);
  }
  auto rpm = [=](float t) {
    if (t < crank) return 250.0f;
    const float u = t - crank;
    // The flare: 900 rpm when the engine catches, about 1360 at 0.08 s where the rise ends, then a
    // decay to about 930 by the end of the clip.
    return 900.0f + 900.0f * std::exp(-u / 0.12f) * std::min(1.0f, u / 0.08f);
  };
  auto running = Engine(
      kPetrol4, rpm, [=](float t) { return t < crank ? 0.0f : 0.3f; }, total, 12, false);
  for (size_t i = 0; i < running.size(); ++i) {
    const float t = float(i) / R;
    // The engine fades in to 0.25 while cranking and goes on from that same 0.25 to full within
    // 0.0375 s, so there is no step at the moment it catches.
    const float catchEnv = t < crank ? 0.25f * t / crank : std::min(1.0f, 0.25f + (t - crank) / 0.05f);
    starter[i] = 0.55f * starter[i] + 0.8f * catchEnv * running[i];
  }
  Edges(starter, 64, Len(0.05f));
  Normalize(starter, 0.85f);
  return starter;
}

std::vector<float> EngineStop() {
  const float total = 1.1f;
  auto rpm = [](float t) { return std::max(60.0f, 900.0f * (1 - t / 0.9f)); };
  auto s = Engine(
      kPetrol4, rpm, [](float) { return 0.1f; }, total, 13, false);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    s[i] *= std::max(0.0f, 1 - t / 1.0f);
  }
  // The engine rocks on its mounts as it stops.
  for (size_t i = Len(0.85f), j = 0; i < s.size(); ++i, ++j) {
    const float t = float(j) / R;
    s[i] += 0.5f * std::exp(-t / 0.06f) * std::sin(kTau * 45 * t);
  }
  Edges(s, 32, Len(0.05f));
  Normalize(s, 0.8f);
  return s;
}

// --- mechanical ----------------------------------------------------------------

std::vector<float> Thud(float f0, float f1, float decay, float click, uint32_t seed, float seconds) {
  Rng rng(seed);
  std::vector<float> s(Len(seconds));
  Biquad bp;
  bp.BandPass(2500, 1.2f, R);
  float ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    // The pitch slides from f0 towards f1 with a 30 ms time constant. Explosion's 75 to 32 Hz is
    // at about 48 Hz after 30 ms.
    const float f = f1 + (f0 - f1) * std::exp(-t / 0.03f);
    ph += kTau * f / R;
    // A body that lasts for `decay`, plus a noise click scaled by `click` that is gone within a
    // few hundredths of a second.
    s[i] = std::exp(-t / decay) * std::sin(ph) + click * std::exp(-t / 0.006f) * bp.Run(rng.Signed()) * 4;
  }
  Edges(s, 16, Len(0.02f));
  Normalize(s, 0.85f);
  return s;
}

std::vector<float> Explosion() {
  // A deep boom with a crack on top, then the rumble of debris dying away.
  auto s = Thud(75, 32, 0.5f, 1.8f, 140, 2.6f);
  Biquad low;
  low.LowPass(900, 0.7f, R);
  Rng rng(141);
  std::vector<float> rumble(Len(2.6f));
  for (size_t i = 0; i < rumble.size(); ++i) {
    const float t = float(i) / R;
    // The second factor starts at zero and rises over about 10 ms, which leaves the opening to the
    // crack.
    rumble[i] = std::exp(-t / 0.7f) * (1 - std::exp(-t / 0.01f)) * low.Run(rng.Signed());
  }
  MixInto(s, rumble, 0, 1.4f);
  Edges(s, 16, Len(0.1f));
  Normalize(s, 0.9f);
  return s;
}

std::vector<float> GearShift() {
  // The lever's clack and the box's low knock a moment later.
  auto s = Thud(140, 70, 0.05f, 0.8f, 21, 0.3f);
  // Mixed in 0.045 s late and 0.15 s long, it ends at 0.195 s, well inside the 0.3 s clack.
  auto knock = Thud(220, 110, 0.03f, 1.2f, 22, 0.15f);
  MixInto(s, knock, long(Len(0.045f)), 0.6f);
  Normalize(s, 0.85f);
  return s;
}

std::vector<float> Crash() {
  // A crunch of broadband noise, body panels ringing at inharmonic partials,
  // and a few bits of debris.
  Rng rng(31);
  std::vector<float> s(Len(1.6f), 0.0f);
  OnePole lp;
  lp.SetLowPass(3000, R);
  const float partials[] = {173, 311, 467, 689, 1043, 1597, 2411};
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    float v = 1.6f * std::exp(-t / 0.09f) * lp.LowPass(rng.Signed());
    v += 1.2f * std::exp(-t / 0.05f) * std::sin(kTau * (60 + 40 * std::exp(-t / 0.02f)) * t);
    // Higher partials die sooner: the first has a decay of 0.5 s, the seventh 0.5 / 3.4, about
    // 0.15 s.
    for (int p = 0; p < 7; ++p) v += 0.18f * std::exp(-t / (0.5f / (1 + p * 0.4f))) * std::sin(kTau * partials[p] * t);
    s[i] = v;
  }
  for (int d = 0; d < 9; ++d) {
    // Debris lands from 0.12 s up to about 1 s, and later pieces are mixed in more quietly.
    const float at = 0.12f + 0.9f * rng.Uniform();
    // Drawn one by one, in the order the committed clips were made with: the
    // order of a call's arguments is the compiler's to choose.
    const float f1 = rng.Range(700, 2000);
    const float f0 = rng.Range(900, 2600);
    MixInto(s, Thud(f0, f1, 0.02f, 0.6f, 40 + d, 0.1f), long(Len(at)), 0.25f * (1 - at));
  }
  for (float& v : s) v = SoftClip(v * 0.9f);
  Edges(s, 8, Len(0.1f));
  Normalize(s, 0.95f);
  return s;
}

std::vector<float> Horn() {
  // Two horns a major third apart, buzzing through their trumpets. Each
  // tone has a whole number of periods in the loop, so it repeats cleanly.
  const int p1 = 76, p2 = 60;  // samples per period: 421 Hz and 533 Hz
  // 76 * 60 / 4 = 1140 is the least common multiple of the two periods. Times 16 that is 18240
  // samples: 240 periods of the first horn and 304 of the second. Changing p1 or p2 means working
  // out the divisor again, which is their greatest common divisor.
  const size_t loopLen = size_t(p1 * p2 / 4) * 16;  // a multiple of both
  std::vector<float> s(loopLen);
  for (size_t i = 0; i < loopLen; ++i) {
    float v = 0;
    for (int h = 1; h <= 14; ++h) {
      const float a = 1.0f / float(h) * (h % 2 ? 1.0f : 0.6f);
      // Taking i modulo the period makes all periods identical and keeps the sine's argument
      // small, where float is precise.
      v += a * std::sin(kTau * float(h) * float(i % p1) / float(p1));
      v += 0.9f * a * std::sin(kTau * float(h) * float(i % p2) / float(p2));
    }
    s[i] = SoftClip(v * 0.8f);
  }
  Normalize(s, 0.8f);
  return s;
}

std::vector<float> TurboWhistle() {
  // A spooling compressor: a pure high tone with a breathy edge. 2500 Hz and
  // its octave fit whole periods into the loop.
  Rng rng(51);
  const size_t n = Len(1.0f);
  std::vector<float> s(n);
  Biquad bp;
  bp.BandPass(3000, 3, R);
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    s[i] = std::sin(kTau * 2500 * t) + 0.25f * std::sin(kTau * 5000 * t) + 0.6f * bp.Run(rng.Signed());
  }
  // The tones have 250 and 500 whole periods in this 0.1 s, so they stay in phase across the
  // blend. It is the noise, which has no period, that needs it.
  CrossfadeLoop(s, Len(0.1f));
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> TurboFlutter() {
  // The blow-off valve: a rush of air chopped by the valve's flutter.
  Rng rng(52);
  std::vector<float> s(Len(0.7f));
  Biquad bp;
  bp.BandPass(1800, 0.9f, R);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    // The chopping slows down. The phase is (28 - 12t)t, so the actual rate is its derivative, 28
    // - 24t: 28 Hz at the start and about 11 Hz at 0.7 s.
    const float flutter = 0.5f + 0.5f * std::sin(kTau * (28 - 12 * t) * t);
    // Squaring the flutter sharpens its peaks, and the 0.3 keeps some air flowing between them.
    s[i] = Strike(t, 0.01f, 0.18f) * bp.Run(rng.Signed()) * (0.3f + 0.7f * flutter * flutter);
  }
  Edges(s, 16, Len(0.05f));
  Normalize(s, 0.8f);
  return s;
}

std::vector<float> TransmissionWhine() {
  Rng rng(61);
  const size_t n = Len(1.0f);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    // All three tones have whole periods in one second, and the unfiltered noise has no link
    // between neighbouring samples, so this loop closes without a crossfade.
    s[i] = std::sin(kTau * 800 * t) + 0.4f * std::sin(kTau * 1600 * t) + 0.2f * std::sin(kTau * 2400 * t) +
           0.05f * rng.Signed();
  }
  Normalize(s, 0.6f);
  return s;
}

// `hp` is the high-pass cutoff in Hz; attack and decay, in seconds, go to Strike and shape the
// burst.
std::vector<float> Hiss(float seconds, float hp, float attack, float decay, uint32_t seed) {
  Rng rng(seed);
  std::vector<float> s(Len(seconds));
  Biquad f;
  f.HighPass(hp, 0.7f, R);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    s[i] = Strike(t, attack, decay) * f.Run(rng.Signed());
  }
  Edges(s, 32, Len(0.05f));
  Normalize(s, 0.75f);
  return s;
}

// --- tyres ---------------------------------------------------------------------

// Dense little grain clicks over a bed of filtered noise: the sound of
// a tyre on loose ground. Loops crossfade their ends.
std::vector<float> Grains(float seconds, float perSecond, float grainHz, float grainQ, float bedHz, float bed,
                          uint32_t seed) {
  Rng rng(seed);
  // The extra 0.2 s is material for the crossfade at the end. The other crossfaded noise loops of
  // this kind, such as TarmacRoll and Wind, allow for it in the same way.
  const size_t n = Len(seconds + 0.2f);
  std::vector<float> s(n, 0.0f);
  OnePole lp;
  lp.SetLowPass(bedHz, R);
  for (size_t i = 0; i < n; ++i) s[i] = bed * lp.LowPass(rng.Signed()) * 3;
  const int count = int(perSecond * seconds);
  // With a 3 ms decay a grain has sunk to e^-4, about 2%, when these 12 ms run out.
  std::vector<float> g(Len(0.012f));
  for (int k = 0; k < count; ++k) {
    Biquad bp;
    // Grains get their own pitch, 0.6 to 1.5 times grainHz, and a new filter, so none of them
    // rings into the next.
    bp.BandPass(grainHz * rng.Range(0.6f, 1.5f), grainQ, R);
    for (size_t j = 0; j < g.size(); ++j) g[j] = bp.Run(rng.Signed()) * std::exp(-float(j) / R / 0.003f);
    const float gain = rng.Range(0.2f, 1.0f);  // drawn first, as the committed clips were
    MixInto(s, g, long(rng.Uniform() * float(n)), gain);
  }
  CrossfadeLoop(s, Len(0.2f));
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> TarmacRoll() {
  Rng rng(71);
  const size_t n = Len(2.2f);
  std::vector<float> s(n);
  Biquad hum, road;
  hum.BandPass(95, 2, R);
  road.LowPass(450, 0.7f, R);
  for (size_t i = 0; i < n; ++i) {
    // Both filters hear the same noise sample, so hum and road are two bands of one source. A
    // second draw would change the clip.
    const float w = rng.Signed();
    s[i] = 1.5f * hum.Run(w) + road.Run(w);
  }
  CrossfadeLoop(s, Len(0.2f));
  Normalize(s, 0.6f);
  return s;
}

std::vector<float> Squeal() {
  // Rubber squeal: a wavering tone with its overtones over a hiss. The
  // waver comes from a smoothed random walk.
  Rng rng(81);
  const size_t n = Len(2.2f);
  std::vector<float> s(n);
  Biquad hiss;
  hiss.BandPass(2200, 1.0f, R);
  OnePole wob;
  wob.SetLowPass(5, R);
  float ph = 0;
  for (size_t i = 0; i < n; ++i) {
    // A 5 Hz low-pass leaves very little of white noise, hence the factor of 8 to get a waver that
    // can be heard.
    const float w = wob.LowPass(rng.Signed() * 8);
    const float f = 980 * (1 + 0.03f * w);
    ph += kTau * f / R;
    // Reads the filter's state directly, so loudness wavers in step with pitch and no further
    // random number is drawn.
    const float amp = 0.8f + 0.2f * wob.y;
    s[i] = amp * (std::sin(ph) + 0.35f * std::sin(2 * ph) + 0.2f * std::sin(3 * ph)) + 0.4f * hiss.Run(rng.Signed());
  }
  CrossfadeLoop(s, Len(0.2f));
  Normalize(s, 0.75f);
  return s;
}

// --- interface -----------------------------------------------------------------

// A struck bell: frequency modulation whose brightness dies away.
std::vector<float> Bell(float f, float seconds, float decay, float bright = 2.0f) {
  // Returned without Normalize: Notes, Coins and CarPurchase set the bell's level by their mixing
  // gain and level the finished clip.
  std::vector<float> s(Len(seconds));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    const float env = Strike(t, 0.002f, decay);
    // The modulation depth fades 2.5 times as fast as the loudness, so the bell starts bright and
    // ends close to a pure tone. The modulator at 1.4 times the pitch gives overtones that are not
    // harmonic, as in struck metal.
    const float index = bright * std::exp(-t / (decay * 0.4f));
    s[i] = env * std::sin(kTau * f * t + index * std::sin(kTau * f * 1.4f * t));
  }
  Edges(s, 8, Len(0.02f));
  return s;
}

std::vector<float> Notes(const std::vector<std::pair<int, float>>& notes, float step, float seconds, float decay) {
  std::vector<float> s(Len(seconds), 0.0f);
  float at = 0;
  for (auto [midi, gain] : notes) {
    // A note rings on to the end of the clip, under those that follow. With a step of 0.13 s and a
    // length of 1.5 s the fourth note starts at 0.39 s and gets 1.11 s. The last start must stay
    // below `seconds`, or the length turns negative.
    MixInto(s, Bell(Note(midi), seconds - at, decay), long(Len(at)), gain);
    at += step;
  }
  Normalize(s, 0.8f);
  return s;
}

std::vector<float> Click() {
  Rng rng(91);
  std::vector<float> s(Len(0.05f));
  Biquad bp;
  bp.BandPass(3200, 1.5f, R);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    // A 4 ms tick of noise over a slightly longer 1300 Hz tone that gives the click some body.
    s[i] = std::exp(-t / 0.004f) * bp.Run(rng.Signed()) * 3 + 0.5f * std::exp(-t / 0.008f) * std::sin(kTau * 1300 * t);
  }
  Edges(s, 4, 64);
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> Blip(float f0, float f1, float seconds) {
  std::vector<float> s(Len(seconds));
  float ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R, u = t / seconds;
    // The pitch moves in a straight line from f0 to f1 over the blip, and the summed phase keeps
    // the glide smooth.
    ph += kTau * (f0 + (f1 - f0) * u) / R;
    s[i] = Strike(t, 0.004f, seconds * 0.4f) * (std::sin(ph) + 0.2f * std::sin(3 * ph));
  }
  Edges(s, 8, 64);
  return s;
}

std::vector<float> PopUp() {
  std::vector<float> s(Len(0.3f), 0.0f);
  MixInto(s, Blip(520, 780, 0.09f), 0, 0.8f);
  // Starts 10 ms before the first blip ends, at the pitch the first one reached, so the two join
  // as one rising figure.
  MixInto(s, Blip(780, 1040, 0.12f), long(Len(0.08f)), 0.8f);
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> Beeps(const std::vector<float>& freqs, float each, float gap) {
  // Room for a gap after each beep and 0.05 s more: two beeps of 0.12 s with 0.08 s gaps take 0.45
  // s.
  std::vector<float> s(Len((each + gap) * float(freqs.size()) + 0.05f), 0.0f);
  for (size_t k = 0; k < freqs.size(); ++k) {
    std::vector<float> b(Len(each));
    for (size_t i = 0; i < b.size(); ++i) {
      const float t = float(i) / R;
      float v = 0;
      // Odd harmonics at 1/h are the start of a square wave's series, which gives the hollow
      // electronic tone.
      for (int h = 1; h <= 7; h += 2) v += std::sin(kTau * freqs[k] * float(h) * t) / float(h);
      b[i] = v;
    }
    Edges(b, 64, 160);
    MixInto(s, b, long(Len((each + gap) * float(k))), 1.0f);
  }
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> Fanfare() {
  // A brassy pickup and a held major chord: sawtooth voices opening up.
  std::vector<float> s(Len(1.9f), 0.0f);
  auto brass = [](float f, float seconds) {
    std::vector<float> b(Len(seconds));
    Biquad lp;
    for (size_t i = 0; i < b.size(); ++i) {
      const float t = float(i) / R;
      // Opens the filter over 80 ms and then lets it close slowly, which makes the attack sound
      // blown rather than struck.
      lp.LowPass(600 + 3000 * std::min(1.0f, t / 0.08f) * std::exp(-t / 0.8f), 0.8f, R);
      float v = 0;
      // The 5 Hz wobble multiplies t inside the phase, so the vibrato deepens as a note is held:
      // hardly there in the short pickup notes, clear in the chord.
      for (int h = 1; h <= 12; ++h) v += std::sin(kTau * f * float(h) * t * (1 + 0.0015f * std::sin(kTau * 5 * t))) / float(h);
      b[i] = lp.Run(v) * Strike(t, 0.02f, seconds * 0.7f);
    }
    Edges(b, 32, Len(0.05f));
    return b;
  };
  const int pickup[] = {67, 72, 76};
  for (int k = 0; k < 3; ++k) MixInto(s, brass(Note(pickup[k]), 0.2f), long(Len(0.11f * k)), 0.7f);
  // The chord enters at 0.36 s and lasts 1.5 s, ending at 1.86 s, just inside the 1.9 s buffer.
  for (int m : {72, 76, 79, 84}) MixInto(s, brass(Note(m), 1.5f), long(Len(0.36f)), 0.5f);
  Normalize(s, 0.85f);
  return s;
}

std::vector<float> Coins(float seconds, int count, uint32_t seed) {
  Rng rng(seed);
  std::vector<float> s(Len(seconds), 0.0f);
  for (int k = 0; k < count; ++k) {
    // Last argument first, as the committed clips were drawn.
    const float gain = rng.Range(0.3f, 0.8f);
    // Leaves room for the 0.3 s bell, so `seconds` must be at least 0.3.
    const long at = long(Len(rng.Range(0, seconds - 0.3f)));
    // The pitch is the one draw inside this call, so the order in which the arguments are
    // evaluated cannot alter the sound.
    MixInto(s, Bell(rng.Range(2400, 4200), 0.3f, 0.08f, 1.2f), at, gain);
  }
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> CarPurchase() {
  std::vector<float> s(Len(1.4f), 0.0f);
  MixInto(s, Bell(1976, 1.2f, 0.35f, 1.5f), 0, 0.7f);  // the register's bell
  // Coins has already levelled its own mix, so 0.6 sets the whole shower against the bell, however
  // many coins there are.
  MixInto(s, Coins(1.0f, 10, 93), long(Len(0.15f)), 0.6f);
  Normalize(s, 0.8f);
  return s;
}

std::vector<float> Typing() {
  Rng rng(95);
  std::vector<float> s(Len(1.2f), 0.0f);
  // A key has its own generator, seeded by its number, so its sound does not disturb the timing
  // and loudness drawn from rng.
  auto key = [&](uint32_t seed) {
    Rng r(seed);
    std::vector<float> k(Len(0.03f));
    Biquad bp;
    bp.BandPass(r.Range(3000, 4500), 2, R);
    for (size_t i = 0; i < k.size(); ++i) {
      const float t = float(i) / R;
      k[i] = std::exp(-t / 0.003f) * bp.Run(r.Signed()) * 3 + 0.4f * std::exp(-t / 0.01f) * std::sin(kTau * 320 * t);
    }
    return k;
  };
  float at = 0.02f;
  // The limit of 1.15 s lets a last 0.03 s key end before the 1.2 s buffer does.
  for (int k = 0; at < 1.15f; ++k) {
    MixInto(s, key(200 + k), long(Len(at)), rng.Range(0.5f, 1.0f));
    at += rng.Range(0.07f, 0.14f);
  }
  Normalize(s, 0.6f);
  return s;
}

std::vector<float> Refuel() {
  // The pump's motor and fuel gurgling into the tank.
  Rng rng(97);
  const size_t n = Len(2.2f);
  std::vector<float> s(n, 0.0f);
  OnePole flow;
  flow.SetLowPass(700, R);
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    s[i] = 0.25f * std::sin(kTau * 100 * t) + 0.12f * std::sin(kTau * 200 * t) + 0.5f * flow.LowPass(rng.Signed());
  }
  // Forty short blips, rising from 250-400 Hz to 600-900 Hz, are the bubbles.
  for (int b = 0; b < 40; ++b) {
    // Last argument first, as the committed clips were drawn.
    const long at = long(rng.Uniform() * float(n));
    const float f1 = rng.Range(600, 900);
    const float f0 = rng.Range(250, 400);
    MixInto(s, Blip(f0, f1, 0.05f), at, 0.25f);
  }
  CrossfadeLoop(s, Len(0.2f));
  Normalize(s, 0.6f);
  return s;
}

std::vector<float> GarageDoor(bool open) {
  // A motor winding the door, slats rattling in their rails, the stop.
  Rng rng(open ? 101 : 102);
  const float len = 2.6f;
  std::vector<float> s(Len(len), 0.0f);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = float(i) / R;
    // The motor fades in over 0.15 s, holds until 2.1 s and is silent from 2.25 s, just after the
    // closing thud starts at 2.2 s.
    const float env = std::min(1.0f, t / 0.15f) * std::min(1.0f, std::max(0.0f, (len - 0.35f - t) / 0.15f));
    // f is multiplied by t again below, so the heard pitch moves twice as fast as written: opening
    // climbs as 118 + 12t, closing sinks as 124 - 12t.
    const float f = open ? 118 + 6 * t : 124 - 6 * t;
    s[i] = env * (0.4f * std::sin(kTau * f * t) + 0.2f * std::sin(kTau * 2 * f * t) + 0.1f * std::sin(kTau * 3 * f * t));
  }
  // Slats rattle at uneven gaps of 35 to 70 ms until the stop. The start time in milliseconds
  // seeds the noise of each rattle, so they differ.
  for (float t = 0.1f; t < len - 0.4f; t += rng.Range(0.035f, 0.07f))
    MixInto(s, Thud(rng.Range(600, 1400), 500, 0.01f, 0.8f, uint32_t(t * 1000), 0.05f), long(Len(t)), 0.2f);
  // The closing door lands lower and rings longer than the opening one.
  MixInto(s, Thud(open ? 120 : 90, 50, open ? 0.07f : 0.12f, 1.0f, 103, 0.4f), long(Len(len - 0.4f)), 0.9f);
  Normalize(s, 0.8f);
  return s;
}

// --- story ---------------------------------------------------------------------

std::vector<float> UfoHum() {
  // Two low tones beating, a whine above them; every wobble has whole cycles
  // in the loop.
  const size_t n = Len(2.0f);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    const float wob = std::sin(kTau * 3 * t);
    // In 2 s the tones at 70 and 71.5 Hz complete 140 and 143 cycles, which makes three beats. A
    // new frequency must be a multiple of 0.5 Hz to keep the loop closed, as there is no crossfade
    // here.
    s[i] = 0.6f * std::sin(kTau * 70 * t) + 0.5f * std::sin(kTau * 71.5f * t) + 0.3f * std::sin(kTau * 140 * t) +
           0.15f * std::sin(kTau * 1800 * t + 4 * std::sin(kTau * 6 * t)) * (0.6f + 0.4f * wob);
  }
  Normalize(s, 0.7f);
  return s;
}

std::vector<float> UfoWarble() {
  const size_t n = Len(2.0f);
  std::vector<float> s(n);
  float ph = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    // The pitch swings between 380 and 820 Hz twice a second, four full swings in the clip.
    ph += kTau * (600 + 220 * std::sin(kTau * 2 * t)) / R;
    s[i] = std::sin(ph) + 0.3f * std::sin(2 * ph);
  }
  CrossfadeLoop(s, Len(0.05f));
  Normalize(s, 0.6f);
  return s;
}

// Gibberish: syllables of a buzzing voice through two vowel formants, ring
// modulated so it is plainly not a person.
std::vector<float> Alien(uint32_t seed, int syllables) {
  Rng rng(seed);
  const float formants[][2] = {{700, 1200}, {400, 2000}, {300, 800}, {600, 1700}, {350, 2600}};
  // 0.18 s is the average syllable of 0.15 s plus the average pause of 0.03 s.
  std::vector<float> s(Len(0.18f * float(syllables) + 0.2f), 0.0f);
  float at = 0.02f;
  for (int k = 0; k < syllables; ++k) {
    // Declarators in one statement are evaluated from left to right, so these three draws have a
    // fixed order, unlike draws among a call's arguments.
    const float len = rng.Range(0.1f, 0.2f), f0 = rng.Range(180, 320), glide = rng.Range(-0.3f, 0.4f);
    const auto& fm = formants[rng.Next() % 5];
    Biquad a, b;
    a.BandPass(fm[0], 6, R);
    b.BandPass(fm[1], 8, R);
    std::vector<float> syl(Len(len));
    float ph = 0;
    for (size_t i = 0; i < syl.size(); ++i) {
      const float t = float(i) / R;
      // Here the phase counts cycles, not radians; its fractional part, stretched to -1..1, is the
      // sawtooth of the voice.
      ph += (f0 * (1 + glide * t / len)) / R;
      const float buzz = (ph - std::floor(ph)) * 2 - 1;
      const float v = a.Run(buzz) + 0.7f * b.Run(buzz);
      // The 90 Hz factor is the ring modulation. The half sine is zero at both ends of the
      // syllable, so it needs no Edges.
      syl[i] = v * std::sin(kTau * 90 * t) * std::sin(kPi * t / len);
    }
    MixInto(s, syl, long(Len(at)), 1.0f);
    at += len + rng.Range(0.01f, 0.05f);
  }
  Normalize(s, 0.75f);
  return s;
}

// --- ambience ------------------------------------------------------------------

std::vector<float> Wind(float seconds, uint32_t seed, float level) {
  Rng rng(seed);
  const size_t n = Len(seconds + 0.5f);
  std::vector<float> s(n);
  OnePole gust, lp;
  gust.SetLowPass(0.4f, R);
  lp.SetLowPass(380, R);
  for (size_t i = 0; i < n; ++i) {
    // tanh holds the gust factor between 0.2 and 1.0, however far the boosted slow noise strays.
    // The gust is drawn before the noise in each round, and that order is part of the sound.
    const float g = 0.6f + 0.4f * std::tanh(gust.LowPass(rng.Signed() * 30));
    s[i] = level * g * lp.LowPass(rng.Signed()) * 4;
  }
  // Not normalized here, so `level` survives: Birds lays the wind under its calls at 0.25, and the
  // Ambience/Wind entry levels it itself.
  CrossfadeLoop(s, Len(0.5f));
  return s;
}

std::vector<float> Birds() {
  Rng rng(111);
  auto s = Wind(8, 112, 0.25f);
  for (int k = 0; k < 22; ++k) {
    // The latest call starts at 7.4 s; with four notes 0.11 s apart and 0.09 s long it ends by
    // 7.82 s, inside the 8 s of wind.
    const float f = rng.Range(2200, 4800), at = rng.Range(0, 7.4f);
    const int notes = 1 + int(rng.Next() % 4);
    for (int j = 0; j < notes; ++j) {
      std::vector<float> c(Len(0.09f));
      float ph = 0;
      for (size_t i = 0; i < c.size(); ++i) {
        const float t = float(i) / R;
        // The note drops from 1.25 to 0.85 times f, with a fast 40 Hz trill of 300 Hz either way
        // on top.
        ph += kTau * (f * (1.25f - 0.4f * t / 0.09f) + 300 * std::sin(kTau * 40 * t)) / R;
        c[i] = std::sin(ph) * std::sin(kPi * t / 0.09f);
      }
      MixInto(s, c, long(Len(at + 0.11f * j)), rng.Range(0.2f, 0.5f));
    }
  }
  Normalize(s, 0.6f);
  return s;
}

std::vector<float> Crickets() {
  // Two crickets chirping in pulse trains; their rhythms fit the loop.
  const size_t n = Len(4.0f);
  std::vector<float> s(n, 0.0f);
  struct C { float f, chirpsPerSecond, pulses, gain; } cr[] = {{4600, 2.0f, 4, 0.6f}, {5200, 1.5f, 3, 0.4f}};
  for (const C& c : cr)
    for (size_t i = 0; i < n; ++i) {
      const float t = float(i) / R;
      const float cyc = t * c.chirpsPerSecond, in = cyc - std::floor(cyc);  // 0..1 within a chirp period
      // Turns a 25 ms pulse into a share of the chirp period. At 2 chirps a second that is 0.05,
      // so four pulses fill the first 0.2 of the period, 0.1 s, and the rest is silent.
      const float pulseLen = 0.025f * c.chirpsPerSecond, p = in / pulseLen;
      if (p < c.pulses) {
        const float w = p - std::floor(p);
        s[i] += c.gain * std::sin(kTau * c.f * t) * std::sin(kPi * w);
      }
    }
  Normalize(s, 0.5f);
  return s;
}

std::vector<float> Sea() {
  Rng rng(121);
  const size_t n = Len(8.5f);
  std::vector<float> s(n);
  OnePole lp;
  lp.SetLowPass(600, R);
  for (size_t i = 0; i < n; ++i) {
    const float t = float(i) / R;
    // One wave in 4 s, so two fit the 8 s loop. The cube makes crests short and troughs long: a
    // half-height of 0.5 becomes 0.125.
    const float swell = std::pow(0.5f + 0.5f * std::sin(kTau * t / 4.0f - 1.2f), 3.0f);
    s[i] = (0.2f + swell) * lp.LowPass(rng.Signed());
  }
  CrossfadeLoop(s, Len(0.5f));
  Normalize(s, 0.6f);
  return s;
}

// --- music ---------------------------------------------------------------------

// A little band: drums, a bass line, a pad and a plucked lead (Karplus-Strong),
// over a four-chord progression played twice with two lead patterns.
struct Song {
  float bpm;
  int root;                 // midi note of the key
  bool minor;
  int chords[4];            // scale degrees 0..6
  // Music reads exactly 16 characters, so a shorter string would be read past its end. Characters
  // outside the list are rests.
  const char* drums;        // 16 steps: k kick, s snare, h hat, x kick+hat, o open hat
  // Counted in scale degrees above the bar's chord, so 7 is the octave and larger values go on
  // above it.
  int leadPatternA[8], leadPatternB[8];  // chord tones by eighth, -1 rest
  uint32_t seed;
};

std::vector<float> Pluck(float f, float seconds, Rng& rng, float damp) {
  // One period of the note in samples, and at least 2, because the loop below averages a sample
  // with its neighbour.
  const size_t p = std::max<size_t>(2, size_t(R / f));
  std::vector<float> line(p);
  for (float& v : line) v = rng.Signed();
  std::vector<float> out(Len(seconds));
  size_t k = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t a = k % p, b = (k + 1) % p;
    const float v = line[a];
    // Plays the noise round and round, averaging neighbours on each trip. That wears away the high
    // partials first, as on a plucked string; damp below 1 makes the rest fade too.
    line[a] = damp * 0.5f * (line[a] + line[b]);
    out[i] = v;
    ++k;
  }
  Edges(out, 16, Len(0.05f));
  return out;
}

// Renders the drum sounds once, then lays drums, bass, pad and lead into one buffer bar by bar.
// All noise comes from one Rng in the order snare, closed hat, open hat, plucks, so an extra draw
// changes everything after it.
std::vector<float> Music(const Song& song) {
  Rng rng(song.seed);
  const float beat = 60.0f / song.bpm, step = beat / 4;
  const int bars = 16;
  // The 1 s beyond the last bar holds the ring-out.
  std::vector<float> s(Len(beat * 4 * bars + 1.0f), 0.0f);
  const int major[] = {0, 2, 4, 5, 7, 9, 11}, minor[] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = song.minor ? minor : major;
  // Degrees above 6 wrap into the next octave: degree 9 in minor on root 57 is 57 + 3 + 12 = 72. d
  // must not be negative, or the table is read before its start.
  auto degree = [&](int d) { return song.root + scale[d % 7] + 12 * (d / 7); };
  // Drums.
  std::vector<float> kick(Len(0.3f)), snare(Len(0.2f)), hat(Len(0.05f)), open(Len(0.2f));
  {
    float ph = 0;
    Biquad hp, bp;
    hp.HighPass(7000, 0.7f, R);
    bp.BandPass(1800, 0.7f, R);
    for (size_t i = 0; i < kick.size(); ++i) {
      const float t = float(i) / R;
      ph += kTau * (50 + 90 * std::exp(-t / 0.03f)) / R;
      kick[i] = std::exp(-t / 0.12f) * std::sin(ph);
    }
    for (size_t i = 0; i < snare.size(); ++i) {
      const float t = float(i) / R;
      snare[i] = std::exp(-t / 0.06f) * (0.6f * bp.Run(rng.Signed()) * 2 + 0.4f * std::sin(kTau * 190 * t));
    }
    for (size_t i = 0; i < hat.size(); ++i) hat[i] = std::exp(-float(i) / R / 0.012f) * hp.Run(rng.Signed());
    for (size_t i = 0; i < open.size(); ++i) open[i] = std::exp(-float(i) / R / 0.07f) * hp.Run(rng.Signed());
  }
  for (int bar = 0; bar < bars; ++bar) {
    const int chord = song.chords[bar % 4];
    // Worked out from the bar number rather than added up, so rounding to whole samples does not
    // build up over the piece.
    const long barAt = long(Len(beat * 4 * bar));
    // Drums, lighter in the first two bars.
    for (int st = 0; st < 16; ++st) {
      const long at = barAt + long(Len(step * st));
      switch (song.drums[st]) {
        case 'k': MixInto(s, kick, at, 0.9f); break;
        case 'x': MixInto(s, kick, at, 0.9f); MixInto(s, hat, at, 0.25f); break;
        case 's': if (bar >= 2) MixInto(s, snare, at, 0.55f); break;
        case 'h': MixInto(s, hat, at, 0.22f); break;
        case 'o': MixInto(s, open, at, 0.18f); break;
        default: break;
      }
    }
    // Bass: the chord's root in eighths, an octave jump on the offbeats.
    for (int e = 0; e < 8; ++e) {
      const float f = Note(degree(chord) - 24 + (e % 2 ? 12 : 0));
      // Sounds for 95% of the eighth, leaving a small gap that separates the notes.
      std::vector<float> b(Len(step * 2 * 0.95f));
      Biquad lp;
      lp.LowPass(500, 1.2f, R);
      float ph = 0;
      for (size_t i = 0; i < b.size(); ++i) {
        ph += f / R;
        b[i] = lp.Run((ph - std::floor(ph)) * 2 - 1) * Strike(float(i) / R, 0.005f, 0.25f);
      }
      Edges(b, 16, 128);
      MixInto(s, b, barAt + long(Len(step * 2 * e)), 0.45f);
    }
    // Pad: the triad, three detuned saws each, soft attack.
    const int triad[] = {degree(chord), degree(chord + 2), degree(chord + 4)};
    std::vector<float> pad(Len(beat * 4));
    Biquad lp;
    lp.LowPass(1400, 0.7f, R);
    // One phase per voice, kept outside the sample loop. They restart at zero in every bar, under
    // the pad's fade-in.
    std::vector<float> phs(9, 0.0f);
    for (size_t i = 0; i < pad.size(); ++i) {
      float v = 0;
      for (int n = 0; n < 3; ++n)
        for (int d = 0; d < 3; ++d) {
          float& ph = phs[size_t(n * 3 + d)];
          // The three saws of a note are 0.4% flat, in tune and 0.4% sharp, and slowly drift
          // against each other; that gives the pad its width.
          ph += Note(triad[n] - 12) * (1 + 0.004f * float(d - 1)) / R;
          v += (ph - std::floor(ph)) * 2 - 1;
        }
      const float t = float(i) / R, len = beat * 4;
      pad[i] = lp.Run(v) * std::min(1.0f, t / 0.3f) * std::min(1.0f, (len - t) / 0.2f);
    }
    MixInto(s, pad, barAt, 0.06f);
    // Lead: plucks on chord tones, from the second four bars.
    if (bar >= 4) {
      // Pattern A plays in bars 4 to 7 counted from 0, pattern B in the remaining eight.
      const int* pat = bar >= 8 ? song.leadPatternB : song.leadPatternA;
      for (int e = 0; e < 8; ++e) {
        if (pat[e] < 0) continue;
        const float f = Note(degree(chord + pat[e]) + 12);
        // A pluck lasts three steps but the next may come after two, so neighbours overlap. Pluck
        // takes rng by reference and uses up one draw per sample of its period.
        MixInto(s, Pluck(f, step * 3, rng, 0.996f), barAt + long(Len(step * 2 * e)), 0.35f);
      }
    }
  }
  // The last chord rings out.
  Edges(s, 64, Len(0.8f));
  Normalize(s, 0.85f);
  return s;
}

// --- the catalogue ---------------------------------------------------------------

std::vector<ClipSpec> Build() {
  std::vector<ClipSpec> c;
  // Stores the generator without running it. The default quality of 0.1 applies to everything
  // except the music, which passes 0.0.
  auto add = [&](std::string path, std::function<std::vector<float>()> f, float q = 0.1f) {
    c.push_back({std::move(path), std::move(f), q});
  };
  // The car simulation's own defaults.
  add("Defaults/EngineIdle", [] { return EngineLoop(kPetrol4, 900, 0.35f, 1.0f, 1); });
  add("Defaults/EngineStart", EngineStart);
  add("Defaults/EngineStop", EngineStop);
  add("Defaults/GearShift", GearShift);
  add("Defaults/TurboWhistle", TurboWhistle);
  add("Defaults/TurboFlutter", TurboFlutter);
  add("Defaults/SuspensionThump", [] { return Thud(90, 45, 0.09f, 0.5f, 23, 0.35f); });
  add("Defaults/Crash", Crash);
  add("Defaults/Horn", Horn);
  add("Defaults/TransmissionWhine", TransmissionWhine);
  add("Defaults/AirBrake", [] { return Hiss(0.9f, 2500, 0.005f, 0.3f, 24); });
  // Plain silence, left without Normalize since it has no peak to scale.
  add("Defaults/None", [] { return std::vector<float>(Len(0.1f), 0.0f); });
  // The player's engine: on and off throttle at three speeds, two engines.
  const struct { const char* name; const EngineVoice* v; float rpm[3]; } sets[] = {
      {"Petrol", &kPetrol4, {1100, 3000, 5500}}, {"Diesel", &kDiesel6, {900, 2200, 3800}}};
  const char* bands[] = {"Low", "Mid", "High"};
  for (auto& set : sets)
    for (int b = 0; b < 3; ++b) {
      const float rpm = set.rpm[b];
      // The lambdas below outlive `sets`, so they copy this pointer and rpm. The voice it points
      // to is a constant at namespace scope and stays valid.
      const auto* v = set.v;
      const uint32_t seed = uint32_t(100 + b);
      // The pair shares rpm and requested length, so both loops come out equally long and differ
      // in load and seed alone.
      add(std::string("EngineSounds/") + set.name + "/On" + bands[b], [=] { return EngineLoop(*v, rpm, 1.0f, 1.0f, seed); });
      add(std::string("EngineSounds/") + set.name + "/Off" + bands[b],
          [=] { return EngineLoop(*v, rpm, 0.1f, 1.0f, seed + 10); });
    }
  // Tyres on each kind of ground.
  add("Surfaces/Tarmac", TarmacRoll);
  add("Surfaces/Gravel", [] { return Grains(2, 900, 2200, 1.2f, 250, 0.5f, 72); });
  add("Surfaces/Grass", [] { return Grains(2, 250, 1500, 0.7f, 400, 0.8f, 73); });
  add("Surfaces/Sand", [] { return Grains(2, 1500, 900, 0.6f, 300, 0.7f, 74); });
  add("Surfaces/Snow", [] { return Grains(2, 350, 3200, 2.0f, 200, 0.4f, 75); });
  add("Surfaces/SkidTarmac", Squeal);
  add("Surfaces/SkidGravel", [] { return Grains(2, 2500, 1200, 0.5f, 700, 1.0f, 76); });
  // Interface and events.
  add("UI/ButtonClick", Click);
  add("UI/PopUp", PopUp);
  add("UI/MissionCompleted", [] { return Notes({{72, 1}, {76, 1}, {79, 1}, {84, 1.2f}}, 0.13f, 1.5f, 0.45f); });
  add("UI/LevelUp", Fanfare);
  add("UI/AcceptTask", [] { return Notes({{76, 1}, {81, 1.1f}}, 0.12f, 0.8f, 0.3f); });
  add("UI/CarPurchase", CarPurchase);
  add("UI/PointsPurchased", [] { return Coins(0.8f, 7, 94); });
  add("UI/LowFuel", [] { return Beeps({880, 880}, 0.12f, 0.08f); });
  add("UI/NoFuel", [] { return Beeps({620, 466, 311}, 0.2f, 0.05f); });
  add("UI/Typing", Typing);
  add("UI/Refuel", Refuel);
  add("UI/GarageDoorOpen", [] { return GarageDoor(true); });
  add("UI/GarageDoorClose", [] { return GarageDoor(false); });
  add("UI/Spray", [] { return Hiss(1.0f, 3000, 0.05f, 0.5f, 96); });
  add("UI/Collision", [] { return Thud(120, 60, 0.08f, 1.0f, 98, 0.4f); });
  // The story.
  add("Story/Ufo1", UfoHum);
  add("Story/Ufo2", UfoWarble);
  add("Story/Explosion", Explosion);
  // `a` is captured by value because the loop variable is gone when the clip is made. The voices
  // get 4 to 7 syllables.
  for (int a = 1; a <= 4; ++a) add("Story/Alien" + std::to_string(a), [a] { return Alien(uint32_t(130 + a), 3 + a); });
  // Ambience.
  add("Ambience/Birds", Birds);
  add("Ambience/Wind", [] {
    auto w = Wind(6, 113, 1);
    Normalize(w, 0.5f);
    return w;
  });
  add("Ambience/Crickets", Crickets);
  add("Ambience/Sea", Sea);
  // Music.
  const Song songs[] = {
      {104, 57, true, {0, 5, 2, 6}, "x.h.s.h.x.hks.ho", {0, -1, 2, 4, -1, 2, 7, 4}, {4, 2, 0, -1, 2, 4, 7, -1}, 141},
      {118, 60, false, {0, 4, 5, 3}, "x.h.s.hkx.h.s.hh", {0, 2, 4, 2, 7, 4, 2, 4}, {7, -1, 4, 2, 0, 2, 4, -1}, 142},
      {96, 62, false, {0, 3, 4, 3}, "x...s..kx.k.s...", {4, -1, 2, -1, 0, 2, 4, 7}, {2, 4, 7, 9, 7, 4, 2, -1}, 143},
      {112, 55, true, {0, 3, 4, 0}, "x.hhs.h.x.hhs.hx", {0, 4, 7, 4, 9, 7, 4, 2}, {0, -1, 0, 2, 4, -1, 4, 7}, 144},
      {148, 52, true, {0, 1, 0, 6}, "xhhhshhkxhkhshho", {0, 0, 4, 0, 7, 0, 6, 4}, {7, 6, 4, 2, 0, 2, 4, 6}, 145},
      {72, 50, true, {0, 5, 0, 1}, "k.......k...s...", {-1, -1, 0, -1, -1, -1, 4, -1}, {0, -1, 2, -1, 4, -1, 7, -1}, 146},
  };
  // Matched to `songs` by position, so the two lists must stay in the same order and of the same
  // length.
  const char* names[] = {"Music/Track1", "Music/Track2", "Music/Track3", "Music/Track4", "Music/Pursuit",
                         "Story/CutScene1"};
  // Copies the Song into the lambda, as `songs` ends with this function. Its drums pointer stays
  // valid because it refers to a string literal.
  for (int i = 0; i < 6; ++i) add(names[i], [song = songs[i]] { return Music(song); }, 0.0f);
  return c;
}

}  // namespace

// Built on the first call and never changed, so the returned reference can be kept.
const std::vector<ClipSpec>& Catalogue() {
  static const std::vector<ClipSpec> c = Build();
  return c;
}

// Feeds one channel through libvorbis block by block and collects the Ogg pages in a string. Empty
// input still gives a stream with headers and an end.
std::string EncodeOgg(const std::vector<float>& samples, int rate, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, 1, rate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x0ff20ad);  // fixed, so the same sound gives the same bytes
  std::string out;
  ogg_page og;
  ogg_packet op;
  // With `all` set, unfinished pages are forced out too; otherwise pages leave once they are full,
  // which keeps the overhead low.
  auto flushPages = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
      out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
    }
  };
  {
    ogg_packet h, hc, hcode;
    // A decoder needs these three headers first and in this order: identification, comment,
    // codebooks.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // The flush ends the page, so audio begins on a new one, as the Ogg Vorbis format requires.
    flushPages(true);
  }
  const size_t chunk = 4096;
  // Runs one round more than there is data: 10000 samples go in as 4096, 4096, 1808 and then 0.
  for (size_t at = 0;; at += chunk) {
    const size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
    if (n == 0) {
      // A count of zero tells the encoder that the input is over, so it releases what it holds
      // back and marks the last packet.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i) buf[0][i] = samples[at + i];
      vorbis_analysis_wrote(&vd, int(n));
    }
    // The encoder buffers and overlaps its blocks, so one chunk may yield none or several; all
    // that are ready are drained before more input goes in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flushPages(false);
      }
    }
    // Checked after the drain, because the final packets appear in the round that signalled the
    // end.
    if (n == 0) break;
  }
  flushPages(true);
  ogg_stream_clear(&os);
  // Torn down in reverse order of set-up: the block and the encoder state refer to the info, so
  // that goes last.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

bool WriteAll(const std::string& resourcesDir, std::string& error) {
  namespace fs = std::filesystem;
  for (const ClipSpec& c : Catalogue()) {
    const fs::path file = fs::path(resourcesDir) / (c.path + ".ogg");
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // the check below reports it.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    // One clip is rendered and encoded at a time, so memory holds a single clip's samples and not
    // the whole catalogue's.
    const std::string bytes = EncodeOgg(c.make(), kRate, c.quality);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      error = "cannot write " + file.string();
      return false;
    }
  }
  return true;
}

}  // namespace soundgen
