/*
 * Rebuilds, at every physics step, a table pairing each wheel controller of the served car with
 * the surface it touches. The surface is chosen by tag first, then by texture colour, then by the
 * scene's fallback. The table stores pointers into groundEntities, so resizing that list
 * invalidates them until the next step.
 */
#include "vehicle/ground_detection.h"

#include "platform/audio/audio.h"
#include "platform/render/material.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

int GroundDetection::TexelIndex(float u, float v, int w, int h) {
  if (w <= 0 || h <= 0) return -1;
  // A non-finite coordinate reads as 0. For a 4 by 2 texture, u 0.5 and v 1 give column 2 and row
  // 2, the row is held to 1, and the index is 6.
  int x = std::isfinite(u) ? int(std::floor(Mathf::Clamp(u, 0.0f, 1.0f) * float(w))) : 0;
  int y = std::isfinite(v) ? int(std::floor(Mathf::Clamp(v, 0.0f, 1.0f) * float(h))) : 0;
  x = Mathf::Clamp(x, 0, w - 1);
  y = Mathf::Clamp(y, 0, h - 1);
  return y * w + x;
}

void GroundDetection::Awake() { currentGroundEntities.reserve(16); }

void GroundDetection::FixedUpdate() {
  currentGroundEntities.clear();
  if (VehicleController* car = vc) {
    for (Wheel* w : car->wheels) {
      WheelController* wc = w->wheelController;
      if (!wc) continue;
      // A wheel in the air still gets an entry, with a null surface, so TryGetEntry can return
      // true and hand back null.
      currentGroundEntities.emplace_back(wc, GetCurrentGroundEntity(*wc));
    }
  } else if (VehicleHost::current) {
    // The step that finds the car leaves the table empty; wheels are entered from the next step
    // on.
    vc = VehicleHost::current->PlayerCar();
  }
}

bool GroundDetection::TryGetEntry(const WheelController* wc, const GroundEntity*& out) const {
  for (auto& e : currentGroundEntities) {
    if (e.first == wc) {
      out = e.second;
      return true;
    }
  }
  return false;
}

const GroundDetection::GroundEntity* GroundDetection::Fallback() const {
  size_t i = eng::World::Get().activeScene().name == "Game" ? 10 : 6;
  return i < groundEntities.size() ? &groundEntities[i] : nullptr;
}

const GroundDetection::GroundEntity* GroundDetection::GetCurrentGroundEntity(const WheelController& wc) {
  if (!wc.isGrounded()) return nullptr;
  eng::Collider* col = wc.GroundHit().raycastHit.collider;
  if (!col) return nullptr;
  const std::string& tag = col->gameObject()->tag;
  // Tags of all entries are tried before any colour, so a tag on the last entry beats a colour on
  // the first.
  for (const GroundEntity& e : groundEntities) {
    for (const std::string& t : e.tags)
      if (t == tag) return &e;
  }
  // This member is shared by all wheels and keeps the colour of the last one that needed the test.
  color = GetGroundTextureColor(wc);
  for (const GroundEntity& e : groundEntities) {
    for (const Color& c : e.colors) {
      // Alpha is ignored and the first match in list order wins. An unreadable texture arrives as
      // black, so it can match a near-black colour.
      if (std::fabs(c.r - color.r) <= 0.1f && std::fabs(c.g - color.g) <= 0.1f && std::fabs(c.b - color.b) <= 0.1f)
        return &e;
    }
  }
  return Fallback();
}

int GroundDetection::GetCurrentGroundEntityIndex(const WheelController* wc) const {
  const GroundEntity* e = nullptr;
  if (!TryGetEntry(wc, e) || !e) return -1;
  // The subtraction is valid only because every non-null entry points into groundEntities.
  return int(e - groundEntities.data());
}

Color GroundDetection::GetGroundTextureColor(const WheelController& wc) const {
  eng::Collider* col = wc.GroundHit().raycastHit.collider;
  if (!col) return Color(0, 0, 0, 1);
  return MainTextureTexel(col->gameObject(), wc.GroundHit().raycastHit.textureCoord);
}

ENG_REGISTER_COMPONENT(GroundDetection);

}  // namespace offroad
