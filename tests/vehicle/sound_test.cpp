// The car's sound: which sources exist, when they play, and the cabin
// filter on the shared mixer.
#include <gtest/gtest.h>

#include "car_fixture.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace offroad::testing {
namespace {

// Silent clips and the game's own mixer, in the test's asset folder.
CarSpec SoundSpec(bool trailer = false) {
  CarSpec s;
  const std::string clip = R"({"length": 0.5})";
  for (const char* c : {"A", "B", "Long"}) s.files.push_back({std::string("resources/Clips/") + c + ".clip.json", clip});
  s.files.back().second = R"({"length": 30})";
  std::string mixer;
  eng::ReadFileBytes(OFFROAD_SOURCE_DIR "/assets/resources/VehicleAudioMixer.mixer.json", mixer);
  s.files.push_back({"resources/VehicleAudioMixer.mixer.json", mixer});
  json one = {{"clips", {"Clips/A"}}};
  s.controllerFields["sound"] = {{"engineIdleComponent", one},
                                 {"engineStartStopComponent", {{"clips", {"Clips/Long", "Clips/Long"}}}},
                                 {"gearChangeComponent", one},
                                 {"hornComponent", one},
                                 {"turboWhistleComponent", one},
                                 {"suspensionComponent", one},
                                 {"crashComponent", one}};
  if (trailer) s.controllerFields["trailer"] = {{"isTrailer", true}};
  return s;
}

float Param(VehicleController& vc, const char* name) {
  float v = -1;
  vc.sound.audioMixer->GetFloat(name, v);
  return v;
}

TEST(VehicleSound, CabinFilterFollowsTheViewEdgeByEdge) {
  CarWorld w(SoundSpec());
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  VehicleController& vc = *w.vc;
  ASSERT_TRUE(vc.sound.audioMixer);
  vc.sound.audioMixer->SetFloat("attenuation", -2);
  vc.sound.originalAttenuation = -2;
  vc.sound.insideVehicle = true;
  w.Frames(1);
  EXPECT_FLOAT_EQ(Param(vc, "attenuation"), -7);
  EXPECT_FLOAT_EQ(Param(vc, "lowPassFrequency"), 6000);
  // No writes while the view stays where it is.
  vc.sound.audioMixer->SetFloat("lowPassFrequency", 9000);
  w.Frames(2);
  EXPECT_FLOAT_EQ(Param(vc, "lowPassFrequency"), 9000);
  vc.sound.insideVehicle = false;
  w.Frames(1);
  EXPECT_FLOAT_EQ(Param(vc, "attenuation"), -2);
  EXPECT_FLOAT_EQ(Param(vc, "lowPassFrequency"), 22000);
  EXPECT_FLOAT_EQ(Param(vc, "lowPassQ"), 1);
  // What the mixer does to a source routed below its master.
  eng::GroupMix m = vc.sound.audioMixer->MixOf(*vc.sound.engineMixerGroup);
  EXPECT_NEAR(m.gain, std::pow(10.0f, -2.0f / 20), 1e-5);
  EXPECT_FLOAT_EQ(m.lowPassHz, 22000);
}

// A trailer rolls, skids, thumps and crashes, but has no engine, gearbox or
// horn; every source goes to its group.
TEST(VehicleSound, TrailerHasOnlyTheRollingSounds) {
  for (bool trailer : {false, true}) {
    CarWorld w(SoundSpec(trailer));
    ASSERT_TRUE(w.loaded);
    w.Frames(1);
    Sound& s = w.vc->sound;
    EXPECT_EQ(s.engineIdleComponent.Source() != nullptr, !trailer);
    EXPECT_EQ(s.hornComponent.Source() != nullptr, !trailer);
    EXPECT_EQ(s.gearChangeComponent.Source() != nullptr, !trailer);
    EXPECT_EQ(s.surfaceComponent.sources.size(), 4u);
    EXPECT_EQ(s.skidComponent.sources.size(), 4u);
    EXPECT_EQ(s.suspensionComponent.sources.size(), 4u);
    ASSERT_NE(s.crashComponent.Source(), nullptr);
    EXPECT_EQ(s.crashComponent.Source()->outputAudioMixerGroup->name, "Crash");
    EXPECT_EQ(s.surfaceComponent.sources[0]->outputAudioMixerGroup->name, "SurfaceNoise");
  }
}

TEST(VehicleSound, GearClunkHornAndSuspension) {
  CarWorld w(SoundSpec());
  ASSERT_TRUE(w.loaded);
  w.Seconds(0.5f);
  VehicleController& vc = *w.vc;
  eng::AudioSource* clunk = vc.sound.gearChangeComponent.Source();
  ASSERT_NE(clunk, nullptr);
  const int before = clunk->playCount();
  vc.transmission.gear = 1;
  w.Frames(1);
  EXPECT_EQ(clunk->playCount(), before + 1);
  vc.transmission.gear = 2;  // while the first still sounds
  w.Frames(1);
  EXPECT_EQ(clunk->playCount(), before + 1) << "no second clunk over the first";

  eng::AudioSource* horn = vc.sound.hornComponent.Source();
  vc.input.horn = true;
  w.Frames(1);
  EXPECT_TRUE(horn->isPlaying());
  vc.input.horn = false;
  w.Frames(1);
  EXPECT_FALSE(horn->isPlaying());

  // Suspended: the listed sounds go quiet, the running stop sound, the
  // thumps and the crash stay.
  vc.SetActive(false);
  w.Frames(1);
  EXPECT_FALSE(horn->enabled());
  EXPECT_FALSE(vc.sound.engineIdleComponent.Source()->enabled());
  EXPECT_TRUE(vc.sound.engineStartStopComponent.Source()->isPlaying()) << "the stop sound plays out";
  EXPECT_TRUE(vc.sound.suspensionComponent.sources[0]->enabled());
  EXPECT_TRUE(vc.sound.crashComponent.Source()->enabled());
}

// Only a contact of the body sounds the crash; one of a rim alone is silent.
TEST(VehicleSound, RimContactsNeverSound) {
  CarWorld w(SoundSpec());
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  VehicleController& vc = *w.vc;
  eng::Collider* body = vc.gameObject()->GetComponentInChildren<eng::Collider>();
  ASSERT_NE(body, nullptr);
  auto* rimCol = eng::GameObject::Create("RimCollider")->AddComponent<eng::BoxCollider>();
  eng::Collision c;
  c.gameObject = eng::GameObject::Find("Ground");
  eng::ContactPoint p;
  p.thisCollider = rimCol;
  c.contacts = {p};
  eng::AudioSource* crash = vc.sound.crashComponent.Source();
  for (bool rimOnly : {true, false}) {
    if (!rimOnly) c.contacts.push_back(eng::ContactPoint{body->transform()->position(), {0, 1, 0}, body, nullptr});
    c.id = rimOnly ? 100 : 101;
    vc.acceleration = eng::Vector3(0, 0, 3000);
    const int before = crash->playCount();
    vc.OnCollisionStay(c);
    EXPECT_EQ(crash->playCount(), before + (rimOnly ? 0 : 1)) << rimOnly;
  }
  EXPECT_FLOAT_EQ(crash->volume, vc.sound.crashComponent.volume) << "full volume from 2000 m/s2";
}

}  // namespace
}  // namespace offroad::testing
