/*
 * Moves a setting between the store and its toggles, with isEnabled choosing the direction.
 * OnEnable sets the toggles silently and calls Apply, whose first pass copies the store to the
 * screen and raises the flag; later passes copy the toggles to the store. OnDisable lowers the
 * flag, so the next opening starts from the store again.
 */
#include "shell/settings_control.h"

#include "platform/core/gameobject.h"
#include "platform/ui/controls.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/graphics_controller.h"

namespace offroad {
using namespace eng;

void SettingsControl::OnEnable() {
  const int selected = IndexOf(Key().Get());
  for (size_t i = 0; i < toggles.size(); ++i)
    if (Toggle* t = toggles[i].get()) t->SetIsOnWithoutNotify(int(i) == selected);
  Apply();
}

void SettingsControl::ShowFromStore() {
  const int selected = IndexOf(Key().Get());
  for (size_t i = 0; i < toggles.size(); ++i)
    if (Toggle* t = toggles[i].get()) t->SetIsOnWithoutNotify(int(i) == selected);
  for (size_t i = 0; i < checkmarks.size(); ++i) Show(checkmarks[i].get(), int(i) == selected);
}

void SettingsControl::Apply() {
  for (auto& t : toggles) Show(t ? t->gameObject() : nullptr, true);
  if (isEnabled) {
    for (size_t i = 0; i < toggles.size(); ++i) {
      Toggle* t = toggles[i].get();
      // Toggles are visited in order, so if 0 and 2 are both on, the value of 2 stays stored. With
      // none on, nothing is stored and the check marks stay as they were.
      if (!t || !t->isOn()) continue;
      for (size_t j = 0; j < checkmarks.size(); ++j) Show(checkmarks[j].get(), j == i);
      Key().Set(ValueOf(i));
      Stored();
    }
  } else {
    ShowFromStore();
  }
  Applied();
  isEnabled = true;
}

void GraphicsSettingsControl::Applied() {
  if (GraphicsController* g = GraphicsController::obj.get()) g->ApplyGraphicsSettings();
}

void SwitchSettingsControl::OnEnable() {
  if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(StoredOn());
  Apply();
}

void SwitchSettingsControl::Mark(bool on) {
  Show(toggleOn.get(), on);
  Show(toggleOff.get(), !on);
}

void SwitchSettingsControl::Apply() {
  Toggle* t = toggle.get();
  Show(t ? t->gameObject() : nullptr, true);
  if (isEnabled && t) {
    Mark(t->isOn());
    Store(t->isOn());
  } else {
    const bool on = StoredOn();
    // Also reached without a toggle, where the marks alone follow the store.
    if (t) t->SetIsOnWithoutNotify(on);
    Mark(on);
  }
  isEnabled = true;
}

}  // namespace offroad
