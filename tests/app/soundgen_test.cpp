// The committed sound clips are what the generator makes, and each one is
// a real sound of the length and level it should have.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/vorbis_decode.h"
#include "platform/core/resources.h"
#include "soundgen.h"

namespace {

std::vector<int16_t> Decode(const std::string& bytes, int& rate) {
  std::vector<int16_t> pcm;
  int channels = 0;
  if (!eng::DecodeVorbis(bytes, pcm, rate, channels) || channels != 1) pcm.clear();
  return pcm;
}

TEST(SoundGen, ReproducesTheCommittedClips) {
  for (const soundgen::ClipSpec& c : soundgen::Catalogue()) {
    SCOPED_TRACE(c.path);
    std::string committed;
    ASSERT_TRUE(eng::ReadFileBytes(OFFROAD_SOURCE_DIR "/assets/resources/" + c.path + ".ogg", committed))
        << "run build/app/soundgen/soundgen assets/resources";
    const std::vector<float> made = c.make();
    int rateA = 0, rateB = 0;
    const auto a = Decode(committed, rateA);
    const auto b = Decode(soundgen::EncodeOgg(made, soundgen::kRate, c.quality), rateB);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(rateA, soundgen::kRate);
    // A clip's length is read from its pages at load; it must be the decoded one.
    int probedRate = 0, probedChannels = 0;
    size_t frames = 0;
    ASSERT_TRUE(eng::ProbeVorbis(committed, probedRate, probedChannels, frames));
    EXPECT_EQ(frames, a.size());
    EXPECT_EQ(probedRate, rateA);
    EXPECT_EQ(probedChannels, 1);
    // Encoders may round differently from build to build; the sound must not.
    double diff = 0, level = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      diff += std::pow(double(a[i]) - b[i], 2);
      level += double(a[i]) * a[i];
    }
    EXPECT_LT(std::sqrt(diff / double(a.size())), 0.01 * 32768);
    // Every clip but the silent stand-in is audible and never clips.
    float peak = 0;
    for (float v : made) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    if (c.path != "Defaults/None") EXPECT_GT(std::sqrt(level / double(a.size())), 0.02 * 32768);
  }
}

}  // namespace
