#pragma once
// Optional scene references are skipped when absent.
#include "platform/core/gameobject.h"

namespace offroad {

inline void Show(eng::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
// Shown in the sense of its own flag, as panels and padlocks are toggled.
inline bool IsShown(const eng::GameObject* go) { return go && go->activeSelf(); }

}  // namespace offroad
