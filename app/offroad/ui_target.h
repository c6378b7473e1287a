#pragma once
// Script targets: UI objects found by path and pressed where they are drawn,
// through the hit test, as a finger would.
#include <optional>
#include <string>

#include "platform/math/mathf.h"

namespace offroad::runner {

// The screen point a press on `path` lands on: the centre of its rectangle
// as drawn, or `offset` pixels (x right, y down) from the rectangle's top
// left. False with `error` naming the path and why when the target is
// missing, ambiguous, hidden, not interactable (a tap needs a usable
// button), has no rectangle, sits on a world-space canvas, lies off screen,
// or is covered there by a graphic that takes the press (named). `pixel` is
// the point as the window's mouse would give it: "(x, y)" from the top left.
bool AimAt(const std::string& path, bool tap, const std::optional<eng::Vector2>& offset, eng::Vector2& at,
           std::string& pixel, std::string& error);

// Each is false with `error` when AimAt refuses; nothing is pressed then.
// A hold is a finger of its own (`finger`, one per script line), so two
// overlapping holds on one control are released one at a time.
bool TapTarget(const std::string& path, int finger, std::string& error);
bool PressTarget(const std::string& path, int finger, std::string& error);
void ReleaseTarget(int finger);

// Whether the target shows `text` (its own Text, else the first Text below
// it); false with `error` saying what it shows instead.
bool ExpectText(const std::string& path, const std::string& text, std::string& error);

}  // namespace offroad::runner
