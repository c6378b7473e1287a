#pragma once
// The game's drawn pictures, made from code as the world is: the profile
// avatars ("Avatars/<avatar>-<skin>", ten drivers in two skin tones). The
// same code always gives the same bytes, so a test regenerates and compares.
#include <map>
#include <string>

namespace offroad::artgen {

// Relative path under assets/ -> PNG bytes.
using Files = std::map<std::string, std::string>;

constexpr int kAvatars = 10;
constexpr int kSkinTones = 2;
constexpr int kAvatarSize = 128;

void Avatars(Files& out);

}  // namespace offroad::artgen
