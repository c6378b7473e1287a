#pragma once
// The car's own cameras: chase (0), cabin (1) and cinematic (2). The changer
// shows one of them as "MainCamera", remembers the choice, and keeps to the
// rules of the venues, the interior-setup view and the move-car view. The
// HUD's change-camera button cycles them; its drag area orbits and turns them.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"
#include "platform/ui/controls.h"

namespace eng {
class Camera;
class GameObject;
class Image;
class Rigidbody;
class Sprite;
class Transform;
}  // namespace eng

namespace offroad {

class CameraInsideVehicle;

class VehicleController;
class CameraOnboard;

class CameraChanger : public eng::Behaviour {
 public:
  static inline eng::Ref<CameraChanger> obj;
  static inline bool cameraFollowEnable = false;   // request: the move-car view
  static inline bool cameraFollowDisable = false;  // request: leave it

  int currentCamera = 0;
  std::string cameraTag = "VehicleCamera";
  std::vector<eng::Ref<eng::GameObject>> vehicleCameras;
  int previousCamera = -1;
  eng::Ref<VehicleController> vehicleController;
  bool wasActive = false;
  eng::Ref<CameraInsideVehicle> cis;
  eng::Ref<eng::GameObject> cameraFollow;
  eng::Ref<CameraOnboard> camOnBoard;
  bool initial = false;
  bool interiorSetup = false;
  bool insideVehicle = false;  // the car is heard and shown as from the cabin

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void NextCamera();
  void DisableAllCameras();
  void DisableAllCamerasExceptCurrent();
  void CheckIfInside();
  void CameraFollowEnable();
  void CameraFollowDisable();
  // Cameras shown right now (a vehicle change may switch on all of them).
  int ShownCameraCount() const;

  template <class V>
  void Visit(V& v) {
    v.field("cameraTag", cameraTag);
    v.field("vehicleCameras", vehicleCameras);
    v.method("NextCamera", &CameraChanger::NextCamera);
    v.method("DisableAllCameras", &CameraChanger::DisableAllCameras);
    v.method("DisableAllCamerasExceptCurrent", &CameraChanger::DisableAllCamerasExceptCurrent);
    v.method("CheckIfInside", &CameraChanger::CheckIfInside);
  }

 private:
  // A stored index the car's list does not hold reads as the chase camera.
  int StoredCamera() const;
  void ApplyVenueRules();
  enum class Shown { Unknown, None, Current, Follow };
  Shown shown_ = Shown::Unknown;
};

}  // namespace offroad
