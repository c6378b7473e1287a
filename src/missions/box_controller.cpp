/*
 * Works out which box template a cargo slot loads and spawns it under that slot. A name is looked
 * for in three places in turn: the explicit name, the slot's own override for the employer, then
 * the built-in default. ActivateBox runs this lookup on the slot's own fields, so employer and
 * boxToActivateName have to be set before it is called. A caller without a slot passes a null
 * source, which skips the override step.
 */
#include "missions/box_controller.h"

#include "missions/boxes_controller.h"
#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "shell/core/keys.h"

namespace offroad {

ENG_REGISTER_COMPONENT(BoxController);

std::string BoxController::GetDefaultBoxResourceName(Employer employer) {
  switch (employer) {
    case Employer::Harbor:
      return DefaultHarborBoxTemplateName;
    case Employer::CarService:
      return DefaultCarServiceBoxTemplateName;
    case Employer::WaterDelivery:
      return DefaultWaterDeliveryBoxTemplateName;
    case Employer::Farmer:
      return DefaultFarmBoxTemplateName;
    case Employer::SantaClaus:
      return DefaultChristmasBoxTemplateName;
    default:
      return DefaultOfficeBoxTemplateName;  // out-of-range values too
  }
}

std::string BoxController::GetCustomBoxResourceName(Employer e) const {
  switch (e) {
    case Employer::Harbor:
      return customHarborBoxTemplateName;
    case Employer::CarService:
      return customCarServiceBoxTemplateName;
    case Employer::WaterDelivery:
      return customWaterDeliveryBoxTemplateName;
    case Employer::Farmer:
      return customFarmBoxTemplateName;
    case Employer::SantaClaus:
      return customChristmasBoxTemplateName;
    default:
      // An employer without a case of its own, such as Police, shares the office override, just as
      // it shares the office default.
      return customOfficeBoxTemplateName;
  }
}

std::string BoxController::GetResolvedBoxResourceName(const std::string& explicitBoxName, Employer e,
                                                      const BoxController* source) {
  if (!explicitBoxName.empty()) return explicitBoxName;
  if (source) {
    std::string custom = source->GetCustomBoxResourceName(e);
    if (!custom.empty()) return custom;
  }
  // With no explicit name and an empty farm override, Employer::Farmer ends here and gives
  // "FarmBoxCarrot".
  return GetDefaultBoxResourceName(e);
}

void BoxController::SetCollidersEnabled(eng::GameObject* go, bool enabled) {
  if (!go) return;
  for (eng::Collider* c : go->GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(enabled);
}

void BoxController::ActivateBox() {
  const std::string name = GetResolvedBoxResourceName(boxToActivateName, employer, this);
  if (eng::GameObject* box = SpawnTemplate("Boxes/" + name, transform())) {
    // A set reference marks the slot as taken. If the template does not load, the reference is
    // left alone, so a free slot stays free.
    instantiatedBox = box;
    // The box rides without physical contact.
    SetCollidersEnabled(box, false);
  }
  // Cleared even when nothing was spawned, so a one-off name such as "UFO" is not used again by a
  // later call that sets none.
  boxToActivateName.clear();
}

}  // namespace offroad
