#include "shell/graphics_resolution.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"
#include "shell/graphics_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GraphicsResolution);

const IntKey& GraphicsResolution::Key() const { return keys::GraphicsResolution; }

void GraphicsResolution::Applied() {
  // The culling distances follow the level the player chose.
  if (GraphicsController* g = GraphicsController::obj.get()) g->currentGraphicsResolution = keys::GraphicsResolution.Get();
  GraphicsSettingsControl::Applied();
}

}  // namespace offroad
