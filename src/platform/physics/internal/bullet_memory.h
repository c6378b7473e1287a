#pragma once

namespace eng::phys {

// Routes Bullet's heap blocks through free lists that keep the blocks it
// frees for its next requests. Safe to call at any time, and more than once.
void KeepBulletBlocks();

}  // namespace eng::phys
