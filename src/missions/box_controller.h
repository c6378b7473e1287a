/*
 * Keeps a slot's state: the employer, a one-time template name, an override per employer and a
 * reference to the spawned box. BoxesController writes the first two and then calls ActivateBox,
 * which fills the reference. The name lookup is static, so a cargo preview can use it with no slot
 * at all.
 */
#pragma once
// One cargo slot of the car and the box it holds, made from the employer's box
// template unless a name is given.
#include <string>

#include "missions/mission.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class BoxController : public eng::Behaviour {
 public:
  static constexpr const char* DefaultOfficeBoxTemplateName = "OfficeBox";
  static constexpr const char* DefaultHarborBoxTemplateName = "HarborBox";
  static constexpr const char* DefaultCarServiceBoxTemplateName = "CarServiceBox";
  static constexpr const char* DefaultWaterDeliveryBoxTemplateName = "WaterDeliveryBox";
  static constexpr const char* DefaultFarmBoxTemplateName = "FarmBoxCarrot";
  static constexpr const char* DefaultChristmasBoxTemplateName = "ChristmasBox";

  Employer employer = Employer::Office;
  std::string boxToActivateName;  // the next box's template; cleared after each load
  // For each of these overrides, empty means none is set and the lookup falls through to the
  // matching default above.
  std::string customOfficeBoxTemplateName;
  std::string customHarborBoxTemplateName;
  std::string customCarServiceBoxTemplateName;
  std::string customWaterDeliveryBoxTemplateName;
  std::string customFarmBoxTemplateName;
  std::string customChristmasBoxTemplateName;
  // Set by ActivateBox and nulled by BoxesController::DeactivateBoxes. Activating an occupied slot
  // would overwrite it and lose track of the old box, so callers pick a slot where it is null.
  eng::Ref<eng::GameObject> instantiatedBox;

  static std::string GetResolvedBoxResourceName(const std::string& explicitBoxName, Employer employer,
                                                const BoxController* sourceBoxController);
  std::string GetCustomBoxResourceName(Employer employer) const;
  static std::string GetDefaultBoxResourceName(Employer employer);
  static void SetCollidersEnabled(eng::GameObject* go, bool enabled);
  void ActivateBox();

  // Hands the slot's settings to a visitor under string keys. The spawned box is left out because
  // it is runtime state, made anew by ActivateBox.
  template <class V>
  void Visit(V& v) {
    v.field("employer", employer);
    v.field("boxToActivateName", boxToActivateName);
    v.field("customOfficeBoxTemplateName", customOfficeBoxTemplateName);
    v.field("customHarborBoxTemplateName", customHarborBoxTemplateName);
    v.field("customCarServiceBoxTemplateName", customCarServiceBoxTemplateName);
    v.field("customWaterDeliveryBoxTemplateName", customWaterDeliveryBoxTemplateName);
    v.field("customFarmBoxTemplateName", customFarmBoxTemplateName);
    v.field("customChristmasBoxTemplateName", customChristmasBoxTemplateName);
  }
};

}  // namespace offroad
