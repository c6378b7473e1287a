// Audio model: clip lengths from files, play-heads in real time, mixers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio.h"
#include "platform/audio/audio_out.h"
#include "platform/audio/vorbis_decode.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/log/log.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// Gives a test its own asset root under the temp directory, named by process and test so runs do
// not collide. Play-head times follow from the frame count: 0.02 s a frame, multiplied by the
// pitch.
class AudioModel : public ::testing::Test {
 protected:
  testing::ScopedWorld sw;  // lockstep: a frame is 0.02 s
  std::filesystem::path root_;
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("offroad-audio-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "resources" / "Sfx");
    std::filesystem::create_directories(root_ / "scenes");
    Assets::SetRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  // Builds a silent 16-bit PCM wave. Block size and byte rate follow from the channels: 22050 Hz
  // stereo is 4 bytes a frame and 88200 bytes a second. The size after RIFF leaves out the first 8
  // bytes.
  static std::string Wav(uint32_t rate, uint16_t channels, uint32_t frames) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint16_t align = uint16_t(channels * 2);
    std::string data(size_t(frames) * align, '\0');
    std::string fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(16);
    // The LIST chunk states 3 bytes but takes 4 with its pad, so a reader that skips just the
    // stated size lands one byte short of the next chunk.
    std::string body = "WAVE" + std::string("LIST") + le32(3) + "abc" + '\0' +  // an odd chunk, padded
                       "fmt " + le32(16) + fmt + "data" + le32(uint32_t(data.size())) + data;
    return "RIFF" + le32(uint32_t(body.size())) + body;
  }
  // The clip is set after AddComponent has activated the source, so playOnAwake finds nothing to
  // play and the source stays silent until Play.
  AudioSource* MakeSource(float length, bool loop = false) {
    GameObject* go = GameObject::Create("Speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->clip = std::make_shared<AudioClip>("Engine", length);
    s->loop = loop;
    return s;
  }
};

TEST_F(AudioModel, ClipLengthsComeFromJsonOrTheWaveHeader) {
  Write("resources/Sfx/Click.clip.json", R"({"length": 0.25})");
  // 11025 frames at 22050 Hz make the 0.5 s expected below.
  Write("resources/Sfx/Horn.wav", Wav(22050, 2, 11025));
  Write("resources/Sfx/Broken.wav", "RIFF\x04\0\0\0WAVEjunk");
  Write("resources/Sfx/Neg.clip.json", R"({"length": -1})");
  auto click = Resources::Load<AudioClip>("Sfx/Click");
  ASSERT_TRUE(click);
  EXPECT_FLOAT_EQ(click->length, 0.25f);
  EXPECT_EQ(click->name, "Click");
  auto horn = Resources::Load<AudioClip>("Sfx/Horn");
  ASSERT_TRUE(horn);
  EXPECT_FLOAT_EQ(horn->length, 0.5f);
  EXPECT_EQ(horn->channels, 2);
  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<AudioClip>("Sfx/Broken"));
  EXPECT_TRUE(cap.Contains("Broken.wav", LogLevel::Error));
  EXPECT_FALSE(Resources::Load<AudioClip>("Sfx/Neg"));
  EXPECT_TRUE(cap.Contains("length", LogLevel::Error));
  EXPECT_FALSE(Resources::Load<AudioClip>("Sfx/Missing"));
}

// A compressed clip knows its length at once and holds only its file until
// something plays it; the samples it then decodes are the file's.
TEST_F(AudioModel, AnOggClipDecodesWhenFirstPlayed) {
  std::string ogg;
  ASSERT_TRUE(ReadFileBytes(OFFROAD_SOURCE_DIR "/assets/resources/Story/Ufo1.ogg", ogg));
  Write("resources/Sfx/Ufo.ogg", ogg);
  // Starts with an Ogg page's magic, so the loader has to look past the first four bytes to refuse
  // it.
  Write("resources/Sfx/Junk.ogg", "OggS and nothing a decoder can read");
  std::vector<int16_t> pcm;
  int rate = 0, channels = 0;
  // Decoded here apart from the clip to give the expected rate, channels and samples. The vector
  // counts the samples of all channels, so the length divides by the channel count before the
  // rate.
  ASSERT_TRUE(DecodeVorbis(ogg, pcm, rate, channels));
  auto clip = Resources::Load<AudioClip>("Sfx/Ufo");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency, rate);
  EXPECT_EQ(clip->channels, channels);
  EXPECT_FLOAT_EQ(clip->length, float(double(pcm.size() / size_t(channels)) / double(rate)));
  EXPECT_TRUE(clip->samples.empty()) << "nothing played it yet";
  // HasSamples is what triggers the decode: samples is empty before the call and full after it.
  ASSERT_TRUE(clip->HasSamples());
  EXPECT_EQ(clip->samples, pcm);
  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<AudioClip>("Sfx/Junk"));
  EXPECT_TRUE(cap.Contains("Junk.ogg: not an Ogg Vorbis file", LogLevel::Error));
}

TEST_F(AudioModel, PlayHeadAdvancesInRealTimeAndEnds) {
  AudioSource* s = MakeSource(0.5f);
  EXPECT_FALSE(s->isPlaying()) << "playOnAwake needs the clip at activation";
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  Time::timeScale = 0;  // a paused game still plays its sounds
  sw.Frames(15);
  EXPECT_NEAR(s->time(), 0.3f, 1e-4);
  Time::timeScale = 1;
  // The second 0.3 s carries the play-head past the 0.5 s end of a clip that does not loop, so the
  // source stops by itself.
  sw.Frames(15);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->playCount(), 1);

  AudioSource* l = MakeSource(0.5f, true);
  // The play-head counts clip seconds: 15 frames are 0.3 s, which pitch 2 turns into 0.6 s.
  // Likewise the five frames after the listener's pause add 0.2 s to the held 0.1 s.
  l->pitch = 2;
  l->Play();
  sw.Frames(15);
  EXPECT_TRUE(l->isPlaying());
  EXPECT_NEAR(l->time(), 0.1f, 1e-3) << "0.6 s of clip wrapped at 0.5";
  l->Pause();
  EXPECT_FALSE(l->isPlaying());
  sw.Frames(10);
  EXPECT_NEAR(l->time(), 0.1f, 1e-3);
  l->UnPause();
  AudioListener::pause = true;
  sw.Frames(10);
  EXPECT_NEAR(l->time(), 0.1f, 1e-3) << "the listener's pause holds it";
  l->ignoreListenerPause = true;
  sw.Frames(5);
  EXPECT_NEAR(l->time(), 0.3f, 1e-3);
  l->SetTime(0.45f);
  EXPECT_FLOAT_EQ(l->time(), 0.45f);
  l->SetTime(9);
  EXPECT_FLOAT_EQ(l->time(), 0.5f);
}

TEST_F(AudioModel, DisabledSourcesRefuseAndStop) {
  AudioSource* s = MakeSource(2, true);
  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying()) << "disabling stops";
  Log::Capture cap;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(cap.Contains("disabled", LogLevel::Warning));
  // The refused Play was not queued. What starts the sound here is playOnAwake, now that the clip
  // is in place when the source is enabled.
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying()) << "playOnAwake plays again on enable";
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->clip.reset();
  s->gameObject()->SetActive(true);
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "nothing to play";
}

TEST_F(AudioModel, OneShotsSoundForTheirLengthAndAreRecorded) {
  AudioSource* s = MakeSource(5);
  auto pop = std::make_shared<AudioClip>("Pop", 0.1f);
  s->PlayOneShot(pop);
  s->PlayOneShot(pop, 0.5f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->oneShots(), (std::vector<std::string>{"Pop", "Pop"}));
  // Six frames are 0.12 s, past the 0.1 s of both pops. The 5 s clip does not keep the source
  // playing, since it was never started.
  sw.Frames(6);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->playCount(), 0) << "one-shots leave the clip alone";
  s->mute = true;
  EXPECT_EQ(s->effectiveVolume(), 0);
  s->mute = false;
  AudioListener::volume = 0.5f;
  s->volume = 0.8f;
  // The source's 0.8 times the listener's 0.5; mute gave 0 above. The listener's volume is static
  // and not tied to a source, so ResetAllStatics is what puts it back to 1.
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.4f);
  ResetAllStatics();
  EXPECT_FLOAT_EQ(AudioListener::volume, 1);
}

TEST_F(AudioModel, MixersExposeOnlyTheirParameters) {
  Write("resources/Sfx/Vehicle.mixer.json",
        R"({"parameters": {"attenuation": -10, "lowPassFrequency": 22000}, "groups": ["Master/Engine", "Master/Tyres"]})");
  Write("resources/Sfx/Bad.mixer.json", R"({"parameters": {"attenuation": "loud"}})");
  auto m = Resources::Load<AudioMixer>("Sfx/Vehicle");
  ASSERT_TRUE(m);
  float v = 1;
  EXPECT_TRUE(m->GetFloat("attenuation", v));
  EXPECT_FLOAT_EQ(v, -10);
  EXPECT_TRUE(m->SetFloat("attenuation", -80));
  EXPECT_TRUE(m->GetFloat("attenuation", v));
  EXPECT_FLOAT_EQ(v, -80);
  EXPECT_FALSE(m->SetFloat("attenuation", std::nanf("")));
  EXPECT_FALSE(m->SetFloat("Idle2Volume", 0)) << "not exposed";
  EXPECT_FALSE(m->GetFloat("Idle2Volume", v));
  // Drops the value set at run time, so the file's -10 shows again.
  EXPECT_TRUE(m->ClearFloat("attenuation"));
  m->GetFloat("attenuation", v);
  EXPECT_FLOAT_EQ(v, -10);

  // Three for two listed groups: Master, the parent their paths imply, counts as a group too.
  EXPECT_EQ(m->FindMatchingGroups("Master").size(), 3u);
  ASSERT_EQ(m->FindMatchingGroups("Engine").size(), 1u);
  // A group is addressed by its mixer's path followed by its own. Its audioMixer equals m.get(),
  // so both loads reach the same mixer object.
  auto engine = Resources::Load<AudioMixerGroup>("Sfx/Vehicle/Master/Engine");
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->name, "Engine");
  EXPECT_EQ(engine->audioMixer, m.get());
  EXPECT_FALSE(Resources::Load<AudioMixerGroup>("Sfx/Vehicle/Master/Horn"));

  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<AudioMixer>("Sfx/Bad"));
  EXPECT_TRUE(cap.Contains("attenuation", LogLevel::Error));
}

TEST_F(AudioModel, SceneSourcesPlayOnAwakeWithTheirClip) {
  Write("resources/Sfx/Music.clip.json", R"({"length": 30})");
  Write("resources/Sfx/Mix.mixer.json", R"({"parameters": {"MasterVolume": 0}, "groups": ["Master/Music"]})");
  // The clip is filled in from JSON before the source is activated, so playOnAwake finds it and no
  // Play call is needed, unlike with MakeSource.
  Write("scenes/Menu.json", R"({"objects": [{"id": 1, "name": "Music", "components": [
    {"type": "AudioSource", "clip": "Sfx/Music", "loop": true, "volume": 0.7,
     "outputAudioMixerGroup": "Sfx/Mix/Master/Music"}]}]})");
  std::string err;
  ASSERT_TRUE(World::Get().LoadSceneNow("Menu", &err)) << err;
  auto* s = GameObject::Find("Music")->GetComponent<AudioSource>();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume, 0.7f);
  ASSERT_TRUE(s->outputAudioMixerGroup);
  EXPECT_EQ(s->outputAudioMixerGroup->groupPath, "Master/Music");
}


// The loopback renders what the model plays on the frame clock: a tone at
// its pitch, scaled by the volume chain of its mixer groups, and nothing once
// a group is pulled down to -80 dB.
TEST_F(AudioModel, LoopbackRendersTheMixThroughTheGroups) {
  Write("resources/Mix.mixer.json", R"({"parameters": {"attenuation": 0, "music": 0},
    "groups": ["Master", "Master/Music"],
    "effects": {"Master": {"volume": "attenuation"}, "Master/Music": {"volume": "music"}}})");
  auto mixer = Resources::Load<AudioMixer>("Mix");
  ASSERT_TRUE(mixer);
  auto clip = std::make_shared<AudioClip>();
  // One second holds exactly 441 cycles, so the loop joins without a step in the wave.
  std::vector<int16_t> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(12000 * std::sin(2 * M_PI * 441 * double(i) / 44100));
  clip->SetSamples(std::move(tone), 44100, 1);
  const std::string wav = (root_ / "mix.wav").string();
  std::string error;
  ASSERT_TRUE(AudioOut::OpenLoopback(wav, 44100, 1, error)) << error;
  GameObject* go = GameObject::Create("Speaker");
  auto* s = go->AddComponent<AudioSource>();
  s->clip = clip;
  s->loop = true;
  s->pitch = 2;  // 882 Hz
  s->outputAudioMixerGroup = mixer->FindGroup("Master/Music");
  s->Play();
  // Three stretches of 25 frames, 22050 samples each at 882 samples a frame: full level, then -6
  // dB, then a further -80 dB on the parent group.
  sw.Frames(25);  // 0.5 s at full level
  mixer->SetFloat("music", -6);
  sw.Frames(25);
  mixer->SetFloat("attenuation", -80);
  sw.Frames(25);
  // Closed before it is read, so the size check sees the finished file: 44 header bytes and 66150
  // two-byte samples.
  AudioOut::Close();
  std::string b;
  ASSERT_TRUE(ReadFileBytes(wav, b));
  ASSERT_EQ(b.size(), 44u + 2 * 75 * 882) << "0.02 s a frame";
  // The casts to uint8_t keep a low byte of 0x80 or more from sign-extending over the high byte;
  // the outer int16_t then restores the sample's sign.
  auto sample = [&](size_t i) { return double(int16_t(uint8_t(b[44 + 2 * i]) | uint8_t(b[45 + 2 * i]) << 8)); };
  auto rms = [&](size_t from, size_t n) {
    double e = 0;
    for (size_t i = from; i < from + n; ++i) e += sample(i) * sample(i);
    return std::sqrt(e / double(n));
  };
  // Each window starts 4410 samples (0.1 s) into its stretch and lasts 0.2 s, so the change of
  // level stays out of it. -6 dB is a factor of about 0.5.
  const double full = rms(4410, 8820), half = rms(22050 + 4410, 8820), off = rms(44100 + 4410, 8820);
  EXPECT_GT(full, 4000);
  EXPECT_NEAR(half / full, 0.5, 0.05);
  EXPECT_LT(off, 5);
  // The pitch: zero crossings over 0.2 s.
  int crossings = 0;
  // A cycle crosses zero twice, so 0.2 s of 882 Hz gives about 352 crossings, 176 cycles and a
  // result of 880, inside the margin of 10.
  for (size_t i = 4411; i < 4410 + 8820; ++i) crossings += (sample(i - 1) < 0) != (sample(i) < 0);
  EXPECT_NEAR(crossings / 2 / 0.2, 882, 10);
}

// An effect naming a parameter the mixer does not expose fails the load.
TEST_F(AudioModel, MixerEffectsNeedExposedParameters) {
  Write("resources/Bad.mixer.json", R"({"parameters": {"a": 0}, "groups": ["Master"],
    "effects": {"Master": {"volume": "b"}}})");
  EXPECT_FALSE(Resources::Load<AudioMixer>("Bad"));
}

}  // namespace
}  // namespace eng
