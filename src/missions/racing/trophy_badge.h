/*
 * Holds references to the badge's parts and exposes them by name to a visitor, with no behaviour
 * of its own. TweenController reads the parts, moves them and reveals the result texts and the
 * button.
 */
#pragma once
// The finish panel's badge: the pieces the trophy animation moves.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace eng

namespace offroad {

class TrophyBadge : public eng::Behaviour {
 public:
  // Where Ribbon and Sparkle are laid out matters: ShowTrophy reads those positions as the end
  // points of their tweens.
  eng::Ref<eng::RectTransform> Trophy, Ribbon, Sparkle, Base, timeBackground, finishFlag;
  std::shared_ptr<eng::Sprite> goldTrophy;
  eng::Color goldRibbon{1, 0.82f, 0.29f, 1};
  eng::Ref<eng::Image> ribbonImage;
  eng::Ref<eng::Text> ribbonText, currentResultText, currentResultTime, bestResultText, bestResultTime, yourPrizeText;
  eng::Ref<eng::GameObject> backToTownButton;

  // The strings are the names a visitor sees, so renaming one must be matched wherever that name
  // is used.
  template <class V>
  void Visit(V& v) {
    v.field("Trophy", Trophy);
    v.field("Ribbon", Ribbon);
    v.field("Sparkle", Sparkle);
    v.field("Base", Base);
    v.field("timeBackground", timeBackground);
    v.field("finishFlag", finishFlag);
    v.field("goldTrophy", goldTrophy);
    v.field("goldRibbon", goldRibbon);
    v.field("ribbonImage", ribbonImage);
    v.field("ribbonText", ribbonText);
    v.field("currentResultText", currentResultText);
    v.field("currentResultTime", currentResultTime);
    v.field("bestResultText", bestResultText);
    v.field("bestResultTime", bestResultTime);
    v.field("yourPrizeText", yourPrizeText);
    v.field("backToTownButton", backToTownButton);
  }
};

}  // namespace offroad
