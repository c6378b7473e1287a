#pragma once
// A label in the world that keeps facing the camera (once, or every frame).
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Camera;
}

namespace offroad {

class LookAtCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Camera> lookAtCamera;  // the main camera when left empty
  bool lookOnlyOnAwake = false;

  void Start() override;
  void Update() override;
  void LookCam();

  template <class V>
  void Visit(V& v) {
    v.field("lookAtCamera", lookAtCamera);
    v.field("lookOnlyOnAwake", lookOnlyOnAwake);
    v.method("LookCam", &LookAtCamera::LookCam);
  }
};

}  // namespace offroad
