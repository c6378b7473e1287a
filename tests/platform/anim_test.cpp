// Animator model: parameters, transitions, state query, events calling
// methods, update modes and the IK pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// Shared by the probes below and emptied in SetUp, so a test sees its own calls in the order they
// were made.
std::vector<std::string> g_calls;

// Receives animation events. An event holds its function's name as text, so Visit has to list a
// method under that same name before an event can reach it. ActivateCollider also records the
// frame, which lets a test pin down when it fired.
class DoorProbe : public Behaviour {
 public:
  void ActivateCollider() { g_calls.push_back("ActivateCollider@" + std::to_string(Time::frameCount)); }
  void AnimationEnded(int code) { g_calls.push_back("AnimationEnded(" + std::to_string(code) + ")"); }
  void Step() { g_calls.push_back("Step"); }
  int ikCalls = 0;
  void OnAnimatorIK(int layer) override {
    if (layer == 0) ++ikCalls;
  }
  template <class V>
  void Visit(V& v) {
    v.method("ActivateCollider", &DoorProbe::ActivateCollider);
    v.method("AnimationEnded", &DoorProbe::AnimationEnded);
    v.method("Step", &DoorProbe::Step);
  }
};
ENG_REGISTER_COMPONENT(DoorProbe);

// A trigger and an exit time lead through the door's states, with two AnyState transitions beside
// them. Waving loops under a bool: AnyState enters it while the bool is set, and it leaves when
// the bool is clear. Event times are in seconds from the state's start.
constexpr const char* kDoorScene = R"({"objects": [
  {"id": 1, "name": "Door", "components": [
    {"type": "DoorProbe"},
    {"type": "Animator",
     "parameters": [{"name": "OpenDoor", "type": "Trigger"}, {"name": "CloseDoor", "type": "Trigger"},
                    {"name": "isWaving", "type": "Bool"}],
     "states": [
       {"name": "IdleClosedDoor", "length": 1, "loop": true},
       {"name": "Opening", "length": 0.5, "events": [
          {"time": 0.2, "function": "ActivateCollider"},
          {"time": 0.5, "function": "AnimationEnded", "arg": 7}]},
       {"name": "IdleOpenedDoor", "length": 2, "loop": true},
       {"name": "Waving", "length": 0.4, "loop": true, "events": [{"time": 0.1, "function": "Step"}]}],
     "transitions": [
       {"from": "IdleClosedDoor", "to": "Opening", "conditions": [{"parameter": "OpenDoor", "mode": "If"}]},
       {"from": "Opening", "to": "IdleOpenedDoor", "hasExitTime": true, "exitTime": 1},
       {"from": "AnyState", "to": "IdleClosedDoor", "conditions": [{"parameter": "CloseDoor", "mode": "If"}]},
       {"from": "AnyState", "to": "Waving", "conditions": [{"parameter": "isWaving", "mode": "If"}]},
       {"from": "Waving", "to": "IdleClosedDoor", "conditions": [{"parameter": "isWaving", "mode": "IfNot"}]}]}
  ]}
]})";

class AnimModel : public ::testing::Test {
 protected:
  testing::ScopedWorld sw;  // lockstep: 0.02 s a frame
  std::filesystem::path root_;
  void SetUp() override {
    g_calls.clear();
    // The process id and test name go into the directory name, so tests run side by side in
    // separate processes do not delete each other's files.
    root_ = std::filesystem::temp_directory_path() /
            ("offroad-anim-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "resources" / "Anim");
    Assets::SetRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  // Goes through the scene loader rather than building the controller in code, so a test that
  // starts here also covers reading parameters, states, events and transitions from JSON.
  Animator* LoadDoor() {
    Write("scenes/Door.json", kDoorScene);
    std::string err;
    EXPECT_TRUE(World::Get().LoadSceneNow("Door", &err)) << err;
    return GameObject::Find("Door")->GetComponent<Animator>();
  }
  static std::string State(Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name; }
};

TEST_F(AnimModel, TriggerOpensTheDoorAndEventsCallMethodsOnTheObject) {
  Animator* a = LoadDoor();
  ASSERT_TRUE(a && a->hasController());
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor"));
  sw.Frames(3);
  EXPECT_TRUE(g_calls.empty());
  a->SetTrigger("OpenDoor");
  sw.Frames(1);
  EXPECT_EQ(State(a), "Opening") << "the transition is taken in the frame the trigger is set";
  EXPECT_FALSE(a->GetBool("OpenDoor")) << "the trigger was used up";
  uint64_t opened = Time::frameCount;
  // The frame that took the transition already moved the state on by 0.02 s, so nine more frames
  // make 0.2 s, or 0.4 of the 0.5 s length.
  sw.Frames(9);
  // 0.02 s per frame: 0.2 s into the state is the frame's tenth update.
  EXPECT_EQ(g_calls, std::vector<std::string>{"ActivateCollider@" + std::to_string(opened + 9)});
  auto info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 0.4f, 1e-4);
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  // Another 0.3 s brings the state to 0.5 s, where its last event is due. The exit is taken in the
  // following frame, so the event is not lost to the transition.
  sw.Frames(15);
  EXPECT_EQ(g_calls.back(), "AnimationEnded(7)") << "the event's argument reaches the method";
  sw.Frames(1);
  EXPECT_EQ(State(a), "IdleOpenedDoor") << "left at its exit time";
  EXPECT_EQ(g_calls.size(), 2u) << "each event once";

  a->SetTrigger("CloseDoor");
  sw.Frames(1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor")) << "an any-state transition";
}

TEST_F(AnimModel, BoolsHoldStatesAndLoopingEventsRepeat) {
  Animator* a = LoadDoor();
  a->SetBool("isWaving", true);
  sw.Frames(1);
  EXPECT_EQ(State(a), "Waving");
  sw.Frames(40);  // 0.8 s more: two loops
  EXPECT_EQ(State(a), "Waving") << "no re-entry from any state while the bool stays set";
  // 41 frames give 0.82 s. Step is due at 0.1 s and 0.5 s; the next would come at 0.9 s.
  // Normalized time keeps counting loops instead of wrapping, so it reads 2.05.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Step"), 2);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.82f / 0.4f, 1e-3);
  a->SetBool("isWaving", false);
  sw.Frames(1);
  EXPECT_EQ(State(a), "IdleClosedDoor");

  Log::Capture cap;
  a->SetTrigger("Blink");
  a->SetTrigger("Blink");
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << "an unknown parameter is reported once";
  EXPECT_FALSE(a->HasParameter("Blink"));
}

TEST_F(AnimModel, TimeScaleSpeedAndUpdateMode) {
  Animator* a = LoadDoor();
  a->Play("IdleOpenedDoor");
  // Zero scale leaves the state at its start. Unscaled, ten frames are 0.2 s of a 2 s state, or
  // 0.1; at speed 2 the next ten add twice that and give 0.3.
  Time::timeScale = 0;
  sw.Frames(10);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0) << "scaled time stands still";
  a->updateMode = AnimatorUpdateMode::UnscaledTime;
  sw.Frames(10);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4);
  a->speed = 2;
  sw.Frames(10);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4);
  a->SetEnabled(false);
  sw.Frames(10);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4) << "a disabled animator holds";
  a->SetEnabled(true);
  EXPECT_EQ(State(a), "IdleClosedDoor") << "re-enabled, it starts over";
  // With this flag the state chosen by Play survives being disabled and enabled, where the
  // animator above fell back to its first state.
  a->keepAnimatorStateOnDisable = true;
  a->Play("Waving");
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(State(a), "Waving");
  EXPECT_FALSE(a->Play("Flying"));
}

TEST_F(AnimModel, ControllerFilesAreCheckedWhenLoaded) {
  Write("resources/Anim/Hood.controller.json", R"({
    "parameters": [{"name": "OpenHood", "type": "Trigger"}, {"name": "gear", "type": "Int"}],
    "states": [{"name": "Shut"}, {"name": "Up", "length": 0.3}],
    "transitions": [{"from": "Shut", "to": "Up", "conditions": [{"parameter": "OpenHood", "mode": "If"},
                                                               {"parameter": "gear", "mode": "Equals", "threshold": 0}]}]})");
  // This transition names a state that does not exist, and the one in the next file has neither a
  // condition nor an exit time. Either makes the load return null, and the log carries the reason.
  Write("resources/Anim/Bad.controller.json", R"({"states": [{"name": "A"}],
    "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})");
  Write("resources/Anim/NoCond.controller.json", R"({"states": [{"name": "A"}, {"name": "B"}],
    "transitions": [{"from": "A", "to": "B"}]})");
  auto hood = Resources::Load<AnimatorController>("Anim/Hood");
  ASSERT_TRUE(hood);
  GameObject* car = GameObject::Create("Car");
  auto* a = car->AddComponent<Animator>();
  EXPECT_FALSE(a->hasController());
  a->SetController(hood);
  // With gear at 2 the Equals 0 condition fails, so OpenHood is not consumed. Changing gear alone
  // is then enough to open the hood, with no second SetTrigger.
  a->SetInteger("gear", 2);
  a->SetTrigger("OpenHood");
  sw.Frames(3);
  EXPECT_EQ(State(a), "Shut") << "every condition must hold";
  EXPECT_TRUE(a->GetBool("OpenHood")) << "an unused trigger stays set";
  a->SetInteger("gear", 0);
  sw.Frames(1);
  EXPECT_EQ(State(a), "Up");

  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<AnimatorController>("Anim/Bad"));
  EXPECT_TRUE(cap.Contains("Bad.controller.json", LogLevel::Error));
  EXPECT_TRUE(cap.Contains("no state 'B'", LogLevel::Error));
  EXPECT_FALSE(Resources::Load<AnimatorController>("Anim/NoCond"));
  EXPECT_TRUE(cap.Contains("needs a condition or an exit time", LogLevel::Error));
}

TEST_F(AnimModel, IKPassReachesTheObjectsComponentsAndKeepsTargets) {
  GameObject* driver = GameObject::Create("Driver");
  auto* probe = driver->AddComponent<DoorProbe>();
  auto* a = driver->AddComponent<Animator>();
  // The state goes straight into the inline controller, with no file to load. The probe counts
  // layer 0 once a frame while ikPass is on: none in the first two frames, then three in three.
  a->inlineController.states.push_back({"Drive", "", 1, true, 1, {}});
  sw.Frames(2);
  EXPECT_EQ(probe->ikCalls, 0);
  a->ikPass = true;
  sw.Frames(3);
  EXPECT_EQ(probe->ikCalls, 3);
  probe->SetEnabled(false);
  sw.Frames(1);
  EXPECT_EQ(probe->ikCalls, 3) << "disabled behaviours are skipped";
  a->SetIKPosition(AvatarIKGoal::LeftHand, {1, 2, 3});
  a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 4);
  a->SetIKHintPosition(AvatarIKHint::RightElbow, {0, 1, 0});
  EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::LeftHand), Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1) << "weights are 0..1";
  EXPECT_EQ(a->GetIKHintPosition(AvatarIKHint::RightElbow), Vector3(0, 1, 0));
}

TEST_F(AnimModel, AnEventWithoutAReceiverIsReported) {
  GameObject* go = GameObject::Create("Fade");
  auto* a = go->AddComponent<Animator>();
  AnimatorState s{"FadeIn", "", 0.1f, false, 1, {}};
  // Due at 0.05 s, so it fires in the third of the five frames, when the state reaches 0.06 s. No
  // component here offers a FadedIn method, and the error names both the function and the object.
  s.events.push_back({0.05f, "FadedIn", {}});
  a->inlineController.states.push_back(s);
  Log::Capture cap;
  sw.Frames(5);
  EXPECT_TRUE(cap.Contains("'FadedIn' on 'Fade' has no receiver", LogLevel::Error));
}

TEST_F(AnimModel, AnEventAtTheStartFiresOnEntryAndOncePerLoop) {
  GameObject* go = GameObject::Create("Blinker");
  // By name: an event finds its receiver through the registered type.
  go->AddComponent("DoorProbe");
  auto* a = go->AddComponent<Animator>();
  AnimatorState s{"Blink", "", 0.1f, true, 1, {}};
  s.events.push_back({0, "Step", {}});
  a->inlineController.states.push_back(s);
  // The first frame enters the state and covers 0 to 0.02 s, so an event at 0 fires then. New
  // loops start at 0.1, 0.2 and 0.3 s, which makes two calls after five frames and four after
  // fifteen.
  sw.Frames(1);
  EXPECT_EQ(g_calls.size(), 1u);
  sw.Frames(3);
  EXPECT_EQ(g_calls.size(), 1u);
  sw.Frames(1);  // 0.1 s: the second loop begins
  EXPECT_EQ(g_calls.size(), 2u);
  sw.Frames(10);  // 0.3 s
  EXPECT_EQ(g_calls.size(), 4u);
}


// Destroys its object's animator from an animation event.
class AnimatorStopper : public Behaviour {
 public:
  void StopAnimator() {
    g_calls.push_back("StopAnimator");
    // Runs while the animator is still handing out this state's events, so the animator is marked
    // for destruction in the middle of its own dispatch.
    World::Get().Destroy(GetComponent<Animator>());
  }
  template <class V>
  void Visit(V& v) {
    v.method("StopAnimator", &AnimatorStopper::StopAnimator);
  }
};
ENG_REGISTER_COMPONENT(AnimatorStopper);

TEST_F(AnimModel, AnAnimatorDestroyedByItsEventFiresNoMoreEvents) {
  GameObject* go = GameObject::Create("Crusher");
  // DoorProbe gives Step a receiver, so the missing call shows that the events ended with the
  // animator, not that nobody could answer. Both events are due at 0, with StopAnimator first in
  // the list.
  go->AddComponent("DoorProbe");
  go->AddComponent("AnimatorStopper");
  auto* a = go->AddComponent<Animator>();
  AnimatorState s{"Crush", "", 0.1f, false, 1, {}};
  s.events.push_back({0, "StopAnimator", {}});
  s.events.push_back({0, "Step", {}});
  a->inlineController.states.push_back(s);
  sw.Frames(3);
  EXPECT_EQ(g_calls, std::vector<std::string>{"StopAnimator"});
}

TEST_F(AnimModel, TracksMoveTheirTransformWhileTheStatePlaysAndHoldTheirEnds) {
  GameObject* door = GameObject::Create("Door");
  GameObject* panel = GameObject::Create("Panel");
  panel->transform()->SetParent(door->transform(), false);
  auto* a = door->AddComponent<Animator>();
  AnimatorController& c = a->inlineController;
  c.parameters.push_back({"OpenDoor", AnimatorParameterType::Trigger});
  AnimatorState closed{"Closed"};
  closed.tracks.push_back({"Panel", AnimatedProperty::LocalPosition, {{0, {0, 0, 0}}}});
  AnimatorState opening{"Opening"};
  opening.length = 1;
  opening.tracks.push_back({"Panel", AnimatedProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {0, 4, 0}}}});
  opening.tracks.push_back({"", AnimatedProperty::LocalEulerAngles, {{0.5f, {0, 0, 0}}, {1, {-40, 0, 0}}}});
  c.states = {closed, opening};
  c.transitions.push_back({"Closed", "Opening", {{"OpenDoor", ConditionMode::If}}});
  a->Rebind();
  sw.Frames(3);
  EXPECT_NEAR(panel->transform()->localPosition().y, 0, 1e-5);
  a->SetTrigger("OpenDoor");
  // The frame that takes the trigger counts too. Keys are blended in a straight line, so y is 4 *
  // 0.26 = 1.04. The rotation's first key lies at 0.5 s, and until then its value is used as it
  // is.
  sw.Frames(13);  // 0.26 s into the opening
  EXPECT_NEAR(panel->transform()->localPosition().y, 1.04f, 1e-3);
  EXPECT_NEAR(door->transform()->localEulerAngles().x, 0, 1e-3) << "held at its first key";
  // By 1.26 s the state is past its 1 s length, and both tracks keep their last key. The -40
  // degree angle reads back as 320.
  sw.Frames(50);
  EXPECT_NEAR(panel->transform()->localPosition().y, 4, 1e-4) << "held at its last key";
  EXPECT_NEAR(door->transform()->localEulerAngles().x, 320, 1e-2);
  // A track without keys, or keys out of order, is refused when the controller is built.
  AnimatorController bad;
  // Validate returns its complaint as text. The keys here run 1 then 0.5; the same track, once
  // emptied, gives the other complaint.
  bad.states.push_back({"A"});
  bad.states[0].tracks.push_back({"X", AnimatedProperty::LocalPosition, {{1, {}}, {0.5f, {}}}});
  EXPECT_NE(bad.Validate().find("not in time order"), std::string::npos);
  bad.states[0].tracks[0].keys.clear();
  EXPECT_NE(bad.Validate().find("without keys"), std::string::npos);
}

}  // namespace
}  // namespace eng
