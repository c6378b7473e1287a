// Animator controllers read from .controller.json files.
#include "platform/anim/animator.h"
#include "platform/core/json_read.h"

namespace eng {

// A JSON null gives a null pointer, which keeps "no value" apart from a value that is present;
// anything else is stored as its serialised text, so the number 3 becomes "3".
void ReadValue(const json& j, AnimationEventArg& out, LoadContext&) {
  out.json = j.is_null() ? nullptr : std::make_shared<const std::string>(j.dump());
}

namespace {
std::shared_ptr<Resource> LoadController(const std::string& path, std::string& error) {
  return LoadJsonResource(path, ".controller.json", error,
                          [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
                            auto c = std::make_shared<AnimatorController>();
                            ReadValue(j, *c, ctx);
                            if (std::string err = c->Validate(); !err.empty()) ctx.Fail(err);
                            // The name is what follows the last slash: "chars/hero" gives "hero",
                            // and a path without a slash is used whole.
                            c->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
                            return c;
                          });
}
// Constructing the one global object registers the loader during static initialisation.
struct ControllerLoader {
  ControllerLoader() { Resources::RegisterLoader(typeid(AnimatorController), LoadController); }
} g_controllerLoader;
}  // namespace

}  // namespace eng
