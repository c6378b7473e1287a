#pragma once
// Animators as state machines: parameters, states with lengths, transitions
// on parameters, events at times in a state that call methods on the
// object's components, a state query, and inverse-kinematics targets.
// Transitions are instant (no blending): the model keeps what the game reads.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  template <class V>
  void Visit(V& v) {
    v.field("name", name);
    v.field("type", type);
    v.field("defaultFloat", defaultFloat);
    v.field("defaultInt", defaultInt);
    v.field("defaultBool", defaultBool);
  }
};

// The optional argument of an event, any JSON value ("arg": 3).
struct AnimationEventArg {
  std::shared_ptr<const std::string> json;  // null: none
};
void ReadValue(const nlohmann::json& j, AnimationEventArg& out, LoadContext& ctx);

struct AnimationEvent {
  float time = 0;         // seconds into the state
  std::string function;  // a method listed by a component on the object
  AnimationEventArg arg;
  template <class V>
  void Visit(V& v) {
    v.field("time", time);
    v.field("function", function);
    v.field("arg", arg);
  }
};

// A pose key of a track: the property's value at a time in the state.
struct AnimationKey {
  float time = 0;  // seconds into the state
  Vector3 value{0, 0, 0};
  template <class V>
  void Visit(V& v) {
    v.field("time", time);
    v.field("value", value);
  }
};

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale };

// Moves one transform below the animator's object (path "" is the object
// itself) while its state plays: the keys are interpolated linearly and held
// at their ends, so doors, bonnets and camera moves are scene data.
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<AnimationKey> keys;  // in time order
  Vector3 Sample(float t) const;
  template <class V>
  void Visit(V& v) {
    v.field("path", path);
    v.field("property", property);
    v.field("keys", keys);
  }
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // seconds at speed 1
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;
  std::vector<AnimationTrack> tracks;
  template <class V>
  void Visit(V& v) {
    v.field("name", name);
    v.field("tag", tag);
    v.field("length", length);
    v.field("loop", loop);
    v.field("speed", speed);
    v.field("events", events);
    v.field("tracks", tracks);
  }
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
  template <class V>
  void Visit(V& v) {
    v.field("parameter", parameter);
    v.field("mode", mode);
    v.field("threshold", threshold);
  }
};

struct AnimatorTransition {
  static constexpr const char* kAnyState = "AnyState";
  std::string from;  // a state name, or "AnyState"
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time in `from`
  bool canTransitionToSelf = false;  // any-state transitions only
  template <class V>
  void Visit(V& v) {
    v.field("from", from);
    v.field("to", to);
    v.field("conditions", conditions);
    v.field("hasExitTime", hasExitTime);
    v.field("exitTime", exitTime);
    v.field("canTransitionToSelf", canTransitionToSelf);
  }
};

// <path>.controller.json holding these fields; shared by animators.
class AnimatorController : public Resource {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // the first state when empty
  // Empty when consistent, else what is wrong.
  std::string Validate() const;
  template <class V>
  void Visit(V& v) {
    v.field("parameters", parameters);
    v.field("states", states);
    v.field("transitions", transitions);
    v.field("defaultState", defaultState);
  }
};

struct AnimatorStateInfo {
  std::string name;
  std::string tag;
  float length = 0;          // seconds, at the state's speed
  float normalizedTime = 0;  // whole part counts the loops done
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view n) const { return !name.empty() && name == n; }
  bool IsTag(std::string_view t) const { return !tag.empty() && tag == t; }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };

class Animator : public Behaviour {
 public:
  // A shared controller, or the states written on the animator itself.
  std::shared_ptr<AnimatorController> controller;
  AnimatorController inlineController;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // Calls OnAnimatorIK(0) on the object's components every update.
  bool ikPass = false;
  // Otherwise a disabled animator starts over (default state and
  // parameters) when enabled again.
  bool keepAnimatorStateOnDisable = false;

  // Animators run after every Update, before LateUpdate.
  static constexpr int kExecutionOrder = 10000;

  bool hasController() const { return !Active().states.empty(); }
  void SetController(std::shared_ptr<AnimatorController> c);

  // A parameter the controller lacks is warned about (once) and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int v);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Layer 0 is the only layer; another logs an error and reads empty.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool IsInTransition(int) const { return false; }
  int layerCount() const { return 1; }
  // Jumps to a state; false (and a warning) for an unknown one.
  bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
  // Back to the default state and parameter defaults.
  void Rebind();

  // IK targets, set from OnAnimatorIK; after it the limbs are bent to reach
  // them (a two-bone solve per limb, the hints choosing the bend).
  void SetIKPosition(AvatarIKGoal g, const Vector3& p) { ik_[size_t(g)].position = p; }
  void SetIKRotation(AvatarIKGoal g, const Quaternion& q) { ik_[size_t(g)].rotation = q; }
  void SetIKPositionWeight(AvatarIKGoal g, float w) { ik_[size_t(g)].positionWeight = Mathf::Clamp01(w); }
  void SetIKRotationWeight(AvatarIKGoal g, float w) { ik_[size_t(g)].rotationWeight = Mathf::Clamp01(w); }
  Vector3 GetIKPosition(AvatarIKGoal g) const { return ik_[size_t(g)].position; }
  Quaternion GetIKRotation(AvatarIKGoal g) const { return ik_[size_t(g)].rotation; }
  float GetIKPositionWeight(AvatarIKGoal g) const { return ik_[size_t(g)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal g) const { return ik_[size_t(g)].rotationWeight; }
  void SetIKHintPosition(AvatarIKHint h, const Vector3& p) { hints_[size_t(h)].position = p; }
  void SetIKHintPositionWeight(AvatarIKHint h, float w) { hints_[size_t(h)].positionWeight = Mathf::Clamp01(w); }
  Vector3 GetIKHintPosition(AvatarIKHint h) const { return hints_[size_t(h)].position; }
  float GetIKHintPositionWeight(AvatarIKHint h) const { return hints_[size_t(h)].positionWeight; }
  void SetLookAtPosition(const Vector3& p) { lookAt_ = p; }
  void SetLookAtWeight(float w) { lookAtWeight_ = Mathf::Clamp01(w); }
  Vector3 lookAtPosition() const { return lookAt_; }
  float lookAtWeight() const { return lookAtWeight_; }

  // Advances by dt seconds of the animator's own time (speed applied here):
  // takes at most one transition, moves the state's clock, fires the events
  // passed, then the IK pass. The frame calls it from Update.
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("controller", controller);
    v.field("parameters", inlineController.parameters);
    v.field("states", inlineController.states);
    v.field("transitions", inlineController.transitions);
    v.field("defaultState", inlineController.defaultState);
    v.field("speed", speed);
    v.field("updateMode", updateMode);
    v.field("ikPass", ikPass);
    v.field("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
    v.method("SetTrigger", &Animator::SetTriggerByName);
    v.method("Rebind", &Animator::Rebind);
  }

 private:
  struct Param {
    AnimatorParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct IKGoal {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };
  void SetTriggerByName(std::string name) { SetTrigger(name); }
  const AnimatorController& Active() const { return controller ? *controller : inlineController; }
  void EnsureBuilt();
  void Reset();
  Param* Find(std::string_view name, const char* op) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Enter(int state);
  void FireEvents(double from, double to, bool includeFrom);
  void ApplyTracks();
  const AnimatorState* Current() const;

  const AnimatorController* built_ = nullptr;
  size_t builtStates_ = 0;
  std::vector<std::pair<std::string, Param>> params_;
  int state_ = -1;
  double time_ = 0;  // seconds in the current state, growing across loops
  bool justEntered_ = false;
  bool resetOnEnable_ = false;
  std::array<IKGoal, 4> ik_{};
  std::array<IKGoal, 4> hints_{};
  // The limbs the IK goals move, found by bone name ("LeftUpperArm",
  // "LeftLowerArm", "LeftHand", ...) among the active objects below, with
  // their rest turns: each pass starts from rest, so weights blend from it.
  struct Limb {
    std::array<Ref<Transform>, 3> bones;
    std::array<Quaternion, 3> rest{};
    bool posed = false;
  };
  std::array<Limb, 4> limbs_{};
  void RunIKPass();
  void ApplyIK();
  Vector3 lookAt_{0, 0, 0};
  float lookAtWeight_ = 0;
  mutable std::vector<std::string> warned_;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::AnimatorParameterType, "Float", "Int", "Bool", "Trigger");
ENG_ENUM_NAMES(eng::ConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual");
ENG_ENUM_NAMES(eng::AnimatorUpdateMode, "Normal", "UnscaledTime");
ENG_ENUM_NAMES(eng::AnimatedProperty, "localPosition", "localEulerAngles", "localScale");
