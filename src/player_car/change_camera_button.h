#pragma once
// The HUD button that cycles the car's cameras; its icon shows the stored
// choice.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Image;
class Sprite;
}  // namespace eng

namespace offroad {

class ChangeCameraButton : public eng::Behaviour {
 public:
  std::shared_ptr<eng::Sprite> cameraFollowIcon, interiorCameraIcon, cinematicCameraIcon;
  eng::Ref<eng::Image> buttonImage;

  void OnEnable() override { SetIcon(); }
  void ChangeCamera();
  void SetIcon();

  template <class V>
  void Visit(V& v) {
    v.field("cameraFollowIcon", cameraFollowIcon);
    v.field("interiorCameraIcon", interiorCameraIcon);
    v.field("cinematicCameraIcon", cinematicCameraIcon);
    v.field("buttonImage", buttonImage);
    v.method("ChangeCamera", &ChangeCameraButton::ChangeCamera);
  }
};

}  // namespace offroad
