/*
 * Plays state machines described by data: a controller is checked, its parameter defaults are
 * copied into the animator, and each update moves one clock through the current state. Everything
 * that reads or changes parameters or states first makes sure this copy matches the active
 * controller, so callers need not wait for Awake. Within an update the order is fixed: a possible
 * transition, the clock, events, tracks, then inverse kinematics. Event receivers may switch state
 * or destroy the object midway, so later steps look the current state up again instead of keeping
 * it.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/anim/two_bone_ik.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

namespace eng {


// Returns the first problem found, or an empty string. States are checked before transitions,
// which refer to them by name.
std::string AnimatorController::Validate() const {
  auto hasState = [this](const std::string& n) {
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == n; });
  };
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    if (s.name.empty()) return "states[" + std::to_string(i) + "] has no name";
    // Written as a negated comparison so that NaN is rejected too; the second test rejects
    // infinity. Zero is allowed and counts as already finished wherever normalised time is
    // computed.
    if (!(s.length >= 0) || !std::isfinite(s.length)) return "state '" + s.name + "': length must be >= 0";
    for (size_t k = 0; k < i; ++k)
      if (states[k].name == s.name) return "two states named '" + s.name + "'";
    for (auto& e : s.events) {
      if (e.function.empty()) return "state '" + s.name + "': an event without a function";
      if (e.time < 0 || e.time > s.length)
        return "state '" + s.name + "': event '" + e.function + "' outside the state";
    }
    for (auto& t : s.tracks) {
      if (t.keys.empty()) return "state '" + s.name + "': a track of '" + t.path + "' without keys";
      // Equal times are allowed: Sample then returns the earlier key at that time and interpolates
      // from the later one just after it, which gives a jump. The negated comparison also rejects
      // NaN.
      for (size_t k = 1; k < t.keys.size(); ++k)
        if (!(t.keys[k].time >= t.keys[k - 1].time))
          return "state '" + s.name + "': the keys of '" + t.path + "' are not in time order";
    }
  }
  if (!defaultState.empty() && !hasState(defaultState)) return "no default state '" + defaultState + "'";
  for (size_t i = 0; i < transitions.size(); ++i) {
    const AnimatorTransition& t = transitions[i];
    std::string at = "transitions[" + std::to_string(i) + "] (" + t.from + " -> " + t.to + ")";
    if (t.from != AnimatorTransition::kAnyState && !hasState(t.from)) return at + ": no state '" + t.from + "'";
    if (!hasState(t.to)) return at + ": no state '" + t.to + "'";
    // ConditionsHold is true for an empty list, so such a transition would be taken at the first
    // update in its source state.
    if (t.conditions.empty() && !t.hasExitTime) return at + ": needs a condition or an exit time";
    for (auto& c : t.conditions) {
      auto p = std::find_if(parameters.begin(), parameters.end(),
                            [&](const AnimatorParameter& x) { return x.name == c.parameter; });
      if (p == parameters.end()) return at + ": no parameter '" + c.parameter + "'";
      // Bool and Trigger live in the flag, Float and Int in the numbers, so If and IfNot suit only
      // the first pair and the comparing modes only the second.
      bool flag = p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
      bool flagMode = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
      if (flag != flagMode) return at + ": condition mode does not suit parameter '" + c.parameter + "'";
      if (p->type == AnimatorParameterType::Trigger && c.mode == ConditionMode::IfNot)
        return at + ": a trigger can only be tested as set";
      if (p->type == AnimatorParameterType::Float &&
          (c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual))
        return at + ": a float cannot be tested for equality";
    }
  }
  for (size_t i = 0; i < parameters.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (parameters[k].name == parameters[i].name) return "two parameters named '" + parameters[i].name + "'";
  return {};
}

// Finds the first key at or after t and interpolates from the one before it. With keys 0 at 0 s
// and 10 at 2 s, t = 0.5 gives a factor of 0.25 and so 2.5. The scan relies on the keys being in
// time order.
Vector3 AnimationTrack::Sample(float t) const {
  if (keys.empty()) return {0, 0, 0};
  if (t <= keys.front().time) return keys.front().value;
  for (size_t k = 1; k < keys.size(); ++k) {
    const AnimationKey &a = keys[k - 1], &b = keys[k];
    if (t > b.time) continue;
    const float span = b.time - a.time;
    return span > 0 ? Vec3::Lerp(a.value, b.value, (t - a.time) / span) : b.value;
  }
  return keys.back().value;
}

// --- the animator ---------------------------------------------------------

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller = std::move(c);
  // Forgetting the built controller makes EnsureBuilt reset even when the same controller is set
  // again.
  built_ = nullptr;
  EnsureBuilt();
}

// Cheap when nothing changed, so it is called from nearly every entry point. The state count is
// compared as well as the address, because states can be added to a controller in place after it
// was built.
void Animator::EnsureBuilt() {
  const AnimatorController& c = Active();
  if (built_ == &c && builtStates_ == c.states.size()) return;
  built_ = &c;
  builtStates_ = c.states.size();
  // A controller that fails validation is only logged and still runs, so the code below copes with
  // unknown names itself.
  if (std::string err = c.Validate(); !err.empty()) {
    Log::Error("Animator on '" + name() + "': " + err);
  }
  Reset();
}

// Drops all parameter values and enters the default state. An empty or unknown default falls back
// to state 0; with no states the index becomes -1, which Advance takes as IK only.
void Animator::Reset() {
  const AnimatorController& c = Active();
  params_.clear();
  for (auto& p : c.parameters) {
    Param v{p.type};
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    // A trigger starts unset whatever its default says, so a reset cannot fire a transition by
    // itself.
    v.b = p.type == AnimatorParameterType::Trigger ? false : p.defaultBool;
    params_.emplace_back(p.name, v);
  }
  int def = c.states.empty() ? -1 : 0;
  for (size_t i = 0; i < c.states.size(); ++i)
    if (c.states[i].name == c.defaultState) def = int(i);
  Enter(def);
}

void Animator::Rebind() {
  built_ = nullptr;
  EnsureBuilt();
}

const AnimatorState* Animator::Current() const {
  const auto& s = Active().states;
  return state_ >= 0 && size_t(state_) < s.size() ? &s[size_t(state_)] : nullptr;
}

// The flag lets the next Advance include an event lying exactly at the entry time, which the
// half-open event window would otherwise leave out.
void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  justEntered_ = true;
}

// The warning is remembered per operation and name, so SetBool and GetBool on the same missing
// parameter warn once each. The returned pointer goes into params_ and is good only until the next
// Reset.
Animator::Param* Animator::Find(std::string_view n, const char* op) const {
  const_cast<Animator*>(this)->EnsureBuilt();
  for (auto& [k, v] : params_)
    if (k == n) return const_cast<Param*>(&v);
  std::string key = std::string(op) + ":" + std::string(n);
  if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
    warned_.push_back(key);
    Log::Warning("Animator on '" + name() + "': " + op + ": no parameter '" + std::string(n) + "'");
  }
  return nullptr;
}

void Animator::SetTrigger(std::string_view n) {
  if (Param* p = Find(n, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(std::string_view n) {
  if (Param* p = Find(n, "ResetTrigger")) p->b = false;
}
void Animator::SetBool(std::string_view n, bool v) {
  if (Param* p = Find(n, "SetBool")) p->b = v;
}
bool Animator::GetBool(std::string_view n) const {
  Param* p = Find(n, "GetBool");
  return p && p->b;
}
void Animator::SetInteger(std::string_view n, int v) {
  if (Param* p = Find(n, "SetInteger")) {
    p->i = v;
    // Both numbers are kept in step, so either getter works on the parameter. SetFloat does the
    // same and truncates towards zero: 2.9 reads back as integer 2.
    p->f = float(v);
  }
}
int Animator::GetInteger(std::string_view n) const {
  Param* p = Find(n, "GetInteger");
  return p ? p->i : 0;
}
void Animator::SetFloat(std::string_view n, float v) {
  if (Param* p = Find(n, "SetFloat")) {
    p->f = v;
    p->i = int(v);
  }
}
float Animator::GetFloat(std::string_view n) const {
  Param* p = Find(n, "GetFloat");
  return p ? p->f : 0.0f;
}
bool Animator::HasParameter(std::string_view n) const {
  const_cast<Animator*>(this)->EnsureBuilt();
  for (auto& [k, v] : params_)
    if (k == n) return true;
  return false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer != 0) {
    Log::Error("Animator on '" + name() + "': no layer " + std::to_string(layer));
    return info;
  }
  const_cast<Animator*>(this)->EnsureBuilt();
  if (const AnimatorState* s = Current()) {
    info.name = s->name;
    info.tag = s->tag;
    info.speed = s->speed;
    info.loop = s->loop;
    // Real duration at the state's speed: a length of 2 at speed 0.5 is reported as 4 seconds.
    info.length = s->speed != 0 ? s->length / std::abs(s->speed) : s->length;
    // The clock already has speed applied, so it is divided by the unscaled length: 3 seconds into
    // a length of 2 gives 1.5, one loop done and half of the next.
    info.normalizedTime = s->length > 0 ? float(time_ / s->length) : 1.0f;
  }
  return info;
}

bool Animator::Play(std::string_view state, int, float normalizedTime) {
  EnsureBuilt();
  const auto& s = Active().states;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == state) {
      Enter(int(i));
      // Set after Enter, which zeroes the clock. A normalised time of 0.25 in a state of length 4
      // starts at 1 second; negative values start at 0.
      time_ = double(std::max(0.0f, normalizedTime)) * s[i].length;
      return true;
    }
  Log::Warning("Animator on '" + name() + "': no state '" + std::string(state) + "'");
  return false;
}

// Every condition must hold, and a missing parameter counts as false. Triggers are only read here;
// they are cleared once the transition is really taken.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (auto& c : t.conditions) {
    const Param* p = nullptr;
    for (auto& [k, v] : params_)
      if (k == c.parameter) p = &v;
    if (!p) return false;
    float num = p->type == AnimatorParameterType::Int ? float(p->i) : p->f;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = p->b;
        break;
      case ConditionMode::IfNot:
        ok = !p->b;
        break;
      case ConditionMode::Greater:
        ok = num > c.threshold;
        break;
      case ConditionMode::Less:
        ok = num < c.threshold;
        break;
      case ConditionMode::Equals:
        // The threshold is rounded to the nearest integer, so 2.6 compares as 3.
        ok = p->i == int(std::lround(c.threshold));
        break;
      case ConditionMode::NotEqual:
        ok = p->i != int(std::lround(c.threshold));
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Fires the events in the window after from, up to and including to, so consecutive steps neither
// repeat nor lose one. In a loop of length 1, a step from 0.9 to 1.1 passes an event at 0 once, as
// k = 1 puts it at 1.0.
void Animator::FireEvents(double from, double to, bool includeFrom) {
  const AnimatorState* s = Current();
  if (!s || s->events.empty() || to < from) return;
  const int stateAtStart = state_;
  struct Due {
    double at;
    const AnimationEvent* e;
  };
  std::vector<Due> due;
  const double len = s->length;
  // Frame times add up in floats: an event within this much of the step's end
  // is due in this step (and so not in the next).
  constexpr double kSlack = 1e-5;
  // An event right at the start of a state just entered is due too.
  from += includeFrom ? -kSlack : kSlack;
  to += kSlack;
  for (auto& e : s->events) {
    if (!s->loop || len <= 0) {
      double at = e.time;
      if (at > from && at <= to) due.push_back({at, &e});
      continue;
    }
    // Every loop passes the event again; a huge step is capped.
    double k0 = std::floor((from - e.time) / len);
    for (double k = std::max(0.0, k0); k <= k0 + 64; ++k) {
      double at = e.time + k * len;
      if (at > to) break;
      if (at > from) due.push_back({at, &e});
    }
  }
  // Events were gathered one by one across loops, so they are put in time order here; those at the
  // same time keep their order in the state.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  // Copied: a receiver may change the controller or destroy the object.
  std::vector<AnimationEvent> events;
  for (auto& d : due) events.push_back(*d.e);
  Ref<GameObject> go = gameObject();
  for (auto& e : events) {
    // Checked before each event, since the previous receiver may have destroyed the object or
    // moved to another state, whose arrival cancels the rest.
    if (!go || go->IsDestroying() || IsDestroying() || state_ != stateAtStart) return;
    bool received = false;
    std::vector<Component*> comps;
    for (auto& c : go->components())
      if (!c->IsDestroying()) comps.push_back(c.get());
    for (Component* c : comps) {
      const TypeInfo* t = c->type();
      // A negative arity means the component does not offer the method. Every component that does
      // gets the call, and only a method with one parameter is handed the argument.
      if (!t || !t->methodArity || t->methodArity(e.function) < 0) continue;
      received = true;
      std::string err;
      if (!InvokeMethod(c, e.function, t->methodArity(e.function) == 1 ? e.arg.json.get() : nullptr, err))
        Log::Error("AnimationEvent '" + e.function + "' on '" + go->name + "': " + err);
    }
    if (!received) Log::Error("AnimationEvent '" + e.function + "' on '" + go->name + "' has no receiver");
  }
}

void Animator::Advance(float dt) {
  EnsureBuilt();
  const AnimatorController& c = Active();
  // A rig with no states (a seated driver) is still posed by its IK.
  if (state_ < 0) {
    RunIKPass();
    return;
  }
  // At most one transition per update; any-state ones first.
  auto fire = [&](const AnimatorTransition& t) {
    // Clears only the triggers this transition tested. A trigger that no transition has used stays
    // set and can fire in a later update.
    for (auto& cond : t.conditions)
      for (auto& [k, v] : params_)
        if (k == cond.parameter && v.type == AnimatorParameterType::Trigger) v.b = false;
    for (size_t i = 0; i < c.states.size(); ++i)
      if (c.states[i].name == t.to) Enter(int(i));
  };
  bool moved = false;
  // The first pass looks at any-state transitions, the second at those of the current state.
  // Within a pass the order in the controller is the priority.
  for (int pass = 0; pass < 2 && !moved; ++pass) {
    for (auto& t : c.transitions) {
      bool any = t.from == AnimatorTransition::kAnyState;
      if ((pass == 0) != any) continue;
      const AnimatorState* cur = Current();
      if (!any && t.from != cur->name) continue;
      // Without this, an any-state condition that stays true would restart its own target at every
      // update.
      if (any && !t.canTransitionToSelf && t.to == cur->name) continue;
      if (t.hasExitTime) {
        // Uses the clock before this update's step, so a state that reaches its end now is left at
        // the next update, after its last events have fired. The clock grows across loops, so an
        // exit time is a minimum: 0.5 also holds at 1.2.
        double nt = cur->length > 0 ? time_ / cur->length : 1.0;
        if (nt + 1e-5 < t.exitTime) continue;
      }
      if (!ConditionsHold(t)) continue;
      fire(t);
      moved = true;
      break;
    }
  }

  const AnimatorState* s = Current();
  // Read after the transition, so a state just entered already advances in this update, at its own
  // speed.
  double step = double(dt) * double(speed) * double(s->speed);
  if (step < 0) step = 0;  // no playing backwards in this model
  double from = time_;
  time_ += step;
  // Taken and cleared before the events fire: a receiver that calls Play sets the flag again, and
  // that must last until the next Advance.
  bool includeFrom = justEntered_;
  justEntered_ = false;
  FireEvents(from, time_, includeFrom);
  ApplyTracks();

  RunIKPass();
}

void Animator::ApplyTracks() {
  const AnimatorState* s = Current();
  if (!s || s->tracks.empty() || !gameObject() || IsDestroying()) return;
  double t = time_;
  // Wraps the growing clock for loops, 2.5 in a length of 1 giving 0.5. Other states run past
  // their end and Sample holds the last key.
  if (s->loop && s->length > 0) t = std::fmod(t, double(s->length));
  for (const AnimationTrack& track : s->tracks) {
    Transform* target = track.path.empty() ? transform() : transform()->Find(track.path);
    // A path that leads nowhere is skipped without a message, and the remaining tracks still
    // apply.
    if (!target) continue;
    const Vector3 v = track.Sample(float(t));
    switch (track.property) {
      case AnimatedProperty::LocalPosition: target->SetLocalPosition(v); break;
      case AnimatedProperty::LocalEulerAngles: target->SetLocalEulerAngles(v); break;
      case AnimatedProperty::LocalScale: target->SetLocalScale(v); break;
    }
  }
}

// Lets the enabled components set goals and hints first, then bends the limbs to them. Goals and
// weights are not cleared between passes, so they stay in force until set again.
void Animator::RunIKPass() {
  if (!ikPass || !gameObject() || IsDestroying()) return;
  std::vector<Component*> comps;
  for (auto& comp : gameObject()->components())
    if (!comp->IsDestroying() && comp->enabled()) comps.push_back(comp.get());
  for (Component* comp : comps) comp->OnAnimatorIK(0);
  ApplyIK();
}

namespace {
// Depth-first search that includes the starting transform. An inactive object hides its whole
// subtree, so the bones of a hidden variant are not found.
Transform* FindActiveBone(Transform* t, std::string_view name) {
  if (!t->gameObject()->activeInHierarchy()) return nullptr;
  if (t->gameObject()->name == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* found = FindActiveBone(t->GetChild(i), name)) return found;
  return nullptr;
}
}  // namespace

void Animator::ApplyIK() {
  // The rows follow the order of AvatarIKGoal, and AvatarIKHint matches it limb by limb: one index
  // picks the bones, the goal and the hint. Reordering one means reordering all three.
  static const char* kBones[4][3] = {{"LeftUpperLeg", "LeftLowerLeg", "LeftFoot"},
                                     {"RightUpperLeg", "RightLowerLeg", "RightFoot"},
                                     {"LeftUpperArm", "LeftLowerArm", "LeftHand"},
                                     {"RightUpperArm", "RightLowerArm", "RightHand"}};
  if (!gameObject()) return;
  for (size_t g = 0; g < 4; ++g) {
    Limb& limb = limbs_[g];
    bool live = true;
    for (auto& b : limb.bones) live = live && b && b->gameObject()->activeInHierarchy();
    if (!live) {
      // A skin variant shown or hidden brings other bones: look again.
      limb = Limb{};
      for (size_t k = 0; k < 3; ++k) {
        // Each bone is sought below the one before it, so the three form a chain. If one is
        // missing the limb is skipped and searched for again at the next pass.
        Transform* found = k == 0 ? FindActiveBone(transform(), kBones[g][k])
                                  : (limb.bones[k - 1] ? FindActiveBone(limb.bones[k - 1], kBones[g][k]) : nullptr);
        if (!found) break;
        limb.bones[k] = found;
        limb.rest[k] = found->localRotation();
      }
      live = limb.bones[2] != nullptr;
    }
    if (!live) continue;
    // Undoes the previous solve. Otherwise a weight of 0.5 would cover half of the remaining
    // distance at every update and creep to the goal. It also returns the limb to rest once when
    // both weights drop to 0.
    if (limb.posed)
      for (size_t k = 0; k < 3; ++k) limb.bones[k]->SetLocalRotation(limb.rest[k]);
    const IKGoal& goal = ik_[g];
    limb.posed = goal.positionWeight > 0 || goal.rotationWeight > 0;
    if (!limb.posed) continue;
    Transform& end = *limb.bones[2];
    if (goal.positionWeight > 0) {
      const Vector3 target = Vec3::Lerp(end.position(), goal.position, goal.positionWeight);
      const IKGoal& hint = hints_[g];
      const Vector3 pole = Vec3::Lerp(limb.bones[1]->position(), hint.position, hint.positionWeight);
      TwoBoneIK::Solve(*limb.bones[0], *limb.bones[1], end, target, hint.positionWeight > 0 ? &pole : nullptr);
    }
    // Done after the solve, because turning the upper bones carries the end bone along and would
    // spoil a rotation set earlier.
    if (goal.rotationWeight > 0) end.SetRotation(Quat::Slerp(end.rotation(), goal.rotation, goal.rotationWeight));
  }
}

void Animator::Awake() { EnsureBuilt(); }

void Animator::OnEnable() {
  // The reset waits until enabling, so parameters set while the animator was disabled are
  // discarded too, unless its state is kept.
  if (resetOnEnable_) {
    resetOnEnable_ = false;
    Rebind();
  }
}

void Animator::OnDisable() {
  if (!keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

void Animator::Update() {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

ENG_REGISTER_COMPONENT(Animator);

}  // namespace eng
