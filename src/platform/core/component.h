#pragma once
// Components and behaviours: the hooks the frame calls on scene objects.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;
class RoutineHandle;
class Routine;

// Which hooks a type overrides, so the frame only visits what needs visiting.
enum HookBits : uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  // The registered type, or null for a type that never registered.
  const TypeInfo* type() const { return type_; }
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // A behaviour answers its flag; plain components are always enabled.
  virtual bool enabled() const { return true; }
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Hooks. All are empty by default.
  // Once, when its object is first active in the hierarchy, enabled or not:
  // the whole scene or template is built and its references are set, but
  // other components may not have woken yet.
  virtual void Awake() {}
  // Each time it becomes enabled on an active object; the first time right
  // after its own Awake.
  virtual void OnEnable() {}
  // Once, before its first FixedUpdate or Update, while enabled: every
  // component loaded with it has woken.
  virtual void Start() {}
  // Every physics step, before the world steps, with deltaTime the fixed step.
  virtual void FixedUpdate() {}
  // Once a frame, after the frame's physics steps and their contacts.
  virtual void Update() {}
  // Once a frame, after every Update, the routines and the animators.
  virtual void LateUpdate() {}
  // Each time it stops being enabled or active after an OnEnable, and at once
  // on Destroy.
  virtual void OnDisable() {}
  // At the end of the frame it was destroyed in, if it ever woke; no other
  // hook follows.
  virtual void OnDestroy() {}
  // After a physics step, triggers before collisions, enter, stay, exit; they
  // reach disabled components too.
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  // From the object's animator with an IK pass, after it has posed the frame.
  virtual void OnAnimatorIK(int /*layer*/) {}
  // When the application goes to or comes back from the background.
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Once, when the application is asked to quit, before anything is freed.
  virtual void OnApplicationQuit() {}

 protected:
  Component() = default;

 private:
  friend class World;
  friend class GameObject;
  friend struct ComponentOrder;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t creationSeq_ = 0;
  int executionOrder_ = 0;
  uint32_t hooks_ = 0;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledFired_ = false;  // OnEnable delivered and OnDisable not yet
};

// A component with an enabled flag and routines.
class Behaviour : public Component {
 public:
  bool enabled() const override { return enabled_; }
  void SetEnabled(bool e);

  // Runs the routine at once up to its first wait. The routine belongs to this
  // behaviour: it stops when the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(const RoutineHandle& h);
  void StopAllRoutines();

  // Calls f after `delay` seconds of game time.
  RoutineHandle Invoke(std::function<void()> f, float delay);
  // Calls f after `delay`, then every `period` seconds of game time.
  RoutineHandle InvokeRepeating(std::function<void()> f, float delay, float period);
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class World;
  bool enabled_ = true;
};

// Spelled in a type to run before (lower) or after (higher) others.
//   static constexpr int kExecutionOrder = -50;
template <class T>
constexpr int ExecutionOrderOf() {
  if constexpr (requires { T::kExecutionOrder; }) {
    return T::kExecutionOrder;
  } else {
    return 0;
  }
}

template <class T>
constexpr uint32_t HookMaskOf() {
  uint32_t m = 0;
  if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  return m;
}

}  // namespace eng
