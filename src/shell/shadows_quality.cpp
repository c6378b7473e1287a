#include "shell/shadows_quality.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"
#include "player_car/physics_quality_depend_from_settings.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ShadowsQuality);

const IntKey& ShadowsQuality::Key() const { return keys::ShadowsQuality; }

// The car follows at once: single-ray wheels and lamp meshes without shadows.
void ShadowsQuality::Applied() {
  GraphicsSettingsControl::Applied();
  if (PhysicsQualityDependFromSettings* p = PhysicsQualityDependFromSettings::obj.get()) p->ApplyPhysicsQuality();
}

}  // namespace offroad
