// The HUD drawn and touched: a button's colour and its label's glyphs in the
// languages the game ships, clicks through SDL's queue, canvas groups.
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

const Color kButtonBlue{0.1f, 0.3f, 0.9f, 1};

class Hud : public WindowTest {
 protected:
  void BuildHud() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {320, 240};
    button_ = GameObject::Create("PlayButton", canvas->transform());
    auto* rt = button_->AddComponent<RectTransform>();
    rt->sizeDelta = {160, 60};
    button_->AddComponent<Image>()->color = kButtonBlue;
    button_->AddComponent<Button>()->onClick.AddListener([this] { ++clicks_; });
    GameObject* label = GameObject::Create("Label", button_->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 1};
    lrt->sizeDelta = {0, 0};
    label_ = label->AddComponent<Text>();
    label_->color = Color::white;
    label_->fontSize = 24;
    label_->alignment = TextAnchor::MiddleCenter;
    label_->raycastTarget = false;
  }
  Rect ButtonRect() const { return button_->GetComponent<RectTransform>()->screenRect(); }
  // Pixels inside the button that are not its colour.
  int GlyphPixels() const {
    Rect r = ButtonRect();
    int n = 0;
    for (int y = int(r.y) + 2; y < int(r.yMax()) - 2; ++y)
      for (int x = int(r.x) + 2; x < int(r.xMax()) - 2; ++x) n += Diff(window_.PixelAt(x, y), kButtonBlue) > 0.5f;
    return n;
  }
  void Click(const Vector2& at) {
    window_.PushMouseButton(at, true);
    window_.PushMouseButton(at, false);
    Frame();
  }

  GameObject* button_ = nullptr;
  Text* label_ = nullptr;
  int clicks_ = 0;
};

TEST_F(Hud, AButtonShowsItsColourAndItsLabelHasGlyphsInEveryScript) {
  BuildHud();
  label_->text = "";
  Frame();
  const Rect r = ButtonRect();
  EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 4, int(r.y) + 4), kButtonBlue), 0.05f);
  EXPECT_EQ(GlyphPixels(), 0);
  struct Case {
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {"Latin", "Play"},
      {"Cyrillic", "Играть"},
      {"Arabic", "العب الآن"},
      {"Han", "开始游戏"},
      {"Devanagari", "खेलें"},
      {"Hangul", "시작"},
  };
  for (const Case& c : cases) {
    label_->text = c.text;
    Frame();
    EXPECT_GT(GlyphPixels(), 40) << c.language;
    // The corners stay the button's.
    EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 4, int(r.y) + 4), kButtonBlue), 0.05f) << c.language;
  }
}

TEST_F(Hud, AClickAtTheButtonsCentreFiresItsBindingAndOneBesideItDoesNot) {
  BuildHud();
  Frame();
  const Rect r = ButtonRect();
  Click({r.xMax() + 15, r.center().y});
  EXPECT_EQ(clicks_, 0);
  Click(r.center());
  EXPECT_EQ(clicks_, 1);
  // A press that leaves the button before its release is no click.
  window_.PushMouseButton(r.center(), true);
  window_.PushMouseButton({r.xMax() + 15, r.center().y}, false);
  Frame();
  EXPECT_EQ(clicks_, 1);
}

TEST_F(Hud, ACanvasGroupFadedOutDrawsNothingAndBlocksNothing) {
  BuildHud();
  label_->text = "";
  // A full-screen black panel over the button, as a fade uses.
  GameObject* fade = GameObject::Create("Fade", GameObject::Find("Canvas")->transform());
  auto* frt = fade->AddComponent<RectTransform>();
  frt->anchorMin = {0, 0};
  frt->anchorMax = {1, 1};
  frt->sizeDelta = {0, 0};
  fade->AddComponent<Image>()->color = Color::black;
  auto* group = fade->AddComponent<CanvasGroup>();
  const Rect r = ButtonRect();

  group->alpha = 1;
  Frame();
  EXPECT_LT(Luma(window_.PixelAt(int(r.center().x), int(r.center().y))), 0.02f);
  Click(r.center());
  EXPECT_EQ(clicks_, 0) << "the shown panel takes the press";

  group->alpha = 0;
  group->blocksRaycasts = false;
  Frame();
  EXPECT_LT(Diff(window_.PixelAt(int(r.center().x), int(r.center().y)), kButtonBlue), 0.05f);
  Click(r.center());
  EXPECT_EQ(clicks_, 1);
}

TEST_F(Hud, TheCanvasScalerAndTheSafeAreaPlaceTheHud) {
  BuildHud();
  auto* rt = button_->GetComponent<RectTransform>();
  // Bottom right corner, as a phone HUD puts a control.
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0};
  rt->anchoredPosition = {-10, 10};
  Frame();
  EXPECT_LT(Diff(window_.PixelAt(Screen::width - 12, 12), kButtonBlue), 0.05f);
  // A reference resolution twice the screen halves the button.
  GameObject::Find("Canvas")->GetComponent<CanvasScaler>()->referenceResolution = {640, 480};
  Frame();
  EXPECT_LT(Diff(window_.PixelAt(Screen::width - 8, 8), kButtonBlue), 0.05f);
  EXPECT_GT(Diff(window_.PixelAt(Screen::width - 8 - 85, 8), kButtonBlue), 0.3f);
}

TEST_F(Hud, AnImageDrawsItsSpritesPixelsTintedByItsColour) {
  BuildHud();
  label_->text = "";
  // A 2 x 1 sprite: left half green, right half white.
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->SetPixel(0, 0, Color::green);
  tex->SetPixel(1, 0, Color::white);
  tex->Apply();
  auto* img = button_->GetComponent<Image>();
  img->sprite = Sprite::Create(tex, Rect(0, 0, 2, 1));
  img->color = Color::white;
  Frame();
  const Rect r = ButtonRect();
  const Color left = window_.PixelAt(int(r.x) + 10, int(r.center().y));
  const Color right = window_.PixelAt(int(r.xMax()) - 10, int(r.center().y));
  EXPECT_GT(left.g, 0.8f);
  EXPECT_LT(left.r, 0.2f);
  EXPECT_GT(right.r, 0.8f);
  // The tint multiplies.
  img->color = Color(1, 0, 0, 1);
  Frame();
  EXPECT_LT(window_.PixelAt(int(r.xMax()) - 10, int(r.center().y)).g, 0.1f);
  EXPECT_GT(window_.PixelAt(int(r.xMax()) - 10, int(r.center().y)).r, 0.8f);
}

}  // namespace
}  // namespace eng::win::testing
