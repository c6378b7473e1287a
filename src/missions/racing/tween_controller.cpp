/*
 * Plays the win and game-over animations as chains of tweens, each later stage started by the
 * completion callback of the one before. Awake switches the tween defaults to unscaled time, which
 * ShowGameOver relies on because it sets the time scale to 0. The callbacks capture Ref handles
 * and test them before use, since a scene object can be gone by the time a tween ends.
 */
#include "missions/racing/tween_controller.h"

#include "missions/racing/trophy_badge.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player_car/game_ui_manager.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(TweenController);
ENG_STATIC_RESET([] { TweenController::obj = nullptr; });

namespace {
void ShowTarget(Component* c, bool shown) {
  if (c) Show(c->gameObject(), shown);
}
Vector2 Anchored(RectTransform* r) { return r ? r->anchoredPosition : Vector2(0, 0); }
void Place(RectTransform* r, const Vector2& p) {
  if (r) r->anchoredPosition = p;
}
}  // namespace

void TweenController::Awake() {
  obj = this;
  // This default is global: it reaches tweens started elsewhere too, until OnDestroy turns it off.
  TweenDefaults::unscaled = true;
  if (trophyBadge) ShowTarget(trophyBadge->currentResultText, false);
}

void TweenController::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
  TweenDefaults::unscaled = false;
}

void TweenController::ShowTrophy() {
  TrophyBadge* b = trophyBadge;
  if (!b) return;
  Show(b->gameObject(), true);
  // Must be read before the ribbon is placed at the start point below, because this is the
  // position it flies back to.
  ribbonInitialPosition = Anchored(b->Ribbon);
  const Vector2 start = Anchored(trophyBadgeStartPosition);
  Place(b->Trophy, start);
  Place(b->Ribbon, start);
  sparkleInitialPosition = Anchored(b->Sparkle);
  if (b->Sparkle) b->Sparkle->transform()->SetLocalScale(Vector3(0, 0, 0));
  // The result texts and the town button are revealed at the end of this chain, so without a Base
  // this method shows none of them.
  if (b->Base) {
    b->Base->transform()->SetLocalScale(Vector3(0, 0, 0));
    Ref<TrophyBadge> badge(b);
    TweenLocalScale(b->Base->transform(), Vector3(1, 1, 1), 0.5f,
                    {.ease = Ease::InOutCubic, .onComplete = [badge] {
                       if (!badge) return;
                       ShowTarget(badge->timeBackground, true);
                       TweenSizeDelta(badge->timeBackground, Vector2(1150, 150), 0.5f,
                                      {.ease = Ease::InOutCubic, .onComplete = [badge] {
                                         if (!badge) return;
                                         for (Component* c : {(Component*)badge->currentResultText.get(),
                                                              (Component*)badge->currentResultTime.get(),
                                                              (Component*)badge->bestResultText.get(),
                                                              (Component*)badge->bestResultTime.get(),
                                                              (Component*)badge->yourPrizeText.get()})
                                           ShowTarget(c, true);
                                         Show(badge->backToTownButton, true);
                                       }});
                     }});
    TweenLocalEuler(b->Base->transform(), Vector3(0, 0, -90), 0.75f, {.ease = Ease::InOutCubic});
  }
  Ref<TweenController> self(this);
  TweenAnchoredPosition(b->Trophy, Anchored(trophyBadgeFinishPosition), 0.8f,
                        {.ease = Ease::InOutCubic, .onComplete = [self] {
                           if (!self || !self->trophyBadge) return;
                           RectTransform* sparkle = self->trophyBadge->Sparkle;
                           if (!sparkle) return;
                           TweenLocalScale(sparkle->transform(), Vector3(1, 1, 1), 0.5f, {.ease = Ease::InOutCubic});
                           TweenLocalEuler(sparkle->transform(), Vector3(0, 0, -90), 0.5f);
                           // Starts the sparkle 20 units to the right of its rest position and
                           // lets it glide back: with a rest x of 100 it goes from 120 to 100.
                           Place(sparkle, self->sparkleInitialPosition + Vector2(20, 0));
                           TweenAnchoredPosition(sparkle, self->sparkleInitialPosition, 1.0f);
                         }});
  // InOutBack pulls back slightly at first and overshoots the end before settling, unlike the
  // plain easing of the trophy.
  TweenAnchoredPosition(b->Ribbon, ribbonInitialPosition, 1.0f, {.ease = Ease::InOutBack});
}

void TweenController::ShowGameOver() {
  if (GameUIManager* hud = GameUIManager::obj) {
    Show(hud->MobileControls, false);
    Show(hud->MoveCameraButton, false);
  }
  // Stops scaled game time for the whole game, and nothing in this class starts it again.
  Time::timeScale = 0;
  Show(gameOverPanel, true);
  // The height is already at its final 0.8, so the banner opens in width alone.
  if (textBgGameOver) textBgGameOver->transform()->SetLocalScale(Vector3(0, 0.8f, 1));
  // Size 0 keeps the words out of sight until the banner behind them has opened.
  if (textGameOver) textGameOver->fontSize = 0;
  Ref<TweenController> self(this);
  Ref<Text> text = textGameOver;
  // Jumps the text to size 300 and shrinks it to 90 in 0.2 s, then shows the buttons. With no text
  // it returns early and the buttons are left as they were.
  auto fontGrows = [self, text] {
    if (!text) return;
    text->fontSize = 300;
    TweenFloat(
        text, [text] { return float(text->fontSize); }, [text](float v) { text->fontSize = int(v); }, 90, 0.2f,
        {.ease = Ease::InFlash, .onComplete = [self] {
           if (!self) return;
           for (auto& b : self->buttonsToEnableGameOver) Show(b, true);
         }});
  };
  // Without a background there is no tween to wait for, so the text stage is called directly.
  if (textBgGameOver)
    TweenLocalScale(textBgGameOver->transform(), Vector3(1, 0.8f, 1), 0.2f,
                    {.ease = Ease::InFlash, .onComplete = fontGrows});
  else
    fontGrows();
}

}  // namespace offroad
