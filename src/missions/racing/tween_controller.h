#pragma once
// The racing results' animations: the trophy coming in on a win, the
// game-over banner when the gold time runs out. They run in real time, since
// game over stops the clock.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class RectTransform;
class Text;
}  // namespace eng

namespace offroad {

class TrophyBadge;

class TweenController : public eng::Behaviour {
 public:
  static inline eng::Ref<TweenController> obj;

  eng::Ref<eng::GameObject> gameOverPanel;
  eng::Ref<eng::RectTransform> textBgGameOver;
  eng::Ref<eng::Text> textGameOver;
  std::vector<eng::Ref<eng::GameObject>> buttonsToEnableGameOver;
  eng::Ref<eng::RectTransform> trophyBadgeStartPosition, trophyBadgeFinishPosition;
  eng::Ref<TrophyBadge> trophyBadge;
  eng::Vector2 ribbonInitialPosition{0, 0};
  eng::Vector2 sparkleInitialPosition{0, 0};

  void Awake() override;
  void OnDestroy() override;
  void ShowTrophy();
  void ShowGameOver();

  template <class V>
  void Visit(V& v) {
    v.field("gameOverPanel", gameOverPanel);
    v.field("textBgGameOver", textBgGameOver);
    v.field("textGameOver", textGameOver);
    v.field("buttonsToEnableGameOver", buttonsToEnableGameOver);
    v.field("trophyBadgeStartPosition", trophyBadgeStartPosition);
    v.field("trophyBadgeFinishPosition", trophyBadgeFinishPosition);
    v.field("trophyBadge", trophyBadge);
  }
};

}  // namespace offroad
