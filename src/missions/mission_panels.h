#pragma once
// The player's view of the mission engine: the accept panel with its trunk and
// level gates, the completion notice and what follows it (tutorial panel,
// level-up, toy), the presents progress panel and the task list.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"
#include "shell/core/show.h"

namespace eng {
class GameObject;
class Graphic;
class Image;
class Sprite;
class Text;
class Transform;
class Prefab;
}  // namespace eng

namespace offroad {

class MissionsController;

// Opens the toy panel with toy `toyIndex`'s picture; nothing for a toy that
// is not in the catalogue.
void ShowToyReceived(int toyIndex);
// The task list's and the accept panel's text of a localisation term.
std::string Term(std::string_view term);

// Shared by the files of this group.
namespace panels {

// A panel or a component's object, skipped when absent.
template <class T>
void Show(const eng::Ref<T>& r, bool shown) {
  if constexpr (std::is_same_v<T, eng::GameObject>) {
    offroad::Show(r.get(), shown);
  } else {
    if (r) r->gameObject()->SetActive(shown);
  }
}

void SetColor(eng::Graphic* g, const eng::Color& c);
void SetText(const eng::Ref<eng::Text>& t, const std::string& v);

// The toy of a pending reward: the mission's, or the scene's when the mission
// is 0; -1 when none can be shown.
int PendingToy(const MissionsController& mc);

}  // namespace panels

}  // namespace offroad
