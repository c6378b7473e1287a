#pragma once
// Feeds script actions into the input and UI models as a player would.
#include <map>
#include <string>
#include <vector>

#include "platform/math/mathf.h"

#include "script.h"

namespace offroad::runner {

class InputDriver {
 public:
  // Starts an action; false with `error` when its target cannot take it
  // (missing, ambiguous, hidden or not interactable), and nothing is pressed.
  bool Begin(const ScriptAction& a, std::string& error);
  // Ends a held action (hold, key or drag).
  void End(const ScriptAction& a);
  // Moves the fingers of running drags to where they are at `now`.
  void Step(double now);

 private:
  // A drag in flight: one finger from `from` by the action's offset.
  struct Drag {
    ScriptAction action;
    eng::Vector2 from{0, 0}, at{0, 0};  // screen points
  };
  std::vector<Drag> drags_;
  void MoveTo(Drag& d, const eng::Vector2& p);
  static eng::Vector2 Along(const Drag& d, double k);
  // A key held by overlapping lines stays down until the last one ends.
  std::map<std::string, int> keyHolds_;
};

}  // namespace offroad::runner
