#pragma once
// What every settings control shares: one toggle and one check mark per
// choice. Opening the control sets the toggles from the store; afterwards a
// toggle the player turns on stores its choice (the last one on wins) and the
// control's own step runs.
#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"
#include "platform/ui/controls.h"

namespace offroad {

struct IntKey;

class SettingsControl : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Toggle>> toggles;
  std::vector<eng::Ref<eng::GameObject>> checkmarks;
  bool isEnabled = false;

  void OnEnable() override;
  void OnDisable() override { isEnabled = false; }
  // The toggles' handler (and the first step after opening).
  void Apply();

  template <class V>
  void Visit(V& v) {
    v.field("toggles", toggles);
    v.field("checkmarks", checkmarks);
    v.method("Apply", &SettingsControl::Apply);
  }

 protected:
  virtual const IntKey& Key() const = 0;
  // The stored value of toggle `index`, and the toggle a stored value selects
  // (none when it is out of the table).
  virtual int ValueOf(size_t index) const { return int(index); }
  virtual int IndexOf(int stored) const { return stored; }
  // After a choice is stored.
  virtual void Stored() {}
  // At the end of every apply step.
  virtual void Applied() {}

 private:
  void ShowFromStore();
};

// The graphics family: every apply re-applies the renderer's settings.
class GraphicsSettingsControl : public SettingsControl {
 protected:
  void Applied() override;
};

// A switch: one toggle with an "on" and an "off" mark.
class SwitchSettingsControl : public eng::Behaviour {
 public:
  bool isEnabled = false;
  // Named by each switch in its scene fields.
  eng::Ref<eng::Toggle> toggle;
  eng::Ref<eng::GameObject> toggleOn, toggleOff;

  void OnEnable() override;
  void OnDisable() override { isEnabled = false; }
  void Apply();

 protected:
  virtual bool StoredOn() const = 0;
  // The player switched it.
  virtual void Store(bool on) = 0;

 private:
  void Mark(bool on);
};

}  // namespace offroad
