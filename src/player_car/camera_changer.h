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

class VehicleController;
class CameraOnboard;

// Marks a cabin camera.
class CameraInsideVehicle : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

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

// The HUD's drag area: drags orbit the chase camera and turn the cabin one;
// a tap is seen by every component for one frame.
class MoveCameraButton : public eng::Behaviour, public eng::PointerHandler {
 public:
  // Its late step clears the tap after everyone else's.
  static constexpr int kExecutionOrder = 1000;
  static inline bool existTouch = false;
  static inline bool existClick = false;
  static inline Vector2 touchDeltaPosition{0, 0};
  Vector2 lastTouchDeltaPosition{0, 0};
  int checkCount = 0;

  void Awake() override { existTouch = false; }
  void Update() override;
  void LateUpdate() override { existClick = false; }
  void OnDrag(const eng::PointerEventData& e) override;
  void OnEndDrag(const eng::PointerEventData& e) override;
  void OnPointerClick(const eng::PointerEventData& e) override;

  template <class V>
  void Visit(V&) {}
};

class CameraFollow : public eng::Behaviour {
 public:
  static inline eng::Ref<CameraFollow> obj;

  eng::Ref<eng::Camera> thisCam;
  eng::Ref<eng::Transform> target;
  eng::LayerMask layerMaskRaycast;
  eng::Ref<eng::Rigidbody> targetRigid;
  float distance = 6;
  float height = 2.5f;
  float targetUpOffset = 1.25f;
  float targetForwardOffset = 0;
  float smoothing = 0.2f;
  float angleFollowStrength = 0;
  float angle = 0;
  Vector3 targetForward{0, 0, 1};
  Vector3 targetForwardVelocity{0, 0, 0};
  bool firstFrame = true;
  Vector3 initialPosition{0, 0, 0};
  float yChangeByVelocity = 0;
  float currentVelocityY = 0;
  float delayForVelocityY = 0;
  float beforeDelayVelocityY = 0;
  float mouseX = 0;
  float originalFieldOfView = 60;
  float timerForReverse = 0;
  float diffForHeightLerp = 0;
  float diffForDistanceLerp = 0;
  bool resetMode = false;
  bool dontMove = false;
  Vector3 cameraPositionWhenDontMove{0, 0, 0};

  void Awake() override;
  void OnEnable() override { firstFrame = true; }
  void FixedUpdate() override;
  void ResetMode(bool on) { resetMode = on; }
  // The car whose camera this is reversing: rolling back faster than 3 m/s
  // in neutral or reverse, or braking in reverse. No car is not reversing.
  static bool Reversing(const VehicleController* car);

  template <class V>
  void Visit(V& v) {
    v.field("target", target);
    v.field("layerMaskRaycast", layerMaskRaycast);
    v.field("distance", distance);
    v.field("height", height);
    v.field("targetUpOffset", targetUpOffset);
    v.field("targetForwardOffset", targetForwardOffset);
    v.field("smoothing", smoothing);
    v.field("angleFollowStrength", angleFollowStrength);
    v.field("dontMove", dontMove);
    v.field("cameraPositionWhenDontMove", cameraPositionWhenDontMove);
  }

 private:
  VehicleController* Car() const;
};

class CameraOnboard : public eng::Behaviour {
 public:
  eng::Ref<eng::Camera> thisCam;
  eng::Ref<VehicleController> vehicleController;
  float positionSmoothing = 0.3f;
  float positionIntensity = 0.125f;
  float maxPositionOffsetMagnitude = 0.2f;
  Vector3 positionOffset{0, 0, 0}, accelerationChangeVelocity{0, 0, 0}, offsetChangeVelocity{0, 0, 0};
  Vector3 prevAcceleration{0, 0, 0}, localAcceleration{0, 0, 0}, newPositionOffset{0, 0, 0};
  float lastYAngle = 0;
  Vector3 backPositionInParent{0, 0, 0};
  Vector3 initialPosition{0, 0, 0};  // in the car's frame
  Vector3 initialLocalEuler{0, 0, 0};
  float diffOfHeights = 0;
  float initialFOV = 60;
  float timerForReverse = 0;
  Vector3 cameraPositionReverse{0, 0, 0};
  Vector3 cameraRotationReverse{0, 161.8f, 0};
  bool needOtherPositionWithBoxes = false;
  Vector3 cameraPositionReverseWithBoxes{0, 0, 0};
  bool interiorSetup = false;
  float mouseX = 0;

  void Awake() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("positionSmoothing", positionSmoothing);
    v.field("positionIntensity", positionIntensity);
    v.field("maxPositionOffsetMagnitude", maxPositionOffsetMagnitude);
    v.field("cameraPositionReverse", cameraPositionReverse);
    v.field("cameraRotationReverse", cameraRotationReverse);
    v.field("needOtherPositionWithBoxes", needOtherPositionWithBoxes);
    v.field("cameraPositionReverseWithBoxes", cameraPositionReverseWithBoxes);
  }
};

}  // namespace offroad
