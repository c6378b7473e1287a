// The object model's lifecycle rules and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

std::vector<std::string> g_log;

// Logs its label and the hook's name, so a test can check which hooks ran, on which component and
// in what order.
class Probe : public Behaviour {
 public:
  std::string label = "p";
  void Awake() override { g_log.push_back(label + ".Awake"); }
  void OnEnable() override { g_log.push_back(label + ".OnEnable"); }
  void Start() override { g_log.push_back(label + ".Start"); }
  void FixedUpdate() override { g_log.push_back(label + ".FixedUpdate"); }
  void Update() override { g_log.push_back(label + ".Update"); }
  void LateUpdate() override { g_log.push_back(label + ".LateUpdate"); }
  void OnDisable() override { g_log.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(label + ".OnDestroy"); }
  template <class V>
  void Visit(V& v) {
    v.field("label", label);
  }
};
ENG_REGISTER_COMPONENT(Probe);

class Early : public Probe {
 public:
  // Lower runs first, so this type updates before a plain Probe even when it was created later.
  static constexpr int kExecutionOrder = -100;
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  testing::ScopedWorld sw;
  // On an active object Awake and OnEnable run inside AddComponent, before the label is set, so
  // they are logged under the default "p". On an inactive one they wait and carry the label given
  // here.
  Probe* Make(const std::string& label, GameObject* go = nullptr) {
    if (!go) go = GameObject::Create(label);
    auto* p = go->AddComponent<Probe>();
    p->label = label;
    return p;
  }
};

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  (void)p;
  // Label was "p" when Awake ran: Awake runs inside AddComponent on a live object.
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  g_log.clear();
  sw.Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButDoesNotStartOrUpdate) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  // Disabled before a frame has run, so Start is still owed; it comes in the first frame after
  // enabling, ahead of the updates.
  p->SetEnabled(false);
  g_log.clear();
  sw.Frames(2);
  EXPECT_TRUE(g_log.empty());
  p->SetEnabled(true);
  sw.Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesWhenFirstActivated) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("child", parent->transform());
  Make("c", child);
  sw.Frames(1);
  EXPECT_TRUE(g_log.empty());
  // Both hooks run inside SetActive, before it returns; no frame passes between this line and the
  // check.
  parent->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
  GameObject* shelf = GameObject::Create("shelf");
  shelf->SetActive(false);
  Probe* p = Make("m");
  g_log.clear();
  // Moving under an inactive parent changes whether the object is active in the tree, though
  // SetActive is not called on it. Awake does not run again on the way back.
  p->transform()->SetParent(shelf->transform());
  EXPECT_EQ(g_log, (std::vector<std::string>{"m.OnDisable"}));
  p->transform()->SetParent(nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"m.OnDisable", "m.OnEnable"}));
}

TEST_F(Lifecycle, DeactivatingStopsRoutinesButDisablingDoesNot) {
  struct Counter : Behaviour {
    int ticks = 0;
    Routine Tick() {
      for (;;) {
        ++ticks;
        co_await NextFrame();
      }
    }
  };
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* ca = a->AddComponent<Counter>();
  auto* cb = b->AddComponent<Counter>();
  // StartRoutine runs the body up to its first co_await, so ticks is 1 before a frame has passed
  // and 3 after two. The disabled behaviour gains 3 more in the last three frames; the deactivated
  // one stays at 3 even once active again.
  ca->StartRoutine(ca->Tick());
  cb->StartRoutine(cb->Tick());
  sw.Frames(2);
  EXPECT_EQ(ca->ticks, 3);
  a->SetActive(false);
  cb->SetEnabled(false);
  sw.Frames(2);
  a->SetActive(true);
  sw.Frames(1);
  EXPECT_EQ(ca->ticks, 3) << "a deactivated object's routines are stopped, not paused";
  EXPECT_EQ(cb->ticks, 6) << "a disabled behaviour's routines go on";
}

TEST_F(Lifecycle, ExecutionOrderBeatsCreationOrder) {
  Make("late");
  GameObject* go = GameObject::Create("early");
  go->AddComponent<Early>()->label = "early";
  g_log.clear();
  sw.Frames(1);
  std::vector<std::string> updates;
  for (auto& s : g_log)
    if (s.ends_with(".Update")) updates.push_back(s);
  EXPECT_EQ(updates, (std::vector<std::string>{"early.Update", "late.Update"}));
}

TEST_F(Lifecycle, DestroyStopsHooksAtOnceAndFreesAtFrameEnd) {
  Probe* p = Make("d");
  GameObject* child = GameObject::Create("kid", p->transform());
  Ref<GameObject> go = p->gameObject();
  Ref<GameObject> kid = child;
  Ref<Probe> ref = p;
  g_log.clear();
  // OnDisable runs inside this call, while OnDestroy and the freeing wait for the end of the
  // frame. Start was still pending and is dropped.
  Destroy(go.get());
  EXPECT_EQ(g_log, (std::vector<std::string>{"d.OnDisable"}));
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  sw.Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"d.OnDisable", "d.OnDestroy"})) << "no Start or update after Destroy";
  EXPECT_FALSE(ref);
  EXPECT_FALSE(go);
  EXPECT_FALSE(kid) << "children go with their parent";
}

TEST_F(Lifecycle, ComponentThenItsObjectDestroyedGetsOneOnDestroy) {
  Probe* p = Make("c");
  Destroy(p);
  // The component can still be used here because freeing waits for the end of the frame. It is now
  // due for destruction both by itself and through its object, and must be handled once.
  Destroy(p->gameObject());
  g_log.clear();
  sw.Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDestroy"}));
}

// What joins a dying tree before the end of the frame dies with it, with its
// OnDisable first; what leaves it is still freed, never left half-dead.
TEST_F(Lifecycle, TreeChangesAfterDestroyFollowTheTree) {
  Probe* parent = Make("parent");
  Probe* leaver = Make("leaver", GameObject::Create("leaver", parent->transform()));
  Probe* joiner = Make("joiner");
  Ref<GameObject> leaverGo = leaver->gameObject();
  Ref<GameObject> joinerGo = joiner->gameObject();
  sw.Frames(1);
  // Three cases follow the mark: leaver was under the parent when it was made, joiner moves in
  // later, and added is a new component on the dying object. The log is cleared after them, so
  // what it holds was logged during the frame.
  Destroy(parent->gameObject());
  leaver->transform()->SetParent(nullptr);
  joiner->transform()->SetParent(parent->transform());
  Probe* added = Make("added", parent->gameObject());
  g_log.clear();
  sw.Frames(1);
  auto has = [](const std::string& s) { return std::find(g_log.begin(), g_log.end(), s) != g_log.end(); };
  EXPECT_TRUE(has("joiner.OnDisable"));
  EXPECT_TRUE(has("joiner.OnDestroy"));
  EXPECT_TRUE(has("added.OnDisable"));
  EXPECT_TRUE(has("added.OnDestroy"));
  EXPECT_FALSE(joinerGo);
  EXPECT_FALSE(leaverGo) << "marked destroying with its parent, so it must be freed";
  (void)added;
  g_log.clear();
  sw.Frames(2);  // the lists hold nothing freed
  EXPECT_TRUE(g_log.empty());
}

// OnDisable adding a component while the object is destroyed or deactivated.
TEST_F(Lifecycle, ComponentAddedFromOnDisable) {
  struct Spawner : Probe {
    void OnDisable() override {
      Probe::OnDisable();
      // Adds to the object while its OnDisable calls are still under way, so that pass has to cope
      // with a growing set of components.
      auto* p = gameObject()->AddComponent<Probe>();
      p->label = "spawned";
    }
  };
  GameObject* go = GameObject::Create("s");
  go->AddComponent<Spawner>()->label = "s";
  // This round trip adds the first spawned probe and leaves the object active with it; Destroy
  // then brings the second. That makes two spawned probes against one "s".
  go->SetActive(false);
  go->SetActive(true);
  g_log.clear();
  Ref<GameObject> ref = go;
  Destroy(go);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "spawned.OnDisable"), 2) << "both at once, the new one too";
  sw.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "s.OnDestroy"), 1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "spawned.OnDestroy"), 2);
  sw.Frames(1);
}

TEST_F(Lifecycle, DestroyWithDelayWaitsInGameTime) {
  Probe* p = Make("x");
  Ref<Probe> ref = p;
  Destroy(p->gameObject(), 0.1f);
  Time::timeScale = 0;
  // Twenty frames would be 0.4 s at normal speed, well past the delay, but no game time passes at
  // scale 0. Six frames at scale 1 are 0.12 s, enough for the 0.1 s.
  sw.Frames(20);
  EXPECT_TRUE(ref);
  Time::timeScale = 1;
  sw.Frames(6);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ComponentDestroyLeavesObject) {
  Probe* p = Make("c");
  GameObject* go = p->gameObject();
  Destroy(p);
  sw.Frames(1);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  EXPECT_NE(go->transform(), nullptr);
}

TEST_F(Lifecycle, RefsStayNullAfterSlotReuse) {
  Ref<GameObject> old = GameObject::Create("first");
  Destroy(old.get());
  sw.Frames(1);
  GameObject* fresh = GameObject::Create("second");
  EXPECT_FALSE(old);
  // The new object may be given the slot just freed; the old handle must not resolve to it either
  // way.
  EXPECT_NE(old.get(), fresh);
}

TEST_F(Lifecycle, QuitReachesEveryComponent) {
  struct Q : Behaviour {
    // A local struct cannot use the test's own n directly, so it is handed a pointer.
    int* n;
    void OnApplicationQuit() override { ++*n; }
  };
  int n = 0;
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Q>()->n = &n;
  GameObject* b = GameObject::Create("b");
  b->SetActive(false);
  // Added to an object that is already inactive, yet Quit still reaches it, and without a frame in
  // between.
  b->AddComponent<Q>()->n = &n;
  World::Get().Quit();
  EXPECT_EQ(n, 2);
}

TEST_F(Lifecycle, QueriesFindByNameTagAndType) {
  GameObject* a = GameObject::Create("Car");
  a->tag = "Vehicle";
  GameObject* wheel = GameObject::Create("Wheel", a->transform());
  Make("w", wheel);
  GameObject* hidden = GameObject::Create("Hidden", a->transform());
  hidden->SetActive(false);
  Make("h", hidden);
  EXPECT_EQ(GameObject::Find("Car"), a);
  // Inactive objects are left out of this lookup. The component queries below skip them too until
  // the true argument brings them in, turning 1 into 2.
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Vehicle"), a);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("NoSuchTag").empty());
  EXPECT_EQ(a->transform()->Find("Wheel"), wheel->transform());
  EXPECT_EQ(a->GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(a->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
  // The search upward starts at the object itself, so the wheel's own transform is found before
  // the car's.
  EXPECT_EQ(wheel->GetComponentInParent<Transform>(), wheel->transform());
}

}  // namespace
}  // namespace eng
