#pragma once
// Swaps the car's engine sound between its cabin and its outside version as
// the camera goes in and out.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class CameraChanger;

class Camera_Vexa_EngineSound : public eng::Behaviour {
 public:
  eng::Ref<CameraChanger> nvhCamera;  // found on the car's "Cameras" when not set
  eng::Ref<eng::GameObject> interior, exterior;
  eng::Ref<eng::GameObject> car;
  int interiorCamNumber = 2;  // the camera index that counts as inside
  int currentCamNo = 0;

  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("nvhCamera", nvhCamera);
    v.field("interior", interior);
    v.field("exterior", exterior);
    v.field("interiorCamNumber", interiorCamNumber);
  }

 private:
  void Switch();
};

}  // namespace offroad
