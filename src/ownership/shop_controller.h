#pragma once
// The car shop: its scene anchors, entering and leaving it, and the
// tutorial's scripted first visit.
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Behaviour;
class Collider;
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class CameraFollowInShop;
class CarShopPanel;

class ShopController : public eng::Behaviour {
 public:
  static inline eng::Ref<ShopController> obj;
  eng::Ref<eng::Transform> carSpawnPoint;         // preview cars stand here
  eng::Ref<eng::GameObject> enterShopPoint;       // the entry trigger, shown or hidden as a whole
  eng::Ref<eng::GameObject> shopCamera;
  eng::Ref<eng::Transform> inShopCameraPosition;
  eng::Ref<eng::Transform> nearShopCarPosition;   // the car is parked here while the player is inside
  eng::Ref<CameraFollowInShop> cameraFollowInShop;  // orbit view, on only in the preview mode
  eng::Ref<eng::Animator> shopAnimator;           // triggers "InsideShop", "MoveInside"

  void Awake() override;

  void OpenShop();
  void CloseShop();
  void SpawnCarInTutorial();
  void OpenShopFromTutorial();
  // The fly-in of the first visit ended.
  void CameraIsInside();

  // Puts catalogue car `id` on the preview stand as MainGameManager::spawnedCar.
  eng::GameObject* SpawnPreview(int id);
  void DestroyPreview();
  // The shop's panel, found through the manager while it is still hidden
  // (its static is set only once it first shows).
  static CarShopPanel* Panel();

  template <class V>
  void Visit(V& v) {
    v.field("carSpawnPoint", carSpawnPoint);
    v.field("enterShopPoint", enterShopPoint);
    v.field("shopCamera", shopCamera);
    v.field("inShopCameraPosition", inShopCameraPosition);
    v.field("nearShopCarPosition", nearShopCarPosition);
    v.field("cameraFollowInShop", cameraFollowInShop);
    v.field("shopAnimator", shopAnimator);
    v.method("OpenShop", &ShopController::OpenShop);
    v.method("CloseShop", &ShopController::CloseShop);
    v.method("SpawnCarInTutorial", &ShopController::SpawnCarInTutorial);
    v.method("OpenShopFromTutorial", &ShopController::OpenShopFromTutorial);
    v.method("CameraIsInside", &ShopController::CameraIsInside);
  }
};

// Shared by the files of this group.
namespace shop {

// Some mission is active: the shop cannot be entered.
bool MissionActive();

}  // namespace shop

}  // namespace offroad
