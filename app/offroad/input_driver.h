#pragma once
// Feeds script actions into the input and UI models as a player would.
#include <string>

#include "script.h"

namespace offroad::runner {

class InputDriver {
 public:
  // Starts an action; false with `error` when its target cannot take it
  // (missing, ambiguous, hidden or not interactable), and nothing is pressed.
  bool Begin(const ScriptAction& a, std::string& error);
  // Ends a held action (hold or key).
  void End(const ScriptAction& a);
};

}  // namespace offroad::runner
