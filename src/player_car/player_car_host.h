#pragma once
// The vehicle's view of the game around the player's car, installed while a
// SpawnCar exists; and the runner's once-a-second line about that car.
#include <string>

namespace offroad {

class VehicleHost;

VehicleHost& PlayerCarHost();
// "speed=... gear=... rpm=... pos=(...)" of the player's car, empty without one.
std::string PlayerCarStatusLine();

}  // namespace offroad
