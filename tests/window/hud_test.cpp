// The HUD drawn and touched: a button's colour and its label's glyphs in the
// languages the game ships, clicks through SDL's queue, canvas groups.
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/icons.h"
#include "platform/window/text.h"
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
  // Pixels inside the button that are not its colour (the rows clear of its
  // rounded corners).
  int GlyphPixels() const {
    Rect r = ButtonRect();
    int n = 0;
    for (int y = int(r.y) + 15; y < int(r.yMax()) - 15; ++y)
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
  // Sampled at the left edge's middle: the corners are rounded, and the
  // bevel leaves the middle row the button's own colour.
  const int edgeX = int(r.x) + 4, midY = int(r.center().y);
  EXPECT_LT(Diff(window_.PixelAt(edgeX, midY), kButtonBlue), 0.05f);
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
    // The edges stay the button's.
    EXPECT_LT(Diff(window_.PixelAt(edgeX, midY), kButtonBlue), 0.05f) << c.language;
  }
}

// A sentence wider than its label breaks at its spaces and stays inside the
// label's width; one word wider than that is kept whole.
TEST_F(Hud, ALongLabelWrapsAtItsSpacesInsideItsWidth) {
  BuildHud();
  label_->fontSize = 12;
  const Rect r = ButtonRect();
  struct Ink {
    int outside = 0, top = 1 << 30, bottom = -1;
  };
  auto ink = [&] {
    Ink k;
    for (int y = 0; y < window_.frameHeight(); ++y)
      for (int x = 0; x < window_.frameWidth(); ++x) {
        if (Diff(window_.PixelAt(x, y), Color::white) > 0.35f) continue;
        if (x < int(r.x) || x >= int(std::ceil(r.xMax()))) ++k.outside;
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
      }
    return k;
  };
  label_->text = "Play";
  Frame();
  const Ink line = ink();
  ASSERT_GE(line.bottom, line.top) << "the label draws";
  label_->text = "Stop by the car service and bring the laundry home";
  Frame();
  const Ink wrapped = ink();
  EXPECT_EQ(wrapped.outside, 0) << "nothing drawn beside the label";
  EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (line.bottom - line.top)) << "more than one line";
  label_->text = "Pneumonoultramicroscopicsilicovolcanoconiosis";
  Frame();
  const Ink word = ink();
  EXPECT_GT(word.outside, 0) << "a word is never broken";
  EXPECT_LT(word.bottom - word.top, 2 * (line.bottom - line.top));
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
  // Sampled at the right edge's middle row, clear of the rounded corners.
  EXPECT_LT(Diff(window_.PixelAt(Screen::width - 12, 40), kButtonBlue), 0.05f);
  // A reference resolution twice the screen halves the button.
  GameObject::Find("Canvas")->GetComponent<CanvasScaler>()->referenceResolution = {640, 480};
  Frame();
  EXPECT_LT(Diff(window_.PixelAt(Screen::width - 8, 20), kButtonBlue), 0.05f);
  EXPECT_GT(Diff(window_.PixelAt(Screen::width - 8 - 85, 20), kButtonBlue), 0.3f);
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

TEST_F(Hud, PanelsHaveRoundedCornersAndAShadowAndControlsShowWhenHeldOrDisabled) {
  BuildHud();
  label_->text = "";
  // A light backdrop, so the shadow shows.
  GameObject* cam = GameObject::Create("Camera");
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = Color(0.8f, 0.8f, 0.8f, 1);
  c->cullingMask.value = 0;
  Frame();
  const Rect r = ButtonRect();
  const int midY = int(r.center().y);
  const Color backdrop = window_.PixelAt(int(r.x) - 30, int(r.yMax()) + 30);
  // The very corner is the backdrop; the edge beside it is the button.
  EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 1, int(r.yMax()) - 2), backdrop), 0.1f);
  EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 2, midY), kButtonBlue), 0.05f);
  // The shadow darkens the ground just below the button.
  EXPECT_LT(Luma(window_.PixelAt(int(r.center().x), int(r.y) - 3)), Luma(backdrop) - 0.02f);
  // Held: darker, released: its colour again.
  const Vector2 at = r.center();
  window_.PushMouseButton(at, true);
  Frame();
  const Color held = window_.PixelAt(int(r.x) + 4, midY);
  EXPECT_LT(Luma(held), Luma(kButtonBlue) - 0.04f);
  window_.PushMouseButton(at, false);
  Frame();
  EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 4, midY), kButtonBlue), 0.05f);
  // Not interactable: greyed, less blue.
  button_->GetComponent<Button>()->interactable = false;
  Frame();
  const Color off = window_.PixelAt(int(r.x) + 4, midY);
  EXPECT_LT(off.b, kButtonBlue.b - 0.2f);
}

TEST_F(Hud, APictureTheGameCannotReadIsDrawnFromItsFile) {
  BuildHud();
  label_->text = "";
  auto* img = button_->GetComponent<Image>();
  img->sprite = Resources::Load<Sprite>("Avatars/0-1");
  ASSERT_TRUE(img->sprite);
  ASSERT_FALSE(img->sprite->isReadable()) << "the game sees its size only";
  img->color = Color::white;
  img->preserveAspect = true;
  Frame();
  const Rect r = ButtonRect();
  // A face in a round badge: the skin at the middle, the backdrop beside the
  // square picture fitted into the wide button.
  const Color face = window_.PixelAt(int(r.center().x), int(r.center().y));
  EXPECT_GT(face.r, face.b + 0.1f) << "skin, not the white of an undrawn image";
  EXPECT_LT(Luma(face), 0.8f);
  EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 3, int(r.center().y)), face), 3.0f);
  EXPECT_GT(Diff(window_.PixelAt(int(r.x) + 3, int(r.center().y)), Color::white), 0.5f);
}

TEST(IconFont, EveryIconTheGameNamesIsAGlyphOfTheInstalledFont) {
  TextShaper shaper;
  std::string error;
  ASSERT_TRUE(shaper.Init(error)) << error;
  ASSERT_TRUE(shaper.hasIconFont()) << "install fonts-material-design-icons-iconfont (scripts/setup.sh)";
  for (const IconGlyph& g : IconTable()) EXPECT_TRUE(shaper.HasIcon(g.codepoint)) << g.name;
  GlyphQuad q;
  EXPECT_TRUE(shaper.Icon(IconCodepoint("local_gas_station"), 48, q));
  EXPECT_GT(q.x1 - q.x0, 20);
  EXPECT_FALSE(shaper.Icon(0x41, 48, q)) << "a capital letter has no glyph in the icon font";
}

TEST_F(Hud, AnIconSpriteIsDrawnFromTheIconFontOnItsPlateOrAlone) {
  BuildHud();
  label_->text = "";
  auto* img = button_->GetComponent<Image>();
  img->sprite = Resources::Load<Sprite>("Icons/play_arrow");
  ASSERT_TRUE(img->sprite);
  Frame();
  // On a button: a white glyph on the blue plate, the plate's edge still blue.
  const int white = GlyphPixels();
  EXPECT_GT(white, 200);
  const Rect r = ButtonRect();
  EXPECT_GT(Luma(window_.PixelAt(int(r.center().x), int(r.center().y))), 0.9f) << "the triangle's middle";
  EXPECT_LT(Diff(window_.PixelAt(int(r.x) + 4, int(r.center().y)), kButtonBlue), 0.05f);
  // Alone (no control on the object): only the glyph, in the image's colour.
  Destroy(button_->GetComponent<Button>());
  img->color = Color(1, 0.8f, 0.2f, 1);
  Frame();
  const Color mid = window_.PixelAt(int(r.center().x), int(r.center().y));
  EXPECT_GT(mid.r, 0.9f);
  EXPECT_LT(mid.b, 0.35f);
  EXPECT_GT(Diff(window_.PixelAt(int(r.x) + 4, int(r.center().y)), img->color), 0.5f) << "no plate behind a lone icon";
}

}  // namespace
}  // namespace eng::win::testing
