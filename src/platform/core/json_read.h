#pragma once
// For code that builds or walks JSON itself (resource loaders, the scene
// loader): the whole JSON library and the readers of reflect_json.h. A
// component's source includes only reflect_json.h.
#include <nlohmann/json.hpp>

#include "platform/core/reflect_json.h"
