#pragma once
// A marker's icon button on the map. On the big map it can be tapped (the
// marker popup) and shows the navigation badge; on the corner minimap it is
// only a picture.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Transform;
}  // namespace eng

namespace offroad {

class MapMarker;

class MinimapElementButton : public eng::Behaviour {
 public:
  eng::Ref<MapMarker> ownerMarker;
  eng::Ref<eng::GameObject> indicatorDisplayedImage;
  eng::Ref<eng::GameObject> indicatorSelected;  // optional
  eng::Ref<eng::Button> elementButton;          // fetched on first use
  eng::Ref<eng::GameObject> bigIcon;
  eng::Ref<eng::Image> littleIcon;
  eng::Ref<eng::Button> button;
  eng::Ref<eng::Transform> mainObject;  // fetched on first use

  void Update() override;

  void Initialize(MapMarker* marker);
  void UpdateIndicatorDisplayed();
  void ShowElementPopUp();
  void ShowSelected();
  void HideSelected();
  void DisplayIndicator();
  void HideIndicator();
  void TeleportToPoint();

  eng::Button* ElementButton();
  eng::Transform* MainObject();

  template <class V>
  void Visit(V& v) {
    v.field("ownerMarker", ownerMarker);
    v.field("indicatorDisplayedImage", indicatorDisplayedImage);
    v.field("indicatorSelected", indicatorSelected);
    v.field("bigIcon", bigIcon);
    v.field("littleIcon", littleIcon);
    v.field("button", button);
    v.method("UpdateIndicatorDisplayed", &MinimapElementButton::UpdateIndicatorDisplayed);
    v.method("ShowElementPopUp", &MinimapElementButton::ShowElementPopUp);
    v.method("ShowSelected", &MinimapElementButton::ShowSelected);
    v.method("HideSelected", &MinimapElementButton::HideSelected);
    v.method("DisplayIndicator", &MinimapElementButton::DisplayIndicator);
    v.method("HideIndicator", &MinimapElementButton::HideIndicator);
    v.method("TeleportToPoint", &MinimapElementButton::TeleportToPoint);
  }
};

}  // namespace offroad
