#pragma once
// What the venues need of the player's car and the HUD, in one place.
#include <string_view>

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {
class VehicleController;
}

namespace offroad::venue {

eng::GameObject* PlayerCar();
VehicleController* PlayerVehicle();
// Writes the nine car-state keys from a pose (lifted by `lift`) and a fuel amount.
void SaveCarState(const eng::Transform& pose, float lift, float fuel);
// The same from the player's car where it stands (lifted by 1).
void SaveCarStateFromCar();
// The next spawn uses the saved pose.
void MoveSpawnPoint();
void SetCarSettingsInteractable(bool interactable);
// The car-settings button after a venue: usable unless a mission car or a test drive.
void RestoreCarSettingsButton();
void SetMinimapAfterVenue();
void SetMoveCarButtonShown(bool shown);
void SetMobileControlsShown(bool shown);
// The three driving controls together: the touch controls, camera and move-car buttons.
void SetDrivingControlsShown(bool shown);
void MarkNeedSync();
void TimedInterstitial();
void WatchInterstitial();
// Stops a car dead where it stands and puts it at a pose (the tows).
void PlaceCar(eng::GameObject* car, const eng::Transform& pose);
// The same, standing on its wheels on whatever lies under the pose (the
// pose's own height is the ground's, which would put the body into it).
void PlaceCarOnGround(eng::GameObject* car, const eng::Transform& pose);

}  // namespace offroad::venue
