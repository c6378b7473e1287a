#pragma once
// The open world's generator: from the designer's layout (assets/world/
// layout.json) to the files the game loads. The same layout always gives the
// same bytes, so the committed output can be checked against a fresh run.
#include <map>
#include <string>

namespace offroad::worldgen {

// Relative path below assets/ -> file bytes.
using Files = std::map<std::string, std::string>;

// False with `error` when the layout is malformed.
bool Generate(const std::string& layoutJson, Files& out, std::string& error);

}  // namespace offroad::worldgen
