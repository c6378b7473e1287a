#pragma once
// UI controls: pointer handling, buttons, toggles, sliders, dropdowns, input
// fields and event triggers. Bindings set in scene data are EventLists.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/signal.h"
#include "platform/math/mathf.h"

namespace eng {

class Graphic;
class RectTransform;
class Text;

struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0, 0};       // screen pixels
  Vector2 delta{0, 0};          // since the last drag event
  Vector2 pressPosition{0, 0};
};

// Mixed into a component that takes pointer events; UI::PointerDown and
// friends deliver them to every enabled handler on the object hit.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

// Base of the controls: the interactable flag and the pressed state.
class Selectable : public Behaviour, public PointerHandler {
 public:
  bool interactable = true;
  // Its own flag, and every canvas group above lets it.
  bool IsInteractable() const;
  // Held down by a pointer (hold-to-act buttons read this).
  bool isPressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override { pressed_ = false; }

  template <class V>
  void Visit(V& v) {
    v.field("interactable", interactable);
  }

 protected:
  // Active, enabled and interactable.
  bool Usable() const { return isActiveAndEnabled() && IsInteractable(); }

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  EventList<> onClick;
  // A tap: fires onClick only on an active, enabled, interactable button
  // whose canvas groups are interactable. True when it fired.
  bool Press();
  void OnPointerClick(const PointerEventData&) override { Press(); }

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v.field("onClick", onClick);
    v.method("Press", &Button::Press);
  }
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  EventList<bool> onValueChanged;
  Ref<ToggleGroup> group;
  // Shown while on (the check mark).
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // A tap flips it, unless it is the last one on in a group that must keep one.
  bool Press();
  void OnPointerClick(const PointerEventData&) override { Press(); }
  void OnEnable() override;

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v.field("isOn", isOn_);
    v.field("onValueChanged", onValueChanged);
    v.field("group", group);
    v.field("graphic", graphic);
    v.method("SetIsOn", &Toggle::SetIsOn);
  }

 private:
  void Apply(bool on, bool notify);
  bool isOn_ = true;
};

class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;
  std::vector<Toggle*> members() const;
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
  void SetAllTogglesOff(bool sendCallback = true);
  // Turns the others off when one turns on.
  void NotifyToggleOn(Toggle* t, bool sendCallback = true);

  template <class V>
  void Visit(V& v) {
    v.field("allowSwitchOff", allowSwitchOff);
  }
};

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  EventList<float> onValueChanged;
  // A knob that follows the value along the bar, when set.
  Ref<RectTransform> handleRect;

  // Always within min..max (rounded when wholeNumbers), however those change.
  float value() const;
  // Notifies when the value (as clamped) changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  // A finger on the bar sets the value where it presses and drags.
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v.field("minValue", minValue);
    v.field("maxValue", maxValue);
    v.field("wholeNumbers", wholeNumbers);
    v.field("value", value_);
    v.field("onValueChanged", onValueChanged);
    v.field("handleRect", handleRect);
    v.method("SetValue", &Slider::SetValue);
  }
  void Start() override { PlaceHandle(); }

 private:
  float Clamp(float v) const;
  void SetFromPointer(const Vector2& screen);
  void PlaceHandle();
  float value_ = 0;
};

// A slider over an area: x and y, each 0..1 from the left and the bottom, set
// where a finger presses and drags (a colour box, say).
class BoxSlider : public Selectable {
 public:
  Signal<float, float> onValueChanged;
  // A knob that follows the value over the area, when set.
  Ref<RectTransform> handleRect;

  float x() const { return x_; }
  float y() const { return y_; }
  // Clamped to 0..1; notifies when either changes.
  void SetValue(float x, float y);
  void SetValueWithoutNotify(float x, float y);
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void Start() override { PlaceHandle(); }

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v.field("handleRect", handleRect);
  }

 private:
  void SetFromPointer(const Vector2& screen);
  void PlaceHandle();
  float x_ = 0, y_ = 0;
};

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  EventList<int> onValueChanged;
  // Shows the chosen option, when set.
  Ref<Text> captionText;

  // An index into options (0 when there are none).
  int value() const;
  void SetValue(int v);  // clamped into the options; notifies on change
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();
  void RefreshShownValue();
  void Start() override { RefreshShownValue(); }

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v.field("options", options);
    v.field("value", value_);
    v.field("onValueChanged", onValueChanged);
    v.field("captionText", captionText);
    v.method("SetValue", &Dropdown::SetValue);
  }

 private:
  int value_ = 0;
};

class InputField : public Selectable {
 public:
  // Characters (not bytes); 0 for no limit.
  int characterLimit = 0;
  EventList<std::string> onValueChanged;
  EventList<std::string> onEndEdit;
  // Shows the text, when set.
  Ref<Text> textComponent;

  const std::string& text() const { return text_; }
  // Cut to characterLimit; notifies onValueChanged on change.
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  // What a player typing does: refused when not interactable.
  bool Type(const std::string& more);
  // Editing ends (return pressed, focus lost): onEndEdit with the text.
  void EndEdit();
  // The last character typed taken away.
  bool Backspace();
  // A tap gives the field the keyboard.
  void OnPointerClick(const PointerEventData&) override;
  void OnDisable() override;
  // The field the keyboard types into (null when none).
  static InputField* Focused();
  static void ClearFocus();

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v.field("text", text_);
    v.field("characterLimit", characterLimit);
    v.field("onValueChanged", onValueChanged);
    v.field("onEndEdit", onEndEdit);
    v.field("textComponent", textComponent);
    v.method("SetText", &InputField::SetText);
  }

 private:
  std::string Limit(const std::string& t) const;
  std::string text_;
};

// Pointer events as scene bindings. They fire whatever the interactable flags
// say (a held pedal keeps working under a locked panel); only a hidden object
// or a canvas group that stops raycasts keeps them away.
class EventTrigger : public Behaviour, public PointerHandler {
 public:
  EventList<> onPointerDown;
  EventList<> onPointerUp;
  EventList<> onPointerClick;
  EventList<> onBeginDrag;
  EventList<> onDrag;
  EventList<> onEndDrag;
  bool isPressed() const { return pressed_; }
  const PointerEventData& lastEvent() const { return last_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnDisable() override { pressed_ = false; }

  template <class V>
  void Visit(V& v) {
    v.field("onPointerDown", onPointerDown);
    v.field("onPointerUp", onPointerUp);
    v.field("onPointerClick", onPointerClick);
    v.field("onBeginDrag", onBeginDrag);
    v.field("onDrag", onDrag);
    v.field("onEndDrag", onEndDrag);
  }

 private:
  bool pressed_ = false;
  PointerEventData last_;
};

}  // namespace eng
