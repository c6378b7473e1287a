#pragma once
// What the headless runner asks of the open world: where the player's car is
// (drive-to), moving it (teleport) and the day clock for the status line.
#include <string>

namespace offroad {

struct PlayerCarPose {
  float x = 0, y = 0, z = 0;
  float forwardX = 0, forwardZ = 1;
  float speed = 0;  // m/s along the car's forward, negative when reversing
  bool inVenue = false;  // the shop, the home garage or the car service has it
};

// False when no player's car exists.
bool ReadPlayerCarPose(PlayerCarPose& out);
// Puts the car on the ground at (x, z), facing as it did, at rest. False with
// `error` when there is no car.
bool TeleportPlayerCar(float x, float z, std::string& error);
// "clock=HH:MM" while a day clock runs, else empty.
std::string WorldClockStatus();

}  // namespace offroad
