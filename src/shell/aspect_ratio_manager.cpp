/*
 * Sorts the screen into one of three shapes by its aspect ratio, then pushes the matching
 * reference resolution and field of view into the listed canvases and cameras, skipping empty
 * entries.
 */
#include "shell/aspect_ratio_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

namespace offroad {

ENG_REGISTER_COMPONENT(AspectRatioManager);

int AspectRatioManager::GetAspectRatio() const {
  const eng::Camera* cam = !cameras.empty() && cameras[0] ? cameras[0].get() : eng::Camera::main();
  // With no camera at all, 16:9 (about 1.78) is assumed, which gives 2.
  const float aspect = cam ? cam->aspect() : 16.0f / 9.0f;
  // A portrait aspect such as 0.56 also counts as square.
  if (aspect <= 1.35f) return 0;
  if (aspect <= 1.61f) return 1;
  return 2;
}

void AspectRatioManager::Start() {
  const int k = GetAspectRatio();
  const eng::Vector2 res = k == 0 ? referenceResolutionSquare : k == 1 ? referenceResolutionSemiWide : referenceResolutionWide;
  const int fov = k == 0 ? FOVSquare : k == 1 ? FOVSemiWide : FOVWide;
  for (auto& s : canvasScalers)
    if (s) s->referenceResolution = res;
  for (auto& c : cameras)
    if (c) c->fieldOfView = float(fov);
}

}  // namespace offroad
