#pragma once
// Finding UI by object path and delivering pointer input to it, as a finger
// would. The headless runner's tap and hold actions use these.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/mathf.h"

namespace eng {

class Button;
class GameObject;
struct PointerEventData;

enum class PointerEvent { Down, Up, Click, BeginDrag, Drag, EndDrag };

enum class UITargetStatus { Ok, Missing, Ambiguous, Hidden, NotInteractable };
const char* UITargetStatusName(UITargetStatus s);

struct UITarget {
  UITargetStatus status = UITargetStatus::Missing;
  GameObject* object = nullptr;  // set unless Missing or Ambiguous
  Button* button = nullptr;      // FindButtonByPath only
  std::string message;           // why it is not Ok, naming the path
  bool ok() const { return status == UITargetStatus::Ok; }
};

struct UI {
  // "Canvas/Menu/PlayButton": a root object, then children by name, inactive
  // ones included. Every object matching the whole path is returned.
  static std::vector<GameObject*> FindObjectsByPath(std::string_view path);

  // Ok only for a shown button a tap would fire; otherwise Missing (no such
  // object, or it has no Button), Ambiguous (several objects match), Hidden
  // (an inactive object on the way, or a disabled canvas above), or
  // NotInteractable (button disabled or not interactable, a canvas group
  // that is not interactable or stops raycasts).
  static UITarget FindButtonByPath(std::string_view path);
  // The same for a tap on any control: a button, a toggle, a text field.
  static UITarget FindControlByPath(std::string_view path);
  // For holds and drags: any pointer handler (button, event trigger, game
  // component). Interactable flags do not matter; hiding and raycast
  // blocking do.
  static UITarget FindPointerTargetByPath(std::string_view path);

  // Shown: active in the hierarchy with no disabled canvas above.
  static bool IsShown(const GameObject* go);
  // Every canvas group above (up to one that ignores its parents) is interactable.
  static bool GroupsAllowInteraction(const GameObject* go);
  static bool GroupsBlockRaycasts(const GameObject* go);  // false when a group lets taps through
  // Product of the canvas groups' alphas above.
  static float GroupAlpha(const GameObject* go);

  // Deliver pointer events to the enabled handlers on the object, when it is
  // shown and raycasts reach it. False when nothing received the event.
  // Without a position the centre of the object's rectangle is used.
  static bool PointerDown(GameObject* go, int pointerId = 0);
  static bool PointerUp(GameObject* go, int pointerId = 0);
  static bool PointerClick(GameObject* go, int pointerId = 0);
  static bool Drag(GameObject* go, const Vector2& delta, int pointerId = 0);
  // One event with its own data (position, delta), for a finger that moves
  // over several frames.
  static bool SendPointer(GameObject* go, PointerEvent kind, const PointerEventData& e);
  // The centre of the object's rectangle on the screen (0, 0 without one).
  static Vector2 ScreenCenter(const GameObject* go);
  // Down, up and click, as a quick tap.
  static bool Tap(GameObject* go, int pointerId = 0);
};

}  // namespace eng
