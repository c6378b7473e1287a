#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/ui/controls.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Camera;
class GameObject;
class Image;
class Rigidbody;
class Sprite;
class Transform;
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
