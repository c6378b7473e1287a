#pragma once
// What the rim and steering-wheel shops share: both sell items for 1000
// coins once, for every car, and fit them per car; item 0 is the car's own.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "shell/core/keys.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Prefab;
class Text;
class Transform;
}  // namespace eng

namespace offroad {

class PurchaseNeededPanel;

namespace custom {

inline constexpr int kItemPrice = 1000;

struct ItemKeys {
  IntKeyFamily status;    // by item, for every car
  IntKeyFamily selected;  // by car
};
inline constexpr ItemKeys kRims{keys::RimsStatus, keys::SelectedRims};
inline constexpr ItemKeys kSteeringWheels{keys::SteeringWheelStatus, keys::SelectedSteeringWheel};

bool IsOwned(const ItemKeys& k, int id);
// Stores `id` as the current car's choice when it is owned.
void SelectIfOwned(const ItemKeys& k, int id);
// With the coins: owned, fitted on the current car, paid; true. Without:
// the shortfall panel, and nothing changes.
bool Buy(const ItemKeys& k, int id, PurchaseNeededPanel* shortfall);
// Whether the buy button of an unowned item may be pressed: with the coins,
// or once the intro tutorial is passed (pressing then shows the shortfall).
bool BuyPressable();

// One item button: its selection mark and its number.
struct ItemButtonParts {
  eng::GameObject* selected = nullptr;
  eng::Text* idText = nullptr;
};
// `count` buttons from `prefab` under `parent`, in id order, each named
// `name` + its id.
std::vector<eng::Ref<eng::GameObject>> BuildButtons(const std::shared_ptr<eng::Prefab>& prefab, eng::Transform* parent,
                                                    int count, const std::string& name);
// The selection mark on `selectedId` alone; owned items (and 0) on a white
// plate with a black number.
void MarkButton(const ItemKeys& k, int id, int selectedId, eng::GameObject* button, const ItemButtonParts& parts);
void DestroyButtons(std::vector<eng::Ref<eng::GameObject>>& buttons);

}  // namespace custom
}  // namespace offroad
