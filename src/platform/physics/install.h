#pragma once
// Puts the physics step into the frame (World::stages.physics). Called once
// at start-up by the game, the test world of a physics test and the
// benchmarks; World::Reset() takes it out again. A scene holding a rigid body
// or a collider fails to load while no physics is installed.
namespace eng {
void InstallPhysics();
}
