/*
 * Registers the Light and Volume components, keeps the shared list of enabled volumes, and
 * installs the JSON loader for post-process profiles.
 */
#include "platform/render/light.h"
#include "platform/render/volume.h"

#include <algorithm>

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace eng {
ENG_REGISTER_COMPONENT(Light);
ENG_REGISTER_COMPONENT(Volume);

// The list holds plain pointers in the order of enabling, so OnDisable must remove the entry.
void Volume::OnEnable() { enabled_.push_back(this); }
void Volume::OnDisable() { std::erase(enabled_, this); }
// A world reset frees objects without their hooks.
void ResetVolumes() { Volume::enabled_.clear(); }
// Without this, the list would keep pointers to freed volumes after a reset.
ENG_STATIC_RESET(ResetVolumes);
}  // namespace eng

namespace eng {
namespace {
std::shared_ptr<Resource> LoadProfile(const std::string& path, std::string& error) {
  return LoadJsonResource(path, ".profile.json", error, [](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
    auto p = std::make_shared<PostProcessProfile>();
    ReadValue(j, p->profile, ctx);
    return p;
  });
}
struct ProfileLoader {
  // Runs during static initialisation, through the global g_profileLoader.
  ProfileLoader() { Resources::RegisterLoader(typeid(PostProcessProfile), LoadProfile); }
} g_profileLoader;
}  // namespace
}  // namespace eng
