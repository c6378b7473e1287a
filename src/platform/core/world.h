#pragma once
// The runtime: every live object, the frame, scene loads and destruction.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/frame_stages.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"

namespace eng {

struct RoutineState;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  int handle = 0;
};

class World {
 public:
  static World& Get();

  // Frees every object without hooks and resets clocks, routines and the
  // frame; registered statics are reset by ResetAllStatics().
  void Reset();

  // --- clocks and the frame ---
  void SetClock(std::shared_ptr<IClock> clock);
  IClock& clock() const { return *clock_; }
  SimulatedClock* simulatedClock() const;  // null on the wall clock
  // Each frame advances the simulated clock by exactly fixedDeltaTime.
  bool lockstep = false;
  // One frame with the clock's delta since the last frame.
  void RunFrame();
  // Advances the simulated clock by dt (fixedDeltaTime in lockstep when dt<0)
  // and runs one frame.
  void Step(double dt = -1);
  // Runs frames of dt until `seconds` of clock time have passed.
  void RunFor(double seconds, double dt);

  // What fills the frame's stages (frame_stages.h). Reset() puts the
  // platform's own back and leaves physics out, so each test installs what
  // it runs on.
  FrameStages stages;
  bool physicsInstalled() const { return stages.physics != nullptr; }

  // --- objects ---
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  void Destroy(Object* o, float delay = 0);
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(GameObject* go);
  void SetActive(GameObject* go, bool active);
  void SetEnabled(Behaviour* b, bool enabled);

  // --- scenes ---
  // Reads assets/scenes/index.json (index 0 first).
  bool LoadSceneList(std::string* error);
  const std::vector<std::string>& sceneList() const { return sceneList_; }
  // Takes effect at the end of the frame.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Loads at once; false with `error` naming file, object and field.
  bool LoadSceneNow(std::string_view name, std::string* error);
  const SceneInfo& activeScene() const { return activeScene_; }
  const std::string& lastLoadError() const { return lastLoadError_; }

  // --- routines ---
  std::shared_ptr<RoutineState> Start(class Routine r, Behaviour* owner, bool isInvoke = false);
  void StopRoutinesOf(const Behaviour* owner, bool invokesOnly = false);
  bool HasInvokes(const Behaviour* owner) const;

  // --- application ---
  // Calls OnApplicationQuit on every component.
  void Quit();
  void SetPaused(bool paused);  // OnApplicationPause
  bool quitRequested = false;

 private:
  friend struct WorldInternals;
  friend class Transform;
  // For GameObject, Transform and the scene loader (through WorldInternals).
  GameObject* NewObject(std::string name, Transform* parent);
  void OnComponentAttached(Component* c);
  void ActivateCreated(const std::vector<GameObject*>& created);
  void OnHierarchyActivityChanged(GameObject* go, bool nowActive);
  // For loaders: state set before an object is released, without hooks.
  Component* AttachLoaded(GameObject* go, const TypeInfo* type);
  void SetLoadedState(GameObject* go, bool activeSelf, int layer);
  void SetLoadedEnabled(Behaviour* b, bool enabled);
  // Frees objects that were never released, without hooks.
  void Discard(const std::vector<GameObject*>& objects);

  World();
  void RunHooks(uint32_t bit);
  void DestroyDueDelayed();
  void MergePendingLists();
  void RunPendingStarts();
  void ResumeRoutines(int phase);
  void ProcessDestroyQueue();
  void Activate(GameObject* go);
  void Deactivate(GameObject* go);
  void MarkDestroying(GameObject* go);
  void MarkDestroying(Component* c);
  void FireDisable(Component* c);
  void FireEnable(Component* c);
  void FreeObject(GameObject* go);
  bool DoLoadScene(const std::string& name, int index, std::string* error);

  std::shared_ptr<IClock> clock_;
  double lastNow_ = 0;
  double accumulator_ = 0;
  uint64_t seq_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> lists_[3];
  std::vector<Component*> pendingLists_[3];
  std::vector<Ref<Component>> pendingStart_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  struct DelayedDestroy {
    double at;
    Ref<Object> target;
  };
  std::vector<DelayedDestroy> delayed_;
  std::vector<Object*> destroyQueue_;
  std::vector<std::string> sceneList_;
  SceneInfo activeScene_;
  std::string pendingScene_;
  int pendingIndex_ = -1;
  bool hasPendingScene_ = false;
  std::string lastLoadError_;
  int nextSceneHandle_ = 1;
  friend class GameObject;
};

// Engine-style free functions over World::Get().
void Destroy(Object* o, float delay = 0);
void DontDestroyOnLoad(GameObject* go);
// Instantiates a template; null (and an error logged) when it fails to load.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent = nullptr);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (auto& go : World::Get().objects()) {
    if (go->IsDestroying()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (auto& c : go->components()) {
      if (c->IsDestroying()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (auto& go : World::Get().objects()) {
    if (go->IsDestroying()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (auto& c : go->components()) {
      if (c->IsDestroying()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
  }
  return nullptr;
}

struct SceneManager {
  static void LoadScene(std::string_view name) { World::Get().LoadScene(name); }
  static void LoadScene(int index) { World::Get().LoadScene(index); }
  static const SceneInfo& GetActiveScene() { return World::Get().activeScene(); }
};

}  // namespace eng
