#pragma once
// What the mission engine needs of the player's car, the day clock, the ads
// and the save: reached through these few calls so the engine reads as the
// rules it follows.
#include <string_view>

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad::mission_links {

eng::GameObject* PlayerCar();
// The player's car's speed in m/s; infinity without a car, so no point fires.
float PlayerCarSpeed();
float PlayerCarFuel();
// Writes the car's pose (lifted by 1), its fuel, "InGarage" = 0 and the time
// of day. The spawn point follows the saved pose when asked.
void SaveCarStateFromCar(bool moveSpawnPoint);
// Only the six pose keys, from a transform, lifted by `lift`.
void SavePose(const eng::Transform& pose, float lift);
void MoveSpawnPoint();
void SaveFuelGarageAndTime();
void MarkNeedSync();
void ReleaseUnusedResources();
void WatchInterstitialAd();
bool TestDriveActive();
// The move-car mode is on.
bool MoveCarActive();
// Shows or hides the HUD's driving controls together.
void SetDrivingControlsVisible(bool visible);
void SendEvent(std::string_view name);
void SendEvent(std::string_view name, std::string_view param, int value);
void SetUserProperty(std::string_view name, std::string_view value);

}  // namespace offroad::mission_links
