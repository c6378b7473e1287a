/*
 * Limits how far the camera draws each layer, scaled by the graphics level. Once a second Refresh
 * has Validate correct the distances and the multiplier, then writes their products to the camera.
 * Changes to the level or the list therefore take effect at the next tick.
 */
#include "shell/per_layer_culling.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/render/camera.h"
#include "shell/graphics_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(PerLayerCulling);

float PerLayerCulling::MultiplierFor(int level) { return level == 0 ? 1.0f : level == 1 ? 0.8f : 0.6f; }

void PerLayerCulling::AdoptLevel() {
  if (GraphicsController* g = GraphicsController::obj.get()) {
    graphicsResolution = g->currentGraphicsResolution;
    distanceMultiplier = MultiplierFor(graphicsResolution);
  } else {
    distanceMultiplier = 0.8f;
  }
}

void PerLayerCulling::Awake() {
  myCamera = gameObject()->GetComponent<Camera>();
  AdoptLevel();
}

void PerLayerCulling::Start() {
  InvokeRepeating([this] { Refresh(); }, 0, 1);
}

void PerLayerCulling::Validate() {
  if (!myCamera) myCamera = gameObject()->GetComponent<Camera>();
  if (GraphicsController* g = GraphicsController::obj.get()) {
    if (g->currentGraphicsResolution != graphicsResolution) AdoptLevel();
  } else {
    distanceMultiplier = 0.8f;
  }
  Camera* cam = myCamera.get();
  if (!cam) return;
  // Distances are kept just beyond the near plane.
  const float least = cam->nearClipPlane + 0.01f;
  if (defaultCullDistance < cam->nearClipPlane) defaultCullDistance = least;
  float smallest = layerCullInfos[0].cullDistance, largest = 0;
  for (auto& l : layerCullInfos) {
    if (l.cullDistance < cam->nearClipPlane) l.cullDistance = least;
    smallest = std::min(smallest, l.cullDistance);
  }
  // Raises the multiplier if scaling would pull the nearest layer inside the near plane. With
  // least at 0.31, smallest at 0.4 and a multiplier of 0.6, the product 0.24 is too small, so the
  // multiplier becomes 0.775.
  if (smallest > 0 && smallest * distanceMultiplier < least) distanceMultiplier = least / smallest;
  for (auto& l : layerCullInfos) {
    // A layer still equal to the old default follows a changed one: going from 100 to 150 moves a
    // layer at 100 but not one at 80.
    if (l.cullDistance == oldDefaultCullDistance) l.cullDistance = defaultCullDistance;
    largest = std::max(largest, l.cullDistance);
  }
  cam->farClipPlane = largest * distanceMultiplier;
  oldDefaultCullDistance = defaultCullDistance;
}

void PerLayerCulling::Refresh() {
  Validate();
  if (Camera* cam = myCamera.get())
    for (size_t i = 0; i < layerCullInfos.size(); ++i)
      cam->layerCullDistances[i] = layerCullInfos[i].cullDistance * distanceMultiplier;
}

}  // namespace offroad
