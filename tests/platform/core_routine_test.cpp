// Routines, invokes, the frame's clocks and signals.
#include <gtest/gtest.h>

#include "platform/core/main_thread.h"
#include "platform/core/routine.h"
#include "platform/core/signal.h"
#include "platform/core/world.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// Drives a world frame by frame and checks when suspended routines, repeating invokes, frame
// stages, fixed steps and posted calls get their turn. The behaviours append a name to a log as
// they pass each point, so a test reads the log for both what ran and in which order. Starting a
// routine runs it up to its first wait; from there it moves on when a test steps frames. Clocks
// and the current world are shared static state, so each test that runs frames builds its own
// ScopedWorld first and changes Time::timeScale after that.
struct Runner : Behaviour {
  std::vector<std::string> log;
  Routine WaitGame(double s) {
    co_await Seconds(s);
    log.push_back("game");
  }
  Routine WaitReal(double s) {
    co_await RealSeconds(s);
    log.push_back("real");
  }
  Routine Child() {
    log.push_back("child-start");
    co_await NextFrame();
    log.push_back("child-end");
  }
  Routine Parent() {
    co_await Child();
    log.push_back("parent-after-child");
  }
  // Has no wait, so it finishes inside StartRoutine. The co_return is what makes the body a
  // coroutine that yields a Routine.
  Routine Instant() {
    log.push_back("instant");
    co_return;
  }
  // The predicate copies the pointer, not the flag, so it sees later writes by the test. The flag
  // must outlive the wait.
  Routine UntilFlag(bool* flag) {
    co_await Until([flag] { return *flag; });
    log.push_back("until");
  }
  Routine EndFrame() {
    co_await EndOfFrame();
    log.push_back("eof");
  }
};

class Routines : public ::testing::Test {
 protected:
  testing::ScopedWorld sw;
  // Members initialise in declaration order, so the world in sw exists before this object is
  // created in it.
  Runner* r = GameObject::Create("r")->AddComponent<Runner>();
};

TEST_F(Routines, GameTimeWaitsStandStillWhilePausedRealTimeWaitsDoNot) {
  r->StartRoutine(r->WaitGame(0.5));
  r->StartRoutine(r->WaitReal(0.5));
  Time::timeScale = 0;
  sw.Frames(30);  // 0.6 s of real time
  EXPECT_EQ(r->log, (std::vector<std::string>{"real"}));
  Time::timeScale = 1;
  // 24 frames of 0.02 s give 0.48 s of game time, just short of the 0.5 s wait. The two frames
  // that follow reach 0.52 s. The paused frames count for nothing here.
  sw.Frames(24);
  EXPECT_EQ(r->log.size(), 1u);
  sw.Frames(2);
  EXPECT_EQ(r->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Routines, ChildRoutinesRunAtOnceAndParentWaits) {
  r->StartRoutine(r->Parent());
  EXPECT_EQ(r->log, (std::vector<std::string>{"child-start"}));
  sw.Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"child-start", "child-end"}));
  // The child's end does not resume the parent in the same frame: frame 1 logs "child-end", and
  // the parent goes on in frame 2.
  sw.Frames(1);
  EXPECT_EQ(r->log.back(), "parent-after-child");
}

TEST_F(Routines, StopAndHandles) {
  RoutineHandle h = r->StartRoutine(r->WaitGame(0.1));
  EXPECT_TRUE(h.running());
  r->StopRoutine(h);
  EXPECT_FALSE(h.running());
  RoutineHandle done = r->StartRoutine(r->Instant());
  // The routine ran to its end within StartRoutine, so the handle is finished before a frame has
  // passed.
  EXPECT_FALSE(done.running());
  // 20 frames are 0.4 s, well past the 0.1 s wait, so a stopped routine that still resumed would
  // have logged "game".
  sw.Frames(20);
  EXPECT_EQ(r->log, (std::vector<std::string>{"instant"}));
}

TEST_F(Routines, UntilAndEndOfFrame) {
  bool flag = false;
  r->StartRoutine(r->UntilFlag(&flag));
  r->StartRoutine(r->EndFrame());
  sw.Frames(3);
  EXPECT_EQ(r->log, (std::vector<std::string>{"eof"}));
  flag = true;
  sw.Frames(1);
  EXPECT_EQ(r->log.back(), "until");
}

TEST_F(Routines, InvokeRepeatingFirstAfterDelayThenEachPeriod) {
  int n = 0;
  r->InvokeRepeating([&] { ++n; }, 1.0f, 1.0f);
  EXPECT_TRUE(r->IsInvoking());
  // 49 frames reach 0.98 s, before the first due time at 1 s. Two more reach 1.02 s for the first
  // call, and 50 more reach 2.02 s for the second.
  sw.Frames(49);
  EXPECT_EQ(n, 0);
  sw.Frames(2);
  EXPECT_EQ(n, 1);
  sw.Frames(50);
  EXPECT_EQ(n, 2);
  r->CancelInvoke();
  EXPECT_FALSE(r->IsInvoking());
  sw.Frames(100);
  EXPECT_EQ(n, 2);
}

// Each due time is the previous one plus the period: frames of 0.3 s reach
// each due late, and the lateness must not add up.
TEST(Invoke, RepeatingKeepsItsScheduleOverLateFrames) {
  testing::ScopedWorld sw(false);
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  int n = 0;
  r->InvokeRepeating([&] { ++n; }, 0, 1);
  // 333 frames of 0.3 s cover 99.9 s, so the due times 0, 1, ... 99 give 100 calls. Counting each
  // period from the late call instead would space calls four frames, or 1.2 s, apart and give
  // about 84.
  sw.Frames(333, 0.3);
  EXPECT_EQ(n, 100);
}

TEST_F(Routines, StoppingAParentStopsTheChildItAwaitsButNotAHandleItAwaits) {
  struct Nest : Behaviour {
    std::vector<std::string> log;
    // The coroutine keeps the pointer and not the text, so callers pass string literals, which
    // outlive any wait. The loop has no end; stopping is the one way out.
    Routine Child(const char* name) {
      for (int i = 0;; ++i) {
        log.push_back(std::string(name) + std::to_string(i));
        co_await NextFrame();
      }
    }
    Routine Parent() {
      co_await Child("child");
      log.push_back("parent-after-child");
    }
    Routine Waiter(RoutineHandle h) {
      co_await h;
      log.push_back("waiter-after-handle");
    }
  };
  auto* n = GameObject::Create("n")->AddComponent<Nest>();
  RoutineHandle parent = n->StartRoutine(n->Parent());
  sw.Frames(1);
  n->StopRoutine(parent);
  // Drops what the child logged before the stop, so any entry found after the next frames comes
  // from a child that still runs.
  n->log.clear();
  sw.Frames(3);
  EXPECT_TRUE(n->log.empty()) << "the awaited child stopped with its parent: " << n->log.size();

  RoutineHandle other = n->StartRoutine(n->Child("other"));
  RoutineHandle waiter = n->StartRoutine(n->Waiter(other));
  n->StopRoutine(waiter);
  // Starting the routine already logged "other0". With that cleared, two frames must add exactly
  // "other1" and "other2".
  n->log.clear();
  sw.Frames(2);
  EXPECT_EQ(n->log, (std::vector<std::string>{"other1", "other2"})) << "a routine awaited by handle runs on";
  EXPECT_TRUE(other.running());
}

TEST_F(Routines, DestroyedOwnerStopsItsRoutines) {
  RoutineHandle h = r->StartRoutine(r->WaitGame(1));
  Destroy(r->gameObject());
  // One frame is far less than the 1 s wait, so the routine can have ended only through its
  // owner's destruction.
  sw.Frames(1);
  EXPECT_FALSE(h.running());
}

// A child that finishes at once after stopping its parent (or destroying the
// owner) must not let the parent run on past its co_await.
TEST_F(Routines, AChildThatStopsItsParentLeavesItStopped) {
  struct Stopper : Behaviour {
    std::vector<std::string> log;
    bool destroy = false;
    // Does not suspend, so the stop or destroy happens while Parent is still inside its co_await,
    // and control returns there at once.
    Routine Child() {
      log.push_back("child");
      if (destroy)
        Destroy(gameObject());
      else
        StopAllRoutines();
      co_return;
    }
    Routine Parent() {
      co_await Child();
      log.push_back("parent-after-child");
    }
  };
  for (bool destroy : {false, true}) {
    auto* s = GameObject::Create("s")->AddComponent<Stopper>();
    s->destroy = destroy;
    RoutineHandle h = s->StartRoutine(s->Parent());
    EXPECT_EQ(s->log, (std::vector<std::string>{"child"})) << "destroy=" << destroy;
    // Checked before a frame passes: both StopAllRoutines and Destroy end the parent's routine
    // right away.
    EXPECT_FALSE(h.running());
    sw.Frames(2);
  }
}

// The frame calls its stages by name, in the documented order; each place
// is filled by what was installed.
TEST(Frame, StagesRunInTheDocumentedOrder) {
  // Static because member functions of local classes cannot use the enclosing function's automatic
  // variables.
  static std::vector<std::string> order;
  struct Services : IServiceAnswers {
    void Deliver() override { order.push_back("services"); }
  } services;
  struct Sampler : IInputSampler {
    void Sample() override { order.push_back("input"); }
  } input;
  struct Rays : IRayPass {
    void Run() override { order.push_back("rays"); }
  } rays;
  struct Physics : IPhysicsStep {
    // A step of the wrong length is logged under another name, so it fails the same comparison as
    // a wrong order.
    void Step(float dt) override { order.push_back(dt == Time::fixedDeltaTime ? "physics" : "physics-bad-dt"); }
  } physics;
  struct Audio : IAudioStage {
    void Advance(float) override { order.push_back("audio"); }
  } audio;
  struct Renderer : IRenderer {
    void Render() override { order.push_back("render"); }
    void FixedStepDone() override { order.push_back("render-step"); }
  } renderer;
  struct Store : IStoreCommit {
    void Commit() override { order.push_back("store"); }
  } store;
  struct Hooks : Behaviour {
    void Start() override { StartRoutine(Ends()); }
    void FixedUpdate() override { order.push_back("FixedUpdate"); }
    void Update() override { order.push_back("Update"); }
    void LateUpdate() override { order.push_back("LateUpdate"); }
    Routine Ends() {
      for (;;) {
        co_await EndOfFrame();
        order.push_back("EndOfFrame");
      }
    }
  };
  testing::ScopedWorld sw;
  // The stages hold pointers to locals of this test, which must stay alive while frames run with
  // them installed.
  World::Get().stages = {&services, &input, &rays, &physics, &audio, &renderer, &store};
  GameObject::Create("h")->AddComponent<Hooks>();
  // The first frame runs Start, which launches Ends. Clearing the log afterwards leaves exactly
  // one full frame to compare.
  sw.Frames(1);
  order.clear();
  sw.Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"services", "input", "rays", "FixedUpdate", "physics", "render-step",
                                             "Update", "LateUpdate", "audio", "render", "EndOfFrame", "store"}));
  World::Get().stages = {};
  order.clear();
  sw.Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"FixedUpdate", "Update", "LateUpdate", "EndOfFrame"}))
      << "an empty place is left out";
}

TEST(Frame, ClocksScaleCapAndLockstep) {
  testing::ScopedWorld sw(false);
  World::Get().Step(0.5);  // one long frame
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.5f);
  EXPECT_FLOAT_EQ(Time::deltaTime, Time::maximumDeltaTime);
  Time::timeScale = 0.5f;
  // 0.1 s at scale 0.5 gives a deltaTime of 0.05 s.
  World::Get().Step(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);

  struct Steps : Behaviour {
    int fixed = 0;
    void FixedUpdate() override {
      ++fixed;
      // Inside FixedUpdate, deltaTime reads as the fixed step and not as the frame's time.
      EXPECT_FLOAT_EQ(Time::deltaTime, Time::fixedDeltaTime);
    }
  };
  testing::ScopedWorld lock(true);
  auto* s = GameObject::Create("s")->AddComponent<Steps>();
  lock.Frames(10);
  EXPECT_EQ(s->fixed, 10) << "lockstep: one physics step per frame at time scale 1";
  Time::timeScale = 0;
  lock.Frames(10);
  EXPECT_EQ(s->fixed, 10) << "a paused frame runs no physics step";
}

// The accumulator carries what a frame leaves over, so steps per frame follow
// the frame time and the total matches the clock.
TEST(Frame, FixedStepsFollowVaryingFrameTimes) {
  struct Steps : Behaviour {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  testing::ScopedWorld sw(false);
  auto* s = GameObject::Create("s")->AddComponent<Steps>();
  struct Case {
    double dt;
    int frames;
    int steps;
  };
  // The rows share one world and run in order, since each starts with the time the last one left.
  // The capped row runs 16 steps of 0.02 s, or 0.32 s, and carries about 0.013 s; the last row
  // adds 1 s, enough for 50 steps.
  const Case cases[] = {
      {0.05, 1, 2},    // 0.05 s: two steps, 0.01 s carried
      {0.05, 1, 3},    // 0.06 s in hand: three steps
      {0.01, 2, 1},    // two short frames make one step
      {1.0, 1, 16},    // capped at maximumDeltaTime (1/3 s)
      {1.0 / 60, 60, 50},
  };
  for (const Case& c : cases) {
    const int before = s->fixed;
    for (int i = 0; i < c.frames; ++i) World::Get().Step(c.dt);
    EXPECT_EQ(s->fixed - before, c.steps) << "dt " << c.dt << " x " << c.frames;
  }
}

TEST(Frame, ServiceAnswersArriveAtTheStartOfTheNextFrame) {
  testing::ScopedWorld sw;
  int got = 0;
  // The call is queued, not run here, so got stays 0 until the first frame, where frameCount is 1.
  MainThread::Post([&] { got = int(Time::frameCount); });
  EXPECT_EQ(got, 0);
  sw.Frames(1);
  EXPECT_EQ(got, 1);
}

TEST(SignalTest, SubscribeUnsubscribeDuringInvoke) {
  Signal<int> s;
  int a = 0, b = 0;
  Signal<int>::Id idb = 0;
  s.Subscribe([&](int v) {
    a += v;
    // Captured by reference because idb gets its value after this subscription. The second Invoke
    // removes the same id again, which must do no harm.
    s.Unsubscribe(idb);
  });
  idb = s.Subscribe([&](int v) { b += v; });
  s.Invoke(2);
  s.Invoke(3);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0) << "removed before its turn in the first invocation";
  EXPECT_EQ(s.listenerCount(), 1u);
}

}  // namespace
}  // namespace eng
