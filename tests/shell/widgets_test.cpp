// The HUD's small widgets on in-code objects: the fade and its flags, the
// pulsing hint, the flashing caution, the spinning icon, the screen-shape
// presets, list sizing, the remote-controlled arrows and the scene relays.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "services/ads_manager.h"
#include "shell/aspect_ratio_manager.h"
#include "shell/caution_text.h"
#include "shell/enable_events.h"
#include "shell/fade_image.h"
#include "shell/hint_animation.h"
#include "shell/icon_spin.h"
#include "shell/navigation_arrows.h"
#include "shell/slider_content_size.h"

namespace offroad {
namespace {
using namespace eng;
using eng::testing::Make;

// The fade as the game scene has it: two half-second states whose last
// moments call the end events.
FadeImage* MakeFade() {
  // The object stays inactive until the end, so that the animator has its states and the fade its
  // fields before either wakes.
  GameObject* go = GameObject::Create("Fade");
  go->SetActive(false);
  auto* image = go->AddComponent<Image>();
  image->color = Color(0, 0, 0, 0);
  auto* anim = go->AddComponent<Animator>();
  AnimatorController& c = anim->inlineController;
  c.parameters = {{"FadeIn", AnimatorParameterType::Trigger}, {"FadeOut", AnimatorParameterType::Trigger}};
  AnimatorState idle;
  idle.name = "Idle";
  AnimatorState in;
  in.name = "FadeIn";
  in.length = 0.5f;
  // The event sits at 0.5, the very end of the state, and names the FadeImage method that sets the
  // flag. Changing the length means moving the event with it.
  in.events.push_back({0.5f, "FadedIn", {}});
  AnimatorState out;
  out.name = "FadeOut";
  out.length = 0.5f;
  out.events.push_back({0.5f, "FadedOut", {}});
  c.states = {idle, in, out};
  AnimatorTransition toIn, toOut;
  // Starting from any state lets either trigger work wherever the animator stands, so no
  // transition back to Idle is needed.
  toIn.from = toOut.from = AnimatorTransition::kAnyState;
  toIn.to = "FadeIn";
  toIn.conditions = {{"FadeIn"}};
  toOut.to = "FadeOut";
  toOut.conditions = {{"FadeOut"}};
  c.transitions = {toIn, toOut};
  auto* fade = go->AddComponent<FadeImage>();
  fade->animator = anim;
  fade->image = image;
  // The first activation sets FadeImage::obj and fadedOut, then hides the object again, so callers
  // receive an inactive fade.
  go->SetActive(true);
  return fade;
}

TEST(FadeImage, HidesItselfAtFirstThenFadesInAndOutSettingItsFlags) {
  eng::testing::ScopedWorld w;
  FadeImage* fade = MakeFade();
  EXPECT_EQ(FadeImage::obj.get(), fade);
  EXPECT_FALSE(fade->gameObject()->activeSelf()) << "hidden until a caller shows it";
  EXPECT_TRUE(fade->fadedOut);

  // The fade hid itself at the start, so it has to be shown before its animation can play.
  fade->gameObject()->SetActive(true);
  fade->FadeIn();
  // Half of the half-second state, so alpha should be near 0.5; the wide limits leave room for
  // frame steps.
  w.Seconds(0.25);
  EXPECT_GT(fade->image->color.a, 0.2f);
  EXPECT_LT(fade->image->color.a, 0.8f) << "half way to black";
  EXPECT_FALSE(fade->fadedIn);
  w.Seconds(0.4);
  EXPECT_TRUE(fade->fadedIn);
  EXPECT_FLOAT_EQ(fade->image->color.a, 1.0f);

  // Cleared by hand because it has been true since the start; otherwise the check below would pass
  // even if the end event never came.
  fade->fadedOut = false;
  fade->FadeOut();
  w.Seconds(0.7);
  EXPECT_TRUE(fade->fadedOut);
  EXPECT_FALSE(fade->gameObject()->activeSelf()) << "the end of the fade-out hides it";
}

TEST(HintAnimation, AlphaRampsUpAndDownInOneSecondHalves) {
  eng::testing::ScopedWorld w;
  auto* image = Make<Image>("Hint");
  auto* hint = Make<HintAnimation>("HintDriver", [&](HintAnimation& h) {
    h.image = image;
    h.minimum = 0.2f;
    h.maximum = 0.6f;
  });
  // Half a second into a one-second ramp from 0.2 to 0.6 gives 0.4.
  w.Seconds(0.5, 0.05);
  EXPECT_NEAR(image->color.a, 0.4f, 0.03f);
  // The total is now 1.05 seconds, just past the top, where minimum and maximum change places and
  // the same ramp runs downwards.
  w.Seconds(0.55, 0.05);
  EXPECT_FLOAT_EQ(hint->minimum, 0.6f) << "the limits swap at the top";
  w.Seconds(0.45, 0.05);
  EXPECT_NEAR(image->color.a, 0.4f, 0.03f) << "on the way down";
  EXPECT_FLOAT_EQ(image->color.r, 1.0f) << "only the alpha changes";
}

TEST(CautionText, FlashesFiveTimesThenHidesAndCountsAfreshWhenShownAgain) {
  eng::testing::ScopedWorld w;
  GameObject* go = GameObject::Create("Caution");
  auto* text = go->AddComponent<Text>();
  text->color = Color(0, 0, 0, 1);
  auto* c = go->AddComponent<CautionText>();
  int rises = 0;
  bool wasRed = c->red;
  // The bound of 20000 frames, about 333 seconds at 60 a second, only keeps the test from hanging
  // if the text never hides.
  for (int i = 0; i < 20000 && go->activeSelf(); ++i) {
    w.Frames(1, 1.0 / 60.0);
    // A flash is counted when red turns from false to true, so a colour held over several frames
    // counts once.
    if (!wasRed && c->red) ++rises;
    wasRed = c->red;
    EXPECT_EQ(text->color.g, 0.0f);
  }
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(rises, 5) << "five flashes";
  EXPECT_EQ(c->number, 0);
  go->SetActive(true);
  w.Frames(1, 1.0 / 60.0);
  EXPECT_TRUE(go->activeSelf());
  // One frame after reappearing the count is at most 1, so it starts again from zero.
  EXPECT_LE(c->number, 1);
}

TEST(IconSpin, TurnsByItsSpeedEveryFrame) {
  eng::testing::ScopedWorld w;
  auto* spin = Make<IconSpin>("Icon", [](IconSpin& s) { s.mRotationSpeed = 2; });
  w.Frames(10);
  // 10 frames at 2 degrees each make 20. The speed is per frame and does not depend on the time a
  // frame takes.
  EXPECT_NEAR(spin->transform()->localEulerAngles().y, 20.0f, 1e-3f);
}

TEST(AspectRatioManager, ScreenShapesPickTheirResolutionsAndFieldsOfView) {
  struct Case {
    float aspect;
    int klass;
  } cases[] = {{1.333f, 0}, {1.35f, 0}, {1.6f, 1}, {1.778f, 2}, {2.1f, 2}};
  // The values lie on both sides of the class limits: 1.35 still counts as square, 1.6 is in
  // between, and everything from 1.778 up is wide.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    eng::testing::ScopedWorld w;
    auto* cam = Make<Camera>("Cam", [&](Camera& k) { k.SetAspect(c.aspect); });
    auto* scaler = Make<CanvasScaler>("Canvas");
    auto* arm = Make<AspectRatioManager>("Aspect", [&](AspectRatioManager& m) {
      m.cameras = {cam};
      m.canvasScalers = {scaler};
      m.FOVSquare = 70, m.FOVSemiWide = 65, m.FOVWide = 60;
    });
    w.Frames(1);
    EXPECT_EQ(arm->GetAspectRatio(), c.klass);
    // The array is in class order, so the class number picks the resolution. The fields of view
    // follow the same order: 70 - 5 * 2 = 60 for the wide class.
    const Vector2 want[] = {arm->referenceResolutionSquare, arm->referenceResolutionSemiWide, arm->referenceResolutionWide};
    EXPECT_EQ(scaler->referenceResolution, want[c.klass]);
    EXPECT_EQ(cam->fieldOfView, float(70 - 5 * c.klass));
  }
}

TEST(SliderContentSize, ContentIsTheRowsAndTheSpacingRound) {
  eng::testing::ScopedWorld w;
  // The starting size is not zero, so the checks show that the width is reset to 0 and the old
  // height replaced.
  auto* rect = Make<RectTransform>("Content", [](RectTransform& r) { r.sizeDelta = Vector2(300, 50); });
  auto* grid = Make<GridLayoutGroup>("Grid", [](GridLayoutGroup& g) {
    g.cellSize = Vector2(200, 120);
    g.spacing = Vector2(10, 15);
  });
  auto* s = Make<SliderContentSize>("Slider", [&](SliderContentSize& c) {
    c.contentRect = rect;
    c.gridLayoutGroup = grid;
  });
  s->RefreshContentSize(0);
  EXPECT_EQ(rect->sizeDelta, Vector2(0, 15)) << "no rows: one spacing";
  s->RefreshContentSize(3);
  // Three rows have four gaps round them: 360 + 60 = 420. Only the vertical parts of the cell size
  // and the spacing count.
  EXPECT_EQ(rect->sizeDelta, Vector2(0, 3 * 120 + 4 * 15));
}

TEST(NavigationArrows, ShownOnlyWhileTheRemoteValueAllowsThem) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    eng::testing::ScopedWorld w;
    // A static value shared by all tests, so it is set before the component is made and put back
    // to true after the loop.
    AdsManager::navigation_arrows = allowed;
    GameObject* arrows = GameObject::Create("Arrows");
    // The arrows start in the opposite state, so the component has to act in both cases.
    arrows->SetActive(!allowed);
    auto* nav = Make<NavigationArrows>("Nav", [&](NavigationArrows& n) { n.arrowsParent = arrows; });
    EXPECT_EQ(arrows->activeSelf(), allowed);
    nav->gameObject()->SetActive(false);
    // The arrows are a separate object and not a child of the component, so they disappear only
    // because the component hides them when it is disabled.
    EXPECT_FALSE(arrows->activeSelf()) << "hidden with the component";
  }
  AdsManager::navigation_arrows = true;
}

TEST(EnableEvents, RelaysShowingAndHidingToTheSceneBindings) {
  eng::testing::ScopedWorld w;
  GameObject* target = GameObject::Create("Target");
  GameObject* go = GameObject::Create("Relay");
  // Inactive while the listeners are added, so the first activation already reaches them.
  go->SetActive(false);
  auto* relay = go->AddComponent<EnableEvents>();
  // The target is shown while the relay is hidden and the other way round, so each event leaves
  // its own visible trace.
  relay->onDisable.AddListener([&] { target->SetActive(true); });
  relay->onEnable.AddListener([&] { target->SetActive(false); });
  go->SetActive(true);
  EXPECT_FALSE(target->activeSelf());
  go->SetActive(false);
  EXPECT_TRUE(target->activeSelf());
}

}  // namespace
}  // namespace offroad
