/*
 * Runs the game frame by frame and owns each object's life from Awake to release. RunFrame
 * advances the clocks, then calls hooks from sorted component lists and resumes coroutines at set
 * points between them. Components enter through OnComponentAttached, get Awake and OnEnable on
 * activation and Start just before a later hook pass. Destroy only marks and queues an object;
 * ProcessDestroyQueue frees it, normally near the end of the frame, so raw pointers in the lists
 * stay valid while hooks run. Scene loads are built on the same two paths: ActivateCreated for the
 * new objects, the destroy queue for the old.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "platform/core/main_thread.h"
#include "platform/core/routine.h"
#include "platform/core/scene_loader.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"

namespace eng {
namespace {
// Stored in an object's scene_ in place of a real scene handle; DoLoadScene passes over roots that
// carry it when it unloads.
constexpr int kDontDestroyHandle = -1;
// Clocks add float frame times; a wait due within this much counts as due.
constexpr double kTimeSlack = 1e-4;
enum Phase { kPhaseNone, kPhaseFixed, kPhaseUpdate, kPhaseEndOfFrame };
int g_phase = kPhaseNone;
uint64_t g_fixedSteps = 0;

// Maps a hook bit to its slot in lists_ and pendingLists_. Any bit other than the first two lands
// in slot 2, the LateUpdate list.
int HookIndex(uint32_t bit) { return bit == kHookFixedUpdate ? 0 : bit == kHookUpdate ? 1 : 2; }

bool ComponentLess(const Component* a, const Component* b);
}  // namespace

// Friend access to Component internals for the sort.
struct ComponentOrder {
  // Lower execution order runs first, and equal orders run in creation order. Order 0 with
  // sequence 7, order 0 with sequence 3 and order -5 with sequence 9 therefore run as 9, 3, 7.
  static bool Less(const Component* a, const Component* b) {
    if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
    return a->creationSeq_ < b->creationSeq_;
  }
};
namespace {
bool ComponentLess(const Component* a, const Component* b) { return ComponentOrder::Less(a, b); }
}  // namespace

World& World::Get() {
  static World w;
  return w;
}

World::World() : stages(PlatformFrameStages()), clock_(std::make_shared<SimulatedClock>()) {}

// Drops everything without calling OnDisable or OnDestroy. Coroutine frames go first, while the
// objects their locals may point to still exist, and the raw pointer lists are emptied before the
// objects they point into. seq_ and nextSceneHandle_ keep counting across a reset.
void World::Reset() {
  for (auto& r : routines_)
    if (r->h) {
      r->h.destroy();
      r->h = {};
      // Others may still hold this state through the pointer Start returned; the flag tells them
      // the routine will not go on.
      r->stopped = true;
    }
  routines_.clear();
  for (auto& l : lists_) l.clear();
  for (auto& l : pendingLists_) l.clear();
  pendingStart_.clear();
  delayed_.clear();
  destroyQueue_.clear();
  // Children before parents is not needed: nothing runs while freeing.
  objects_.clear();
  stages = PlatformFrameStages();
  Time::Reset();
  clock_ = std::make_shared<SimulatedClock>();
  lastNow_ = 0;
  accumulator_ = 0;
  lockstep = false;
  quitRequested = false;
  sceneList_.clear();
  activeScene_ = {};
  hasPendingScene_ = false;
  pendingScene_.clear();
  pendingIndex_ = -1;
  lastLoadError_.clear();
  g_fixedSteps = 0;
  g_phase = kPhaseNone;
  MainThread::Clear();
  Resources::ClearCache();
}

void World::SetClock(std::shared_ptr<IClock> clock) {
  clock_ = std::move(clock);
  // Starts measuring from the new clock's own time, so the difference between the two clocks does
  // not show up as one huge or negative frame.
  lastNow_ = clock_->Now();
}

// Null when some other kind of clock is installed, which Step uses to tell whether it may move
// time itself.
SimulatedClock* World::simulatedClock() const { return dynamic_cast<SimulatedClock*>(clock_.get()); }

// ---------------------------------------------------------------------------
// The frame

void World::Step(double dt) {
  // A negative dt, or lockstep, advances by exactly one fixed step. With a clock that is not
  // simulated dt is ignored, and the frame takes whatever time that clock reports.
  if (SimulatedClock* sc = simulatedClock()) {
    sc->Advance(dt < 0 || lockstep ? double(Time::fixedDeltaTime) : dt);
  }
  RunFrame();
}

void World::RunFor(double seconds, double dt) {
  // The slack keeps rounding from adding a frame: if ten steps of 0.1 sum to just under 1.0, they
  // still pass an end of 0.9999 and the loop stops at ten. The loop ends by the clock alone, so
  // each Step has to move it forward.
  const double end = clock_->Now() + seconds - kTimeSlack;
  while (clock_->Now() < end) Step(dt);
}

// The whole frame, in the order docs/architecture.md states.
void World::RunFrame() {
  // Counted before anything runs, because routine waits compare their readyFrame with this number.
  ++Time::frameCount;
  // 1. Service answers queued since the last frame.
  if (stages.services) stages.services->Deliver();
  // 2. Input for the frame.
  if (stages.input) stages.input->Sample();

  // 3. Clocks.
  const double now = clock_->Now();
  double raw = now - lastNow_;
  // A clock that went backwards gives a frame of zero length instead of negative time.
  if (raw < 0) raw = 0;
  lastNow_ = now;
  Time::unscaledDeltaTime = float(raw);
  Time::unscaledTime += raw;
  Time::realtimeSinceStartup = now;
  // A negative time scale counts as zero. The cap applies after scaling and to game time only: a
  // 0.5 s frame at scale 2 with a maximum of 0.25 moves game time by 0.25 but unscaled time by
  // 0.5.
  double scaled = raw * double(std::max(0.0f, Time::timeScale));
  if (scaled > Time::maximumDeltaTime) scaled = Time::maximumDeltaTime;
  Time::deltaTime = float(scaled);
  Time::time += scaled;
  accumulator_ += scaled;
  // Comes after game time has moved, so a delay that runs out this frame is acted on this frame;
  // the objects are freed later with the destroy queue.
  DestroyDueDelayed();

  // 4. Fixed steps: the batched ray pass, FixedUpdate, one physics step with
  // its contact hooks, routines waiting for the fixed step.
  RunPendingStarts();
  const double fdt = Time::fixedDeltaTime;
  const float frameDt = Time::deltaTime;
  // Spends the saved-up game time in whole steps: 0.05 s at a step of 0.02 runs two and carries
  // 0.01 to the next frame. The 1e-9 lets a sum that rounding left a hair short still count as a
  // full step, and a step of zero or less skips the loop, which would otherwise not end.
  while (fdt > 0 && accumulator_ + 1e-9 >= fdt) {
    accumulator_ -= fdt;
    ++g_fixedSteps;
    Time::inFixedTimeStep = true;
    Time::fixedTime += fdt;
    // Code in FixedUpdate and in fixed-step routines reads the step length here; the frame's own
    // value is put back after the loop.
    Time::deltaTime = float(fdt);
    if (stages.rayPass) stages.rayPass->Run();
    RunHooks(kHookFixedUpdate);
    if (stages.physics) stages.physics->Step(Time::fixedDeltaTime);
    if (stages.renderer) stages.renderer->FixedStepDone();
    ResumeRoutines(kPhaseFixed);
    Time::inFixedTimeStep = false;
    // Components enabled during this step get Start now, so they can take part in the next step of
    // the same frame.
    RunPendingStarts();
  }
  // The 1e-9 tolerance can leave a tiny negative remainder.
  if (accumulator_ < 0) accumulator_ = 0;
  Time::deltaTime = frameDt;

  // 5. Update, routines, LateUpdate.
  RunPendingStarts();
  RunHooks(kHookUpdate);
  ResumeRoutines(kPhaseUpdate);
  RunHooks(kHookLateUpdate);

  // 6. Audio and drawing, end-of-frame routines, deferred destruction, a
  // requested scene load, the store's commit.
  if (stages.audio) stages.audio->Advance(Time::unscaledDeltaTime);
  if (stages.renderer) stages.renderer->Render();
  // Resumed after drawing but before destruction, so these routines can still reach objects
  // destroyed earlier in the frame.
  ResumeRoutines(kPhaseEndOfFrame);
  ProcessDestroyQueue();
  if (hasPendingScene_) {
    // Cleared before the load, so a LoadScene call made from an Awake of the new scene is kept as
    // a request for the next frame.
    hasPendingScene_ = false;
    std::string err;
    if (!DoLoadScene(pendingScene_, pendingIndex_, &err)) Log::Error(err);
  }
  if (stages.store) stages.store->Commit();
}

// Delayed destruction is due in game time.
void World::DestroyDueDelayed() {
  if (delayed_.empty()) return;
  // By index, keeping what is not yet due in place: an OnDisable may queue
  // more delays, which are appended and looked at in this pass too.
  size_t keep = 0;
  for (size_t i = 0; i < delayed_.size(); ++i) {
    // A copy, because Destroy can run OnDisable, which may append to delayed_ and move its
    // storage.
    DelayedDestroy d = delayed_[i];
    if (!d.target) continue;
    if (Time::time + kTimeSlack >= d.at)
      Destroy(d.target.get());
    else
      delayed_[keep++] = d;
  }
  // Cuts off the slots left behind by entries that were due or whose target is gone. Of three
  // entries with only the middle one not yet due, that one moved to slot 0 and the size becomes 1.
  delayed_.resize(keep);
}

void World::MergePendingLists() {
  for (int i = 0; i < 3; ++i) {
    auto& pend = pendingLists_[i];
    if (pend.empty()) continue;
    auto& list = lists_[i];
    for (Component* c : pend) {
      if (c->IsDestroying()) continue;
      // Inserts at the sorted place, so the list never needs a full sort. A component already
      // marked for destruction is left out.
      list.insert(std::upper_bound(list.begin(), list.end(), c, ComponentLess), c);
    }
    pend.clear();
  }
}

// Calls one hook on each component that can run it. A component attached during a pass joins a
// list at the next RunHooks call, whichever hook that is for, but is skipped until
// RunPendingStarts has started it: one added in Update gets its first LateUpdate no earlier than
// the next frame.
void World::RunHooks(uint32_t bit) {
  MergePendingLists();
  auto& list = lists_[HookIndex(bit)];
  // New components wait in the pending lists, so the list holds still here.
  for (size_t k = 0; k < list.size(); ++k) {
    Component* c = list[k];
    // Tested right before each call, since an earlier component in the same pass may have
    // destroyed, disabled or deactivated this one.
    if (c->IsDestroying() || !c->started_ || !c->enabled() || !c->gameObject_->activeInHierarchy()) continue;
    switch (bit) {
      case kHookFixedUpdate: c->FixedUpdate(); break;
      case kHookUpdate: c->Update(); break;
      default: c->LateUpdate(); break;
    }
  }
}

void World::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  // Start may enable more components; those start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (!c || c->started_ || c->IsDestroying()) continue;
    // Stays in the list, unstarted, and gets its Start in a later pass once it is enabled and
    // active again.
    if (!c->enabled() || !c->gameObject_->activeInHierarchy()) continue;
    // Set before the call. A component switched off and on before its Start is listed twice, and
    // this flag makes the second entry a no-op.
    c->started_ = true;
    c->Start();
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](const Ref<Component>& r) {
                                       Component* c = r.get();
                                       return !c || c->started_ || c->IsDestroying();
                                     }),
                      pendingStart_.end());
}

// ---------------------------------------------------------------------------
// Creation, activation, enabling

GameObject* World::NewObject(std::string name, Transform* parent) {
  // Each object gets its Transform before anyone sees it, since the rest of this code uses
  // transform_ without a null check. The transform has no hooks, and a given parent is joined with
  // the local pose kept.
  auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = go.get();
  // DoLoadScene points activeScene_ at the new scene while it builds, which is how loaded objects
  // get the new handle.
  raw->scene_ = activeScene_.handle;
  objects_.push_back(std::move(go));
  auto t = std::unique_ptr<Component>(new Transform());
  raw->transform_ = static_cast<Transform*>(t.get());
  raw->Attach(std::move(t), FindType("Transform"), 0, 0);
  if (parent) raw->transform_->SetParent(parent, false);
  return raw;
}

void World::OnComponentAttached(Component* c) {
  c->creationSeq_ = ++seq_;
  if (c->type() && c->type()->needsPhysics && !physicsInstalled())
    Log::Warning("'" + c->gameObject_->name + "': a " + c->type()->name +
                 " added while no physics is installed (eng::InstallPhysics()) will not move or collide");
  // Goes to the pending lists, not the live ones, because a hook pass may be walking a live list
  // right now.
  for (uint32_t bit : {kHookFixedUpdate, kHookUpdate, kHookLateUpdate})
    if (c->hooks_ & bit) pendingLists_[HookIndex(bit)].push_back(c);
  GameObject* go = c->gameObject_;
  // Added at run time to a live object: wakes at once.
  if (go->awakeDone_ && go->activeInHierarchy()) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed, disabled or deactivated its own component or object, so the state
    // is read again.
    if (!c->IsDestroying() && c->enabled() && go->activeInHierarchy()) FireEnable(c);
  }
}

// enabledFired_ pairs the two callbacks: OnEnable cannot come twice without an OnDisable between,
// and FireDisable does nothing unless OnEnable was called. The flag changes before the callback,
// so a nested call from inside it does not repeat it.
void World::FireEnable(Component* c) {
  if (c->enabledFired_ || c->IsDestroying()) return;
  c->enabledFired_ = true;
  c->OnEnable();
  // A component that has started is not queued again, so Start comes once however often it is
  // enabled.
  if (!c->started_) pendingStart_.push_back(Ref<Component>(c));
}

void World::FireDisable(Component* c) {
  if (!c->enabledFired_) return;
  c->enabledFired_ = false;
  c->OnDisable();
}

Component* World::AttachLoaded(GameObject* go, const TypeInfo* type) {
  return go->Attach(type->create(), type, type->hooks, type->executionOrder);
}

// Writes the flag directly, without the callbacks SetActive would cause; ActivateCreated wakes the
// finished objects afterwards.
void World::SetLoadedState(GameObject* go, bool activeSelf, int layer) {
  Object::TouchStructure();
  go->activeSelf_ = activeSelf;
  go->SetLayer(layer);
}

void World::SetLoadedEnabled(Behaviour* b, bool enabled) {
  Object::TouchStructure();
  b->enabled_ = enabled;
}

void World::Discard(const std::vector<GameObject*>& objects) {
  // Frees only these: what the frame destroyed before waits for its end.
  auto waiting = std::move(destroyQueue_);
  destroyQueue_.clear();
  // Each object is queued by Destroy and freed by the next call, while the earlier queue sits
  // aside in waiting and is put back untouched by this pass.
  for (GameObject* go : objects) Destroy(go);
  ProcessDestroyQueue();
  destroyQueue_ = std::move(waiting);
}

void World::ActivateCreated(const std::vector<GameObject*>& created) {
  // All are made live before the first Awake, so an Awake that activates another object of the
  // batch finds it ready; Activate ignores objects that are not live.
  for (GameObject* go : created) go->live_ = true;
  for (GameObject* go : created) {
    // An object already woken through another's Awake is skipped, as is one that is inactive; the
    // latter wakes when it is first activated.
    if (go->IsDestroying() || go->awakeDone_ || !go->activeInHierarchy()) continue;
    go->awakeDone_ = true;
    // Loops by index because Awake may add components and grow the vector.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->IsDestroying()) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      // Components not yet reached keep awoken_ false, so a later activation still wakes them.
      if (go->IsDestroying() || !go->activeInHierarchy()) break;
      if (c->enabled()) FireEnable(c);
    }
  }
}

// Wakes an object before its children and stops at any that is inactive. Awake runs the first time
// only, OnEnable each time. If a callback switches the object off again, the walk ends without
// going down to the children.
void World::Activate(GameObject* go) {
  if (!go->live_ || go->IsDestroying() || !go->activeInHierarchy()) return;
  go->awakeDone_ = true;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->IsDestroying()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (!go->activeInHierarchy()) return;
    if (c->enabled()) FireEnable(c);
  }
  // A copy, since the callbacks below may reparent or add children.
  auto kids = go->transform_->children();
  for (Transform* t : kids) Activate(t->gameObject());
}

void World::Deactivate(GameObject* go) {
  // By index: OnDisable may add components.
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    FireDisable(c);
    // Deactivation ends routines for good; activating the object again does not bring them back.
    if (auto* b = dynamic_cast<Behaviour*>(c)) StopRoutinesOf(b);
  }
  auto kids = go->transform_->children();
  // A child whose own flag is off was inactive already and has had its OnDisable.
  for (Transform* t : kids)
    if (t->gameObject()->activeSelf_) Deactivate(t->gameObject());
}

void World::OnHierarchyActivityChanged(GameObject* go, bool nowActive) {
  if (!go->live_) return;
  if (nowActive)
    Activate(go);
  else
    Deactivate(go);
}

void World::SetActive(GameObject* go, bool active) {
  if (go->activeSelf_ != active) Object::TouchStructure();
  if (go->activeSelf_ == active || go->IsDestroying()) {
    go->activeSelf_ = active;
    return;
  }
  const bool was = go->activeInHierarchy();
  go->activeSelf_ = active;
  const bool now = go->activeInHierarchy();
  // Callbacks follow the effective state, not the flag. Switching on a child under an inactive
  // parent gives was and now both false, so only the flag changes, and the child wakes when the
  // parent does.
  if (was != now) OnHierarchyActivityChanged(go, now);
}

void World::SetEnabled(Behaviour* b, bool enabled) {
  if (b->enabled_ == enabled) return;
  Object::TouchStructure();
  b->enabled_ = enabled;
  // If the component has not awoken or its object is inactive, storing the flag is enough, because
  // activation reads it later. Disabling does not stop the component's routines; only deactivation
  // or destruction does.
  if (b->IsDestroying() || !b->awoken_ || !b->gameObject_->activeInHierarchy()) return;
  if (enabled)
    FireEnable(b);
  else
    FireDisable(b);
}

// ---------------------------------------------------------------------------
// Destruction

void World::MarkDestroying(Component* c) {
  if (c->destroying_) return;
  // Runs before destroying_ is set, so OnDisable still sees a component that is not marked as
  // dying.
  FireDisable(c);
  Object::TouchStructure();
  c->destroying_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) StopRoutinesOf(b);
}

void World::MarkDestroying(GameObject* go) {
  if (go->destroying_) return;
  // By index and over a copy: OnDisable may add components or move children.
  for (size_t i = 0; i < go->components_.size(); ++i) MarkDestroying(go->components_[i].get());
  Object::TouchStructure();
  go->destroying_ = true;
  auto kids = go->transform_->children();
  for (Transform* t : kids) {
    GameObject* k = t->gameObject();
    // Its subtree was already handled when it was marked.
    if (k->destroying_) continue;
    MarkDestroying(k);
    // Queued itself too: a child moved out of the tree before the frame ends
    // has had its OnDisable and must still be freed.
    destroyQueue_.push_back(k);
  }
}

// Does nothing for null or for an object already marked. OnDisable runs inside this call, while
// OnDestroy and the release wait for ProcessDestroyQueue, so the pointer stays usable until then.
void World::Destroy(Object* o, float delay) {
  if (!o || o->destroying_) return;
  if (delay > 0) {
    // Kept as a due time: a delay of 2 at game time 10 is stored as 12. The object is not marked
    // yet and goes on running meanwhile.
    delayed_.push_back({Time::time + delay, Ref<Object>(o)});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    MarkDestroying(go);
    destroyQueue_.push_back(go);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Destroy: a transform cannot be destroyed apart from its object '" + c->name() + "'");
      return;
    }
    MarkDestroying(c);
    destroyQueue_.push_back(c);
  }
}

void World::DestroyImmediate(Object* o) {
  Destroy(o);
  // Processes the whole queue, so whatever was destroyed earlier in the frame is freed now as
  // well.
  ProcessDestroyQueue();
}

void World::ProcessDestroyQueue() {
  if (destroyQueue_.empty()) return;
  // OnDestroy may destroy more; loop until quiet.
  while (!destroyQueue_.empty()) {
    // Takes one batch; anything that callbacks destroy meanwhile goes into the emptied queue for
    // the next round.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    std::unordered_set<const GameObject*> freeObjects;
    // A component can be queued itself and with its object: OnDestroy once.
    std::unordered_set<const Component*> told;
    auto tell = [&](Component* c) {
      // A component that never had Awake gets no OnDestroy either. The set makes repeated walks
      // over the same tree harmless.
      if (!c->awoken_ || !told.insert(c).second) return false;
      c->OnDestroy();
      return true;
    };
    std::vector<GameObject*> roots;
    std::vector<std::pair<GameObject*, Component*>> freeComponents;
    // Takes the tree as it stands now: objects and components that joined it
    // since Destroy get their OnDisable and go with it. True if anything was new.
    std::function<bool(GameObject*)> collect = [&](GameObject* go) {
      bool grew = freeObjects.insert(go).second;
      Object::TouchStructure();
      go->destroying_ = true;
      for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroying_) continue;
        MarkDestroying(c);
        grew = true;
      }
      // A second pass over the components, so every OnDisable on this object comes before its
      // first OnDestroy.
      for (size_t i = 0; i < go->components_.size(); ++i) grew = tell(go->components_[i].get()) || grew;
      auto kids = go->transform_->children();
      for (Transform* t : kids) grew = collect(t->gameObject()) || grew;
      return grew;
    };
    for (Object* o : queue) {
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        roots.push_back(go);
        collect(go);
      } else if (auto* c = static_cast<Component*>(o)) {
        tell(c);
        freeComponents.push_back({c->gameObject_, c});
      }
    }
    // OnDestroy may have added to a dying tree; take that too.
    for (bool grew = !roots.empty(); grew;) {
      grew = false;
      for (GameObject* go : roots) grew = collect(go) || grew;
    }
    std::unordered_set<const Component*> freed;
    for (const GameObject* go : freeObjects)
      for (auto& c : go->components_) freed.insert(c.get());
    for (auto& [go, c] : freeComponents) freed.insert(c);
    // Only what is freed now leaves the lists, so a free from inside a hook
    // does not shift the list being run.
    auto dead = [&](const Component* c) { return freed.count(c) > 0; };
    for (auto& l : lists_) l.erase(std::remove_if(l.begin(), l.end(), dead), l.end());
    for (auto& l : pendingLists_) l.erase(std::remove_if(l.begin(), l.end(), dead), l.end());
    for (auto& [go, c] : freeComponents) {
      // The component goes with its object below; taking it out here would be double work.
      if (freeObjects.count(go)) continue;
      auto& cs = go->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(), [c = c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
               cs.end());
    }
    if (!freeObjects.empty()) {
      for (const GameObject* go : freeObjects) {
        Transform* p = go->transform_->parent_;
        // Unlinks only where the parent survives. Inside a dying tree both ends go together, so
        // the link does not matter.
        if (p && !freeObjects.count(p->gameObject())) {
          auto& sib = p->children_;
          sib.erase(std::remove(sib.begin(), sib.end(), go->transform_), sib.end());
        }
      }
      // The owning pointers live here, so this erase is what frees the objects and their
      // components; every list that held them was cleaned first.
      objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                    [&](const std::unique_ptr<GameObject>& g) { return freeObjects.count(g.get()) > 0; }),
                     objects_.end());
    }
  }
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Works on the whole tree from its root, because unloading a scene destroys roots and takes
  // their children along.
  GameObject* root = go->transform_->root()->gameObject();
  std::function<void(GameObject*)> mark = [&](GameObject* g) {
    g->scene_ = kDontDestroyHandle;
    for (Transform* t : g->transform_->children()) mark(t->gameObject());
  };
  mark(root);
}

// ---------------------------------------------------------------------------
// Scenes

bool World::LoadSceneList(std::string* error) {
  std::vector<std::string> list;
  if (!ReadSceneList(Assets::Path("scenes/index.json"), list, error)) return false;
  // Replaced only after a successful read, so a failure keeps the list in use.
  sceneList_ = std::move(list);
  return true;
}

// Only records the request; RunFrame loads at the end of the frame, when no hook is running. A
// second call in the same frame replaces the first.
void World::LoadScene(std::string_view name) {
  pendingScene_ = std::string(name);
  pendingIndex_ = -1;
  hasPendingScene_ = true;
}

void World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(sceneList_.size())) {
    Log::Error("LoadScene: no scene at index " + std::to_string(buildIndex));
    return;
  }
  pendingScene_ = sceneList_[size_t(buildIndex)];
  pendingIndex_ = buildIndex;
  hasPendingScene_ = true;
}

// Loads inside this call, without waiting for the end of the frame: the old scene's objects are
// freed before it returns.
bool World::LoadSceneNow(std::string_view name, std::string* error) {
  return DoLoadScene(std::string(name), -1, error);
}

bool World::DoLoadScene(const std::string& name, int index, std::string* error) {
  if (index < 0) {
    auto it = std::find(sceneList_.begin(), sceneList_.end(), name);
    // A scene missing from the list can still load if its file exists; its index is then -1.
    index = it == sceneList_.end() ? -1 : int(it - sceneList_.begin());
  }
  const std::string file = Assets::Path("scenes/" + name + ".json");
  // A scene that is not there (a mistyped name) leaves the current one running.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    lastLoadError_ = file + ": no such scene";
    if (error) *error = lastLoadError_;
    return false;
  }
  // The new scene is built (not yet released) before the old one goes, so a
  // file that fails to load leaves the current scene running.
  const SceneInfo previous = activeScene_;
  const SceneInfo info{name, index, nextSceneHandle_++};
  // Made active during the build so that NewObject stamps the created objects with the new handle,
  // by which the unload loop below tells them from the old.
  activeScene_ = info;
  std::vector<GameObject*> created;
  std::string err;
  if (!LoadSceneFile(file, created, &err)) {
    activeScene_ = previous;
    lastLoadError_ = err;
    if (error) *error = err;
    return false;
  }
  // Unloading runs in the old scene: what OnDisable creates goes with it.
  activeScene_ = previous;
  if (stages.renderer) stages.renderer->SceneUnloading();
  // By index: OnDisable may create objects, and those belong to the old scene too.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    // Only roots are destroyed directly, since Destroy marks their children too. Roots kept across
    // loads and roots of the new scene are spared.
    if (go->scene_ != kDontDestroyHandle && go->scene_ != info.handle && !go->transform_->parent_) Destroy(go);
  }
  // The old scene is freed before the first Awake of the new one.
  ProcessDestroyQueue();
  activeScene_ = info;
  ActivateCreated(created);
  return true;
}

// ---------------------------------------------------------------------------
// Application

void World::Quit() {
  quitRequested = true;
  // Collected first as references, because a callback may create or destroy objects; one freed
  // meanwhile reads as null and is skipped. Disabled and inactive components are told too.
  std::vector<Ref<Component>> all;
  for (auto& go : objects_)
    for (auto& c : go->components_)
      if (!c->IsDestroying()) all.emplace_back(c.get());
  for (auto& r : all)
    if (Component* c = r.get()) c->OnApplicationQuit();
}

void World::SetPaused(bool paused) {
  std::vector<Ref<Component>> all;
  for (auto& go : objects_)
    for (auto& c : go->components_)
      if (!c->IsDestroying()) all.emplace_back(c.get());
  for (auto& r : all)
    if (Component* c = r.get()) c->OnApplicationPause(paused);
}

// ---------------------------------------------------------------------------
// Routines

namespace {
// Runs a routine to its next wait; frees its frame once it finished or was
// stopped from inside.
void ResumeOnce(RoutineState& s) {
  // While this is set, StopRoutinesOf only flags the routine: destroying a coroutine frame from
  // code running inside it is undefined behaviour. The frame is freed here once control is back.
  s.running = true;
  s.h.resume();
  s.running = false;
  if (s.h.done()) s.done = true;
  if (s.done || s.stopped) {
    s.h.destroy();
    s.h = {};
  }
}
}  // namespace

// Runs the routine at once up to its first wait, so it may be finished on return. An invalid
// routine comes back as done and one with an inactive owner as stopped, so the caller always gets
// a state to look at.
std::shared_ptr<RoutineState> World::Start(Routine r, Behaviour* owner, bool isInvoke) {
  auto s = std::make_shared<RoutineState>();
  if (!r.valid()) {
    s->done = true;
    return s;
  }
  if (owner && (owner->IsDestroying() || !owner->gameObject()->activeInHierarchy())) {
    Log::Warning("StartRoutine: '" + owner->name() + "' is inactive; the routine does not start");
    s->stopped = true;
    return s;
  }
  s->h = r.release();
  s->h.promise().self = s.get();
  s->owner = owner;
  s->hasOwner = owner != nullptr;
  s->isInvoke = isInvoke;
  // Listed before its first run, so a stop requested from inside that run can find it.
  routines_.push_back(s);
  ResumeOnce(*s);
  return s;
}

void World::StopRoutinesOf(const Behaviour* owner, bool invokesOnly) {
  for (auto& s : routines_) {
    if (!s->hasOwner || s->done || s->stopped) continue;
    if (s->owner.get() != owner) continue;
    if (invokesOnly && !s->isInvoke) continue;
    // The entry stays in routines_ so that a loop over it is not disturbed; ResumeRoutines removes
    // it at the end of its pass.
    s->stopped = true;
    if (!s->running && s->h) {
      s->h.destroy();
      s->h = {};
    }
  }
}

bool World::HasInvokes(const Behaviour* owner) const {
  for (auto& s : routines_)
    if (s->isInvoke && !s->done && !s->stopped && s->owner.get() == owner) return true;
  return false;
}

void World::ResumeRoutines(int phase) {
  g_phase = phase;
  const size_t n = routines_.size();
  // The count is fixed up front, so routines started during the pass wait for a later one. The
  // second test covers a list that shrank meanwhile.
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    // Holds the state alive even if resumed code grows or clears routines_.
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->done || s->stopped || !s->h) continue;
    if (s->hasOwner) {
      Behaviour* o = s->owner.get();
      if (!o || o->IsDestroying() || !o->gameObject()->activeInHierarchy()) {
        s->stopped = true;
        s->h.destroy();
        s->h = {};
        continue;
      }
    }
    auto& p = s->h.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::None: ready = phase == kPhaseUpdate; break;
      case WaitKind::NextFrame: ready = phase == kPhaseUpdate && Time::frameCount >= p.readyFrame; break;
      case WaitKind::Seconds:
        // Needs both a new enough frame and the due time, so even a wait of zero seconds is held
        // back until its readyFrame.
        ready = phase == kPhaseUpdate && Time::frameCount >= p.readyFrame && Time::time + kTimeSlack >= p.until;
        break;
      case WaitKind::RealSeconds:
        ready = phase == kPhaseUpdate && Time::frameCount >= p.readyFrame && Time::realtimeSinceStartup + kTimeSlack >= p.until;
        break;
      case WaitKind::EndOfFrame: ready = phase == kPhaseEndOfFrame && Time::frameCount >= p.readyFrame; break;
      case WaitKind::NextFixedStep: ready = phase == kPhaseFixed && double(g_fixedSteps) >= p.until; break;
      case WaitKind::Until: ready = phase == kPhaseUpdate && (!p.pred || p.pred()); break;
      // A child that was stopped releases its parent just as a finished one does; otherwise the
      // parent would wait forever.
      case WaitKind::Child: ready = phase == kPhaseUpdate && (!p.child || p.child->done || p.child->stopped); break;
    }
    // The predicate is user code and may have stopped this very routine, which frees the frame
    // that p lives in.
    if (!ready || s->stopped || !s->h) continue;
    // The old wait is cleared before resuming, because the routine sets its next one while it
    // runs.
    p.wait = WaitKind::None;
    p.pred = nullptr;
    p.child.reset();
    s->ownedChild.reset();
    ResumeOnce(*s);
  }
  g_phase = kPhaseNone;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::shared_ptr<RoutineState>& s) { return s->done || s->stopped; }),
                  routines_.end());
}

namespace detail {
// Reads as kPhaseNone outside ResumeRoutines, and so also inside FixedUpdate, Update and
// LateUpdate.
int CurrentRoutinePhase() { return g_phase; }
uint64_t FixedStepCount() { return g_fixedSteps; }
}  // namespace detail

// ---------------------------------------------------------------------------

void Destroy(Object* o, float delay) { World::Get().Destroy(o, delay); }
void DontDestroyOnLoad(GameObject* go) { World::Get().DontDestroyOnLoad(go); }

}  // namespace eng
