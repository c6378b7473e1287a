/*
 * Turns device reports into input state that holds still for a whole frame. InputFeed's setters
 * write the feed half of one shared State; Input::Sample moves that into the frame half, applies
 * queued key changes and steps the smoothed axes; the Input getters answer from the frame half.
 * Sample has to run once per frame before the getters are read, because the down and up queries
 * compare this frame's keys with those of the Sample before. Axes come from a JSON map, read on
 * first use from input.json, or from the built-in text when that file is absent or rejected.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace {

using json = nlohmann::json;
constexpr size_t kKeys = size_t(KeyCode::Count);

struct KeyNames {
  const char* enumName;
  const char* inputName;
};
// Expanded from the same list as the KeyCode enum, so entry i describes KeyCode(i) and entry 0 is
// None. Code below indexes it by key without a search.
constexpr KeyNames kKeyNames[] = {
#define ENG_KEY_NAME(e, s) {#e, s},
    ENG_KEYCODES(ENG_KEY_NAME)
#undef ENG_KEY_NAME
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The desktop keyboard: arrows and WASD steer, space is the handbrake.
constexpr const char* kDefaultMap = R"({"axes": [
  {"name": "Horizontal", "negative": ["left", "a"], "positive": ["right", "d"], "gravity": 3, "sensitivity": 3, "dead": 0.001, "snap": true},
  {"name": "Vertical", "negative": ["down", "s"], "positive": ["up", "w"], "gravity": 3, "sensitivity": 3, "dead": 0.001, "snap": true},
  {"name": "Jump", "positive": ["space"], "gravity": 1000, "sensitivity": 1000, "dead": 0.001},
  {"name": "Handbrake", "positive": ["space"], "gravity": 1000, "sensitivity": 1000, "dead": 0.001},
  {"name": "Submit", "positive": ["return", "enter"], "gravity": 1000, "sensitivity": 1000, "dead": 0.001},
  {"name": "Cancel", "positive": ["escape"], "gravity": 1000, "sensitivity": 1000, "dead": 0.001},
  {"name": "Fire1", "positive": ["left ctrl", "mouse 0"], "gravity": 1000, "sensitivity": 1000, "dead": 0.001},
  {"name": "ChangeCamera", "positive": ["c"], "gravity": 1000, "sensitivity": 1000, "dead": 0.001},
  {"name": "Mouse X", "mouse": "x", "sensitivity": 0.1},
  {"name": "Mouse Y", "mouse": "y", "sensitivity": 0.1},
  {"name": "Mouse ScrollWheel", "mouse": "wheel", "sensitivity": 0.1}
]})";

struct Axis {
  std::string name;
  std::vector<KeyCode> positive, negative;
  // Rates are per second: sensitivity moves the value towards the held direction, gravity back to
  // 0 once no direction is held. At 3 a full press takes a third of a second; at 1000 one frame of
  // 1/60 s allows a step of about 16.7, so the value reaches 1 at once.
  float gravity = 3, sensitivity = 3, dead = 0.001f;
  bool snap = false, invert = false;
  // A mouse axis reads the pointer's move (or the wheel's turn) this frame
  // times its sensitivity, unsmoothed and unclamped, instead of keys.
  enum class Mouse { None, X, Y, Wheel } mouse = Mouse::None;
  // Smoothed value carried from frame to frame; Sample steps it and GetAxis reads it.
  float value = 0;
};

struct PendingKey {
  KeyCode key;
  bool down;
};

// A finger stays in the feed until Sample has reported its end, so ending a touch sets flags and
// removes nothing. A cancel sets both ended and canceled.
struct FeedTouch {
  int id;
  Vector2 pos;
  Vector2 lastPos;
  bool began = true;  // not yet reported
  bool ended = false;
  bool canceled = false;
};

struct State {
  // Feed side.
  std::array<bool, kKeys> feedKeys{};
  // Key changes in the order they were reported, waiting for a frame that can show them.
  std::vector<PendingKey> pendingKeys;
  Vector2 feedMouse{0, 0};
  // Adds up between frames, unlike the pointer position, where the latest report wins.
  Vector2 feedScroll{0, 0};
  Vector3 feedAccel{0, 0, 0};
  std::vector<FeedTouch> feedTouches;
  // Frame side.
  std::array<bool, kKeys> keys{}, prevKeys{};
  Vector2 mouse{0, 0}, prevMouse{0, 0};
  Vector2 scroll{0, 0};
  Vector3 accel{0, 0, 0};
  std::vector<Touch> touches;
  std::vector<Axis> axes;
  bool mapLoaded = false;
  double lastNow = 0;
  // Names already reported as unknown, so a lookup repeated every frame logs once. std::less<>
  // allows searching by string_view without building a string.
  std::set<std::string, std::less<>> warned;
};

State& S() {
  static State s;
  return s;
}

// All or nothing: axes are built in a local list and `out` is assigned after the last one passes,
// so a bad entry leaves the caller's list untouched.
bool ParseMap(const std::string& text, const std::string& where, std::vector<Axis>& out, std::string& error) {
  // The final false makes malformed text yield a discarded value instead of an exception.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("axes") || !j["axes"].is_array()) {
    error = where + ": expected {\"axes\": [...]}";
    return false;
  }
  std::vector<Axis> axes;
  for (size_t i = 0; i < j["axes"].size(); ++i) {
    const json& a = j["axes"][i];
    std::string at = where + ": axes[" + std::to_string(i) + "]";
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) {
      error = at + ": an axis needs a \"name\"";
      return false;
    }
    Axis ax;
    ax.name = a["name"].get<std::string>();
    at += " '" + ax.name + "'";
    for (auto it = a.begin(); it != a.end(); ++it) {
      const std::string& k = it.key();
      const json& v = *it;
      if (k == "name") continue;
      if (k == "positive" || k == "negative") {
        if (!v.is_array()) {
          error = at + ": field '" + k + "': expected a list of key names";
          return false;
        }
        for (auto& kn : v) {
          // KeyFromName answers None for "none" as well, so a map can't list that name as a key.
          KeyCode kc = kn.is_string() ? KeyFromName(kn.get<std::string>()) : KeyCode::None;
          if (kc == KeyCode::None) {
            error = at + ": field '" + k + "': unknown key " + kn.dump();
            return false;
          }
          (k == "positive" ? ax.positive : ax.negative).push_back(kc);
        }
      } else if (k == "gravity" || k == "sensitivity" || k == "dead") {
        if (!v.is_number() || v.get<double>() < 0) {
          error = at + ": field '" + k + "': expected a number >= 0";
          return false;
        }
        (k == "gravity" ? ax.gravity : k == "sensitivity" ? ax.sensitivity : ax.dead) = v.get<float>();
      } else if (k == "mouse") {
        const std::string m = v.is_string() ? v.get<std::string>() : "";
        if (m != "x" && m != "y" && m != "wheel") {
          error = at + ": field 'mouse': expected \"x\", \"y\" or \"wheel\"";
          return false;
        }
        ax.mouse = m == "x" ? Axis::Mouse::X : m == "y" ? Axis::Mouse::Y : Axis::Mouse::Wheel;
      } else if (k == "snap" || k == "invert") {
        if (!v.is_boolean()) {
          error = at + ": field '" + k + "': expected true or false";
          return false;
        }
        (k == "snap" ? ax.snap : ax.invert) = v.get<bool>();
      } else {
        // Unknown fields are refused, so a misspelt one is reported instead of quietly leaving its
        // default in force.
        error = at + ": unknown field '" + k + "'";
        return false;
      }
    }
    axes.push_back(std::move(ax));
  }
  out = std::move(axes);
  return true;
}

// LoadMap and UseDefaultMap set mapLoaded too, so a map installed earlier is not replaced here.
// ResetInput clears the flag, and the next use reads the file again.
void EnsureMap() {
  State& s = S();
  if (s.mapLoaded) return;
  s.mapLoaded = true;
  const std::string file = Assets::Path("input.json");
  std::error_code ec;
  // An absent file falls back without a message; one that exists but fails to load logs why first.
  if (std::filesystem::exists(file, ec)) {
    std::string err;
    if (Input::LoadMap(file, &err)) return;
    Log::Error(err + " (using the built-in keyboard map)");
  }
  Input::UseDefaultMap();
}

// The pointer leads into State::axes and dies when the map is replaced, so use it at once and
// don't store it. With duplicate names the first axis wins.
const Axis* FindAxis(std::string_view name) {
  EnsureMap();
  State& s = S();
  for (auto& a : s.axes)
    if (a.name == name) return &a;
  if (!s.warned.count(name)) {
    s.warned.emplace(name);
    Log::Error("Input: axis '" + std::string(name) + "' is not set up");
  }
  return nullptr;
}

bool AnyHeld(const std::vector<KeyCode>& ks, const std::array<bool, kKeys>& st) {
  for (KeyCode k : ks)
    if (st[size_t(k)]) return true;
  return false;
}

float RawOf(const Axis& a) {
  const State& s = S();
  if (a.mouse != Axis::Mouse::None) {
    const float d = a.mouse == Axis::Mouse::X ? s.mouse.x - s.prevMouse.x
                    : a.mouse == Axis::Mouse::Y ? s.mouse.y - s.prevMouse.y
                                                : s.scroll.y;
    return (a.invert ? -d : d) * a.sensitivity;
  }
  // Opposite directions cancel: left and right held together give 1 - 1 = 0. Several keys on one
  // side still count as 1.
  float v = (AnyHeld(a.positive, s.keys) ? 1.0f : 0.0f) - (AnyHeld(a.negative, s.keys) ? 1.0f : 0.0f);
  return a.invert ? -v : v;
}

KeyCode KeyOrError(std::string_view name) {
  KeyCode k = KeyFromName(name);
  if (k == KeyCode::None) {
    State& s = S();
    if (!s.warned.count(name)) {
      s.warned.emplace(name);
      Log::Error("Input: no key named '" + std::string(name) + "'");
    }
  }
  return k;
}

// Guards every array index made from a caller's KeyCode; None and Count are both refused.
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

// Replacing the whole State also drops queued changes, touches, the map and the warned names, and
// puts lastNow back to 0.
void ResetInput() { S() = State(); }
ENG_STATIC_RESET(ResetInput);


}  // namespace

// "LeftShift" matches through the lowered enum name and "left shift" through the input name. The
// search starts at 1, past None.
KeyCode KeyFromName(std::string_view name) {
  const std::string l = Lower(name);
  for (size_t i = 1; i < std::size(kKeyNames); ++i)
    if (l == kKeyNames[i].inputName || l == Lower(kKeyNames[i].enumName)) return KeyCode(i);
  return KeyCode::None;
}

const char* KeyName(KeyCode k) { return ValidKey(k) ? kKeyNames[size_t(k)].inputName : "none"; }

// Keys and pointer are updated before the axes, since RawOf reads both of them from the frame
// half.
void Input::Sample() {
  State& s = S();
  EnsureMap();
  // The difference is clamped to 0..1/3 s: after a 2 s stall an axis with gravity 3 moves by at
  // most 1, and a clock set back gives 0.
  const double now = World::Get().clock().Now();
  // Clocks start at 0 with the world; a long stall is not a long key press.
  float dt = float(std::clamp(now - s.lastNow, 0.0, 1.0 / 3.0));
  s.lastNow = now;

  // Keys: one change per key per frame, so a press and release between two
  // frames is seen down in one and up in the next.
  s.prevKeys = s.keys;
  // Marks keys that have had their one change this frame. With Space down, Space up queued, the
  // first Sample applies the down and keeps the up; the second applies the up. GetKeyDown is true
  // after the first, GetKeyUp after the second.
  std::array<bool, kKeys> changed{};
  // The changes left for later frames move to the front, in order, and the
  // queue keeps its storage: a key press costs no allocation.
  size_t later = 0;
  for (size_t i = 0; i < s.pendingKeys.size(); ++i) {
    const PendingKey e = s.pendingKeys[i];
    size_t k = size_t(e.key);
    if (changed[k]) {
      s.pendingKeys[later++] = e;
      continue;
    }
    if (s.keys[k] != e.down) {
      s.keys[k] = e.down;
      changed[k] = true;
    }
  }
  s.pendingKeys.resize(later);

  // Must precede the copy below, or every mouse axis would read a move of 0.
  s.prevMouse = s.mouse;
  s.mouse = s.feedMouse;
  s.scroll = s.feedScroll;
  // Consumed here, so a wheel turn shows in one frame only. Acceleration is not cleared and holds
  // until the next report.
  s.feedScroll = {0, 0};
  s.accel = s.feedAccel;

  s.touches.clear();
  for (auto it = s.feedTouches.begin(); it != s.feedTouches.end();) {
    Touch t;
    t.fingerId = it->id;
    t.position = it->pos;
    t.deltaTime = dt;
    // Tested before `ended`, so a tap that is already over is reported as Began, stays in the feed
    // and ends on the next Sample. Moves made before this first report are folded into the
    // starting position, with no delta.
    if (it->began) {
      t.phase = TouchPhase::Began;
      it->began = false;
      it->lastPos = it->pos;
    } else {
      // Measured from the position last reported: (10, 10) to (14, 10) gives (4, 0) and Moved. An
      // ending touch carries its last move too.
      t.deltaPosition = it->pos - it->lastPos;
      it->lastPos = it->pos;
      if (it->ended) t.phase = it->canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      else t.phase = (t.deltaPosition == Vector2(0, 0)) ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    s.touches.push_back(t);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) it = s.feedTouches.erase(it);
    else ++it;
  }

  for (auto& a : s.axes) {
    if (a.mouse != Axis::Mouse::None) {
      a.value = RawOf(a);
      continue;
    }
    float target = RawOf(a);
    if (target != 0) {
      // Snap drops the old direction at once. From 0.8 with the opposite key held, sensitivity 3
      // and a 1/60 s frame, the value becomes -0.05; without snap it would be 0.75 and still have
      // to cross zero.
      if (a.snap && a.value * target < 0) a.value = 0;
      a.value = Mathf::MoveTowards(a.value, target, a.sensitivity * dt);
    } else {
      a.value = Mathf::MoveTowards(a.value, 0, a.gravity * dt);
    }
  }
}

int Input::touchCount() { return int(S().touches.size()); }
const std::vector<Touch>& Input::touches() { return S().touches; }
Touch Input::GetTouch(int i) {
  auto& t = S().touches;
  if (i < 0 || size_t(i) >= t.size()) {
    Log::Error("Input.GetTouch: index " + std::to_string(i) + " out of " + std::to_string(t.size()));
    return {};
  }
  return t[size_t(i)];
}

bool Input::GetKey(KeyCode k) { return ValidKey(k) && S().keys[size_t(k)]; }
// True for a single frame per press, because the next Sample copies keys into prevKeys.
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && S().keys[size_t(k)] && !S().prevKeys[size_t(k)]; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && !S().keys[size_t(k)] && S().prevKeys[size_t(k)]; }
bool Input::GetKey(std::string_view n) { return GetKey(KeyOrError(n)); }
bool Input::GetKeyDown(std::string_view n) { return GetKeyDown(KeyOrError(n)); }
bool Input::GetKeyUp(std::string_view n) { return GetKeyUp(KeyOrError(n)); }
// Mouse buttons are KeyCodes as well, so they count here.
bool Input::anyKey() {
  for (size_t k = 1; k < kKeys; ++k)
    if (S().keys[k]) return true;
  return false;
}
bool Input::anyKeyDown() {
  for (size_t k = 1; k < kKeys; ++k)
    if (S().keys[k] && !S().prevKeys[k]) return true;
  return false;
}

// Relies on Mouse0 to Mouse2 being adjacent in ENG_KEYCODES. Other button numbers become None,
// which reads as false and is ignored by SetKey.
static KeyCode MouseKey(int b) { return b >= 0 && b <= 2 ? KeyCode(int(KeyCode::Mouse0) + b) : KeyCode::None; }
bool Input::GetMouseButton(int b) { return GetKey(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return GetKeyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return GetKeyUp(MouseKey(b)); }
Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

float Input::GetAxis(std::string_view name) {
  const Axis* a = FindAxis(name);
  if (!a) return 0;
  // The dead zone affects the answer alone; the stored value keeps moving, and values outside the
  // zone are not rescaled.
  return std::abs(a->value) < a->dead ? 0.0f : a->value;
}
// Worked out afresh from the frame's keys, skipping smoothing and dead zone. A mouse axis gives
// its scaled move, the same as GetAxis outside the dead zone.
float Input::GetAxisRaw(std::string_view name) {
  const Axis* a = FindAxis(name);
  return a ? RawOf(*a) : 0.0f;
}
bool Input::GetButton(std::string_view name) {
  const Axis* a = FindAxis(name);
  return a && AnyHeld(a->positive, S().keys);
}
// The positive keys act as one button: with "return" held, pressing "enter" gives no second down
// on Submit, and the up comes when both are released.
bool Input::GetButtonDown(std::string_view name) {
  const Axis* a = FindAxis(name);
  return a && AnyHeld(a->positive, S().keys) && !AnyHeld(a->positive, S().prevKeys);
}
bool Input::GetButtonUp(std::string_view name) {
  const Axis* a = FindAxis(name);
  return a && !AnyHeld(a->positive, S().keys) && AnyHeld(a->positive, S().prevKeys);
}

Vector3 Input::acceleration() { return S().accel; }

bool Input::LoadMap(const std::string& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::string err;
  if (!in) {
    err = file + ": cannot read";
  } else {
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<Axis> axes;
    if (ParseMap(ss.str(), file, axes, err)) {
      // The new axes start from value 0, so any smoothing in progress is lost.
      S().axes = std::move(axes);
      S().mapLoaded = true;
      return true;
    }
  }
  if (error) *error = err;
  return false;
}

void Input::UseDefaultMap() {
  std::string err;
  std::vector<Axis> axes;
  // The built-in text goes through the same parser as a file, so edits to it must keep to known
  // fields and key names.
  ParseMap(kDefaultMap, "built-in input map", axes, err);
  S().axes = std::move(axes);
  S().mapLoaded = true;
}

std::vector<std::string> Input::axisNames() {
  EnsureMap();
  std::vector<std::string> out;
  for (auto& a : S().axes) out.push_back(a.name);
  return out;
}

bool InputFeed::SetKey(std::string_view name, bool down) {
  KeyCode k = KeyFromName(name);
  if (k == KeyCode::None) return false;
  SetKey(k, down);
  return true;
}
void InputFeed::SetKey(KeyCode k, bool down) {
  if (!ValidKey(k)) return;
  State& s = S();
  // feedKeys holds the last reported state, not the sampled one. Repeats from a held key queue
  // nothing, so the queued changes of a key alternate between down and up.
  if (s.feedKeys[size_t(k)] == down) return;
  s.feedKeys[size_t(k)] = down;
  s.pendingKeys.push_back({k, down});
}
void InputFeed::SetMouseButton(int b, bool down) { SetKey(MouseKey(b), down); }
void InputFeed::SetMousePosition(const Vector2& p) { S().feedMouse = p; }
void InputFeed::AddMouseScroll(const Vector2& d) { S().feedScroll += d; }
void InputFeed::SetTilt(float x) { S().feedAccel.x = x; }
void InputFeed::SetAcceleration(const Vector3& a) { S().feedAccel = a; }

// Skips ended touches, so a finger id can begin again before its earlier touch has been reported
// as over; both then sit in the feed as separate entries.
static FeedTouch* FindFeedTouch(int id) {
  for (auto& t : S().feedTouches)
    if (t.id == id && !t.ended) return &t;
  return nullptr;
}

void InputFeed::TouchBegin(int id, const Vector2& p) {
  if (FeedTouch* t = FindFeedTouch(id)) {
    t->pos = p;  // already down: a move
    return;
  }
  S().feedTouches.push_back({id, p, p});
}
void InputFeed::TouchMove(int id, const Vector2& p) {
  if (FeedTouch* t = FindFeedTouch(id)) t->pos = p;
  else Log::Warning("InputFeed: move of finger " + std::to_string(id) + " that is not down");
}
void InputFeed::TouchEnd(int id) {
  if (FeedTouch* t = FindFeedTouch(id)) t->ended = true;
}
void InputFeed::TouchCancel(int id) {
  if (FeedTouch* t = FindFeedTouch(id)) t->ended = t->canceled = true;
}
// Goes through SetKey, so held keys are released by queued changes and GetKeyUp still sees them.
// Touches stay until Sample reports them as canceled.
void InputFeed::ReleaseAll() {
  for (size_t k = 1; k < kKeys; ++k) SetKey(KeyCode(k), false);
  for (auto& t : S().feedTouches) t.ended = t.canceled = true;
}

}  // namespace eng
