/*
 * Turns pointer events and script calls into control state: presses, on/off flags, slider
 * positions, chosen options and typed text. Pointer input that changes a value first passes
 * Usable(), while setters called from code skip that check. A setter stores a corrected value,
 * updates the linked graphic, knob or text, and only then invokes the change event, so listeners
 * see the finished state; the WithoutNotify variants leave the event out. Toggles also reach their
 * siblings through ToggleGroup, and input fields share one focus slot. EventTrigger stands apart:
 * it forwards events without asking whether it is interactable.
 */
#include "platform/ui/controls.h"

#include "platform/ui/canvas.h"

#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui.h"

namespace eng {

// --- Selectable -----------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable && UI::GroupsAllowInteraction(gameObject()); }

void Selectable::OnPointerDown(const PointerEventData&) {
  if (Usable()) pressed_ = true;
}
// Clears without asking Usable(), so a control locked while held doesn't stay pressed.
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

bool Button::Press() {
  if (!Usable()) return false;
  onClick.Invoke();
  return true;
}

// --- Toggle ---------------------------------------------------------------

void Toggle::Apply(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  if (Graphic* g = graphic.get()) g->SetEnabled(on);
  // The group turns the siblings off before this toggle reports, so with A on and B tapped, A's
  // listeners hear false first and B's hear true after.
  if (on) {
    if (ToggleGroup* tg = group.get()) tg->NotifyToggleOn(this, notify);
  }
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

bool Toggle::Press() {
  if (!Usable()) return false;
  ToggleGroup* tg = group.get();
  if (isOn_ && tg && !tg->allowSwitchOff) return true;  // the group keeps one on
  SetIsOn(!isOn_);
  return true;
}

// Visit hands out isOn_ directly, past Apply, so the graphic and the group are brought into line
// here, without events.
void Toggle::OnEnable() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
  if (isOn_)
    if (ToggleGroup* tg = group.get()) tg->NotifyToggleOn(this, false);
}

std::vector<Toggle*> ToggleGroup::members() const {
  std::vector<Toggle*> out;
  for (Toggle* t : FindObjectsOfType<Toggle>(true))
    if (t->group.get() == this) out.push_back(t);
  return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : members())
    if (t->isOn() && t->isActiveAndEnabled()) out.push_back(t);
  return out;
}

// allowSwitchOff is checked only in Toggle::Press, so this can leave a group with none on.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  for (Toggle* t : members()) {
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
  for (Toggle* t : members()) {
    if (t == on || !t->isOn()) continue;
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
}

// --- Slider ---------------------------------------------------------------

float Slider::Clamp(float v) const {
  // Takes the limits in either order, and replaces NaN and infinities by the lower one before
  // clamping: with limits 10 and 0, 12 gives 10 and NaN gives 0.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? Mathf::Round(v) : v;
}

// The limits are public and may change after value_ was stored, so it is clamped again on each
// read; a stored 8 reads as 5 once maxValue drops to 5.
float Slider::value() const { return Clamp(value_); }

void Slider::SetValue(float v) {
  float before = value();
  value_ = Clamp(v);
  PlaceHandle();
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  PlaceHandle();
}

void Slider::PlaceHandle() {
  if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = normalizedValue();
}

float Slider::normalizedValue() const {
  return minValue == maxValue ? 0.0f : Mathf::InverseLerp(minValue, maxValue, value());
}
void Slider::SetNormalizedValue(float n) { SetValue(Mathf::Lerp(minValue, maxValue, n)); }

void Slider::SetFromPointer(const Vector2& screen) {
  if (!Usable()) return;
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->screenRect();
  if (r.width <= 0) return;
  // Undoing the rotation first lets a turned bar work along its own length. On a bar starting at
  // 100 and 200 wide, 150 gives 0.25.
  const Vector2 local = rt->FromDrawn(screen);
  SetNormalizedValue(Mathf::Clamp01((local.x - r.x) / r.width));
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

// --- BoxSlider --------------------------------------------------------------

void BoxSlider::SetValueWithoutNotify(float x, float y) {
  x_ = std::isfinite(x) ? Mathf::Clamp01(x) : 0;
  y_ = std::isfinite(y) ? Mathf::Clamp01(y) : 0;
  PlaceHandle();
}

void BoxSlider::SetValue(float x, float y) {
  const float bx = x_, by = y_;
  SetValueWithoutNotify(x, y);
  if (x_ != bx || y_ != by) onValueChanged.Invoke(x_, y_);
}

void BoxSlider::PlaceHandle() {
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin = Vector2(x_, y_);
    h->anchorMax = h->anchorMin;
  }
}

void BoxSlider::SetFromPointer(const Vector2& screen) {
  if (!Usable()) return;
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->screenRect();
  if (r.width <= 0 || r.height <= 0) return;
  const Vector2 local = rt->FromDrawn(screen);
  SetValue((local.x - r.x) / r.width, (local.y - r.y) / r.height);
}

void BoxSlider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void BoxSlider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

// --- Dropdown -------------------------------------------------------------

int Dropdown::value() const {
  if (options.empty()) return 0;
  // options can shrink behind value_, so the index is limited on each read: a stored 5 with 3
  // options gives 2.
  return Mathf::Clamp(value_, 0, int(options.size()) - 1);
}

void Dropdown::SetValue(int v) {
  int before = value();
  SetValueWithoutNotify(v);
  if (value() != before) onValueChanged.Invoke(value());
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = options.empty() ? 0 : Mathf::Clamp(v, 0, int(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.get()) t->text = options.empty() ? std::string() : options[size_t(value())];
}

// --- InputField -------------------------------------------------------------

std::string InputField::Limit(const std::string& t) const {
  if (characterLimit <= 0) return t;
  // Count UTF-8 characters, never cutting one in half.
  int chars = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character; others start one. With a limit of 2, "aéb"
    // is cut at the b and keeps 3 bytes.
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
      if (chars == characterLimit) return t.substr(0, i);
      ++chars;
    }
  }
  return t;
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = Limit(t);
  if (Text* tc = textComponent.get()) tc->text = text_;
}

void InputField::SetText(const std::string& t) {
  std::string before = text_;
  SetTextWithoutNotify(t);
  // Typing into a full field changes nothing after the cut, so no event is sent.
  if (text_ != before) onValueChanged.Invoke(text_);
}

bool InputField::Type(const std::string& more) {
  if (!Usable()) return false;
  SetText(text_ + more);
  return true;
}

void InputField::EndEdit() {
  // Asks only for active and enabled, so a field made non-interactable during editing can still
  // report its text. Focus is left as it is.
  if (!isActiveAndEnabled()) return;
  onEndEdit.Invoke(text_);
}

namespace {
Ref<InputField>& FocusedField() {
  static Ref<InputField> focused;
  return focused;
}
}  // namespace

bool InputField::Backspace() {
  if (!Usable() || text_.empty()) return false;
  // Steps back over continuation bytes to the character's first byte: for "aé", 3 bytes, cut goes
  // from 2 to 1 and "a" remains.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  SetText(text_.substr(0, cut));
  return true;
}

void InputField::OnPointerClick(const PointerEventData&) {
  if (Usable()) FocusedField() = this;
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Gives up the focus only if this field holds it, so hiding another field doesn't take the
  // keyboard away.
  if (FocusedField().get() == this) FocusedField() = nullptr;
}

InputField* InputField::Focused() {
  InputField* f = FocusedField().get();
  return f && f->isActiveAndEnabled() ? f : nullptr;
}

void InputField::ClearFocus() { FocusedField() = nullptr; }

// --- EventTrigger ----------------------------------------------------------

void EventTrigger::OnPointerDown(const PointerEventData& e) {
  // The bindings carry no arguments, so the event is stored before Invoke for listeners to read
  // through lastEvent().
  last_ = e;
  pressed_ = true;
  onPointerDown.Invoke();
}
void EventTrigger::OnPointerUp(const PointerEventData& e) {
  last_ = e;
  pressed_ = false;
  onPointerUp.Invoke();
}
void EventTrigger::OnPointerClick(const PointerEventData& e) {
  last_ = e;
  onPointerClick.Invoke();
}
void EventTrigger::OnBeginDrag(const PointerEventData& e) {
  last_ = e;
  onBeginDrag.Invoke();
}
void EventTrigger::OnDrag(const PointerEventData& e) {
  last_ = e;
  onDrag.Invoke();
}
void EventTrigger::OnEndDrag(const PointerEventData& e) {
  last_ = e;
  onEndDrag.Invoke();
}

ENG_REGISTER_COMPONENT(Button);
ENG_REGISTER_COMPONENT(Toggle);
ENG_REGISTER_COMPONENT(ToggleGroup);
ENG_REGISTER_COMPONENT(Slider);
ENG_REGISTER_COMPONENT(BoxSlider);
ENG_REGISTER_COMPONENT(Dropdown);
ENG_REGISTER_COMPONENT(InputField);
ENG_REGISTER_COMPONENT(EventTrigger);

}  // namespace eng
