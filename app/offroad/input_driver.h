#pragma once
// Feeds script actions into the input and UI models as a player would.
#include <map>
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

 private:
  // A key held by overlapping lines stays down until the last one ends.
  std::map<std::string, int> keyHolds_;
};

}  // namespace offroad::runner
