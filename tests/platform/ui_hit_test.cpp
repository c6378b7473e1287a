// Screen-space picking: the topmost shown graphic that takes raycasts, then
// the handler above it; a press and release there fire what a tap fires.
#include <gtest/gtest.h>

#include "platform/render/screen.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace eng {
namespace {

class UiHitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetResolution(800, 600);
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<RectTransform>();
    canvas_->AddComponent<Canvas>();
  }
  GameObject* Box(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    go->AddComponent<Image>();
    return go;
  }
  Button* ButtonAt(const char* name, Vector2 pos, int* count) {
    GameObject* go = Box(name, canvas_, pos, {100, 40});
    auto* b = go->AddComponent<Button>();
    b->onClick.AddListener([count] { ++*count; });
    return b;
  }
  // Screen centre is (400, 300); anchored positions are from there.
  static Vector2 At(Vector2 p) { return Vector2(400, 300) + p; }
  void Click(Vector2 p) {
    PointerRouter::Down(0, p);
    PointerRouter::Up(0, p);
  }

  eng::testing::ScopedWorld world_;
  GameObject* canvas_ = nullptr;
};

TEST_F(UiHitTest, TheTopmostGraphicWinsAndAPanelWithoutAHandlerSwallowsThePress) {
  int a = 0, b = 0;
  Button* under = ButtonAt("Under", {0, 0}, &a);
  Button* over = ButtonAt("Over", {50, 0}, &b);  // later sibling: drawn on top
  EXPECT_EQ(UIRaycast::HitTest(At({-40, 0})), under->gameObject());
  EXPECT_EQ(UIRaycast::HitTest(At({20, 0})), over->gameObject());
  EXPECT_EQ(UIRaycast::HitTest(At({300, 0})), nullptr);
  // A label without raycasts on top does not stop the press reaching its button.
  GameObject* label = Box("Label", under->gameObject(), {0, 0}, {100, 40});
  label->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(UIRaycast::HitTest(At({-40, 0})), under->gameObject());
  // A child graphic that takes raycasts passes the press to the button above it.
  label->GetComponent<Image>()->raycastTarget = true;
  EXPECT_EQ(UIRaycast::HitTest(At({-40, 0})), under->gameObject());
  // A plain panel over everything takes it.
  Box("Panel", canvas_, {0, 0}, {800, 600});
  EXPECT_EQ(UIRaycast::HitTest(At({-40, 0})), nullptr);
  Click(At({-40, 0}));
  EXPECT_EQ(a + b, 0);
}

TEST_F(UiHitTest, HiddenObjectsAndGroupsThatLetPressesThroughAreSkipped) {
  int a = 0, b = 0;
  Button* under = ButtonAt("Under", {0, 0}, &a);
  GameObject* cover = Box("Cover", canvas_, {0, 0}, {200, 200});
  EXPECT_EQ(UIRaycast::HitTest(At({0, 0})), nullptr);
  auto* group = cover->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(UIRaycast::HitTest(At({0, 0})), under->gameObject());
  group->blocksRaycasts = true;
  cover->SetActive(false);
  EXPECT_EQ(UIRaycast::HitTest(At({0, 0})), under->gameObject());
  canvas_->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(UIRaycast::HitTest(At({0, 0})), nullptr);
  (void)b;
}

TEST_F(UiHitTest, ALaterCanvasSortedHigherIsOnTop) {
  int a = 0, b = 0;
  Button* low = ButtonAt("Low", {0, 0}, &a);
  GameObject* top = GameObject::Create("Top");
  top->AddComponent<RectTransform>();
  top->AddComponent<Canvas>()->sortingOrder = -1;  // sorted below the first
  GameObject* cover = Box("Cover", top, {0, 0}, {200, 200});
  cover->AddComponent<Button>()->onClick.AddListener([&b] { ++b; });
  EXPECT_EQ(UIRaycast::HitTest(At({0, 0})), low->gameObject());
  top->GetComponent<Canvas>()->sortingOrder = 1;
  EXPECT_EQ(UIRaycast::HitTest(At({0, 0})), cover);
}

TEST_F(UiHitTest, AClickFiresWhatATapOnThatPathFiresAndAReleaseElsewhereDoesNot) {
  int byClick = 0, byTap = 0;
  Button* b = ButtonAt("Play", {0, 0}, &byClick);
  Click(At({0, 0}));
  EXPECT_EQ(byClick, 1);
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener([&byTap] { ++byTap; });
  UITarget t = UI::FindButtonByPath("Canvas/Play");
  ASSERT_TRUE(t.ok());
  UI::Tap(t.object);
  EXPECT_EQ(byTap, 1);
  PointerRouter::Down(0, At({0, 0}));
  EXPECT_TRUE(b->isPressed());
  PointerRouter::Up(0, At({300, 200}));
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(byTap, 1);
  // Not interactable: the press lands on it, and nothing fires, as a tap.
  b->interactable = false;
  Click(At({0, 0}));
  EXPECT_EQ(byTap, 1);
}

TEST_F(UiHitTest, AScrollViewClipsWhatLiesOutsideItsViewport) {
  int a = 0;
  GameObject* view = Box("Scroll", canvas_, {0, 0}, {200, 100});
  view->GetComponent<Image>()->raycastTarget = false;
  auto* sr = view->AddComponent<ScrollRect>();
  sr->viewport = view->GetComponent<RectTransform>();
  GameObject* item = Box("Item", view, {0, 80}, {100, 40});  // above the port
  item->AddComponent<Button>()->onClick.AddListener([&a] { ++a; });
  EXPECT_EQ(UIRaycast::HitTest(At({0, 80})), nullptr);
  item->GetComponent<RectTransform>()->anchoredPosition = {0, 20};
  EXPECT_EQ(UIRaycast::HitTest(At({0, 20})), item);
}

TEST_F(UiHitTest, APanelFittedToTheSafeAreaKeepsItsCornerControlsInsideIt) {
  Screen::SetSafeArea({60, 20, 680, 560});  // a notch left, a bar below
  GameObject* safe = GameObject::Create("SafeArea", canvas_->transform());
  auto* rt = safe->AddComponent<RectTransform>();
  FitToScreenRect(*rt, Screen::safeArea());
  const Rect got = rt->screenRect(), want = Screen::safeArea();
  EXPECT_NEAR(got.x, want.x, 0.01f);
  EXPECT_NEAR(got.y, want.y, 0.01f);
  EXPECT_NEAR(got.width, want.width, 0.01f);
  EXPECT_NEAR(got.height, want.height, 0.01f);
  GameObject* corner = Box("Corner", safe, {0, 0}, {100, 40});
  auto* crt = corner->GetComponent<RectTransform>();
  crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0};
  EXPECT_NEAR(crt->screenRect().x, 60, 0.01f);
  EXPECT_NEAR(crt->screenRect().y, 20, 0.01f);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Records every pointer event with the data it carried.
class PointerLog : public Behaviour, public PointerHandler {
 public:
  struct Entry {
    std::string kind;
    PointerEventData e;
  };
  std::vector<Entry> log;
  void OnPointerDown(const PointerEventData& e) override { log.push_back({"down", e}); }
  void OnPointerUp(const PointerEventData& e) override { log.push_back({"up", e}); }
  void OnPointerClick(const PointerEventData& e) override { log.push_back({"click", e}); }
  void OnBeginDrag(const PointerEventData& e) override { log.push_back({"begin", e}); }
  void OnDrag(const PointerEventData& e) override { log.push_back({"drag", e}); }
  void OnEndDrag(const PointerEventData& e) override { log.push_back({"end", e}); }
  std::string Kinds() const {
    std::string s;
    for (auto& x : log) s += (s.empty() ? "" : " ") + x.kind;
    return s;
  }
};

// A finger pressed, moved twice and lifted: the handler sees the pressed
// point, one drag begun, each move with its own delta, and one end at the
// release, every event with the press point.
TEST_F(UiHitTest, AFingerCarriesItsPointPressPointAndDeltaThroughOneDrag) {
  GameObject* pad = Box("Pad", canvas_, {0, 0}, {300, 300});
  auto* log = pad->AddComponent<PointerLog>();
  const Vector2 press = At({-100, 20});
  Finger::Down(3, press);
  Finger::Move(3, press + Vector2(10, 0));
  Finger::Move(3, press + Vector2(10, 0));  // no motion: no event
  Finger::Move(3, press + Vector2(25, -5));
  Finger::Up(3, press + Vector2(30, -5));
  EXPECT_EQ(log->Kinds(), "down begin drag drag up click end");
  const auto& l = log->log;
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0].e.position, press) << "the point pressed, not the object's centre";
  EXPECT_EQ(l[2].e.delta, Vector2(10, 0));
  EXPECT_EQ(l[3].e.delta, Vector2(15, -5));
  EXPECT_EQ(l[3].e.position, press + Vector2(25, -5));
  EXPECT_EQ(l[4].e.position, press + Vector2(30, -5));
  for (auto& x : l) EXPECT_EQ(x.e.pressPosition, press) << x.kind;
  for (auto& x : l) EXPECT_EQ(x.e.pointerId, 3) << x.kind;
  // The input reads the same finger.
  EXPECT_EQ(PointerRouter::Pressed(3), nullptr);
  // A press without motion is a tap: no drag at all.
  log->log.clear();
  Finger::Down(4, press);
  Finger::Up(4, press);
  EXPECT_EQ(log->Kinds(), "down up click");
}

// A turned rectangle takes presses where it is drawn: a long bar turned a
// quarter turn stands upright, and its corners say so.
TEST_F(UiHitTest, ATurnedRectangleIsHitWhereItIsDrawn) {
  int n = 0;
  Button* bar = ButtonAt("Bar", {0, 0}, &n);  // 100 x 40
  EXPECT_EQ(UIRaycast::HitTest(At({45, 0})), bar->gameObject());
  EXPECT_EQ(UIRaycast::HitTest(At({0, 45})), nullptr);
  bar->transform()->SetLocalEulerAngles({0, 0, 90});
  EXPECT_EQ(UIRaycast::HitTest(At({45, 0})), nullptr);
  EXPECT_EQ(UIRaycast::HitTest(At({0, 45})), bar->gameObject());
  auto* rt = bar->GetComponent<RectTransform>();
  const auto c = rt->GetWorldCorners();  // bottom left, as drawn, is now on the right
  EXPECT_NEAR(c[0].x, 420, 1e-3);
  EXPECT_NEAR(c[0].y, 250, 1e-3);
  // A child turns with its parent.
  GameObject* knob = Box("Knob", bar->gameObject(), {40, 0}, {10, 10});
  knob->AddComponent<Button>();
  EXPECT_EQ(UIRaycast::HitTest(At({0, 40})), knob);
}

// A finger on a slider sets it where it presses and drags, its knob
// following; a box slider does the same on both axes, held inside the box
// when the finger leaves it.
TEST_F(UiHitTest, SlidersFollowTheFingerAndTheirKnobsFollowTheValue) {
  GameObject* bar = Box("Bar", canvas_, {0, 100}, {200, 20});
  auto* slider = bar->AddComponent<Slider>();
  GameObject* knob = Box("Knob", bar, {0, 0}, {10, 20});
  slider->handleRect = knob->GetComponent<RectTransform>();
  Finger::Down(0, At({-50, 100}));  // a quarter along the bar
  EXPECT_NEAR(slider->normalizedValue(), 0.25f, 1e-3);
  Finger::Move(0, At({60, 104}));
  Finger::Up(0, At({60, 104}));
  EXPECT_NEAR(slider->normalizedValue(), 0.8f, 1e-3);
  EXPECT_NEAR(knob->GetComponent<RectTransform>()->anchorMin.x, 0.8f, 1e-3);
  EXPECT_NEAR(knob->GetComponent<RectTransform>()->anchorMax.x, 0.8f, 1e-3);

  GameObject* area = Box("Area", canvas_, {0, -100}, {200, 100});
  auto* box = area->AddComponent<BoxSlider>();
  GameObject* ring = Box("Ring", area, {0, 0}, {10, 10});
  ring->GetComponent<Image>()->raycastTarget = false;
  box->handleRect = ring->GetComponent<RectTransform>();
  std::vector<Vector2> seen;
  box->onValueChanged.Subscribe([&](float x, float y) { seen.emplace_back(x, y); });
  Finger::Down(1, At({50, -100}));  // right of the middle, half way up
  Finger::Move(1, At({50, -100}));  // no motion: no change
  Finger::Move(1, At({-50, -75}));
  Finger::Move(1, At({400, -400}));  // out past the bottom right corner
  Finger::Up(1, At({400, -400}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0].x, 0.75f, 1e-3);
  EXPECT_NEAR(seen[0].y, 0.5f, 1e-3);
  EXPECT_NEAR(seen[1].x, 0.25f, 1e-3);
  EXPECT_NEAR(seen[1].y, 0.75f, 1e-3);
  EXPECT_EQ(seen[2], Vector2(1, 0));
  EXPECT_EQ(ring->GetComponent<RectTransform>()->anchorMin, Vector2(1, 0));
  // Set from code: the knob moves, nobody is told.
  box->SetValueWithoutNotify(0.5f, 2);
  EXPECT_EQ(ring->GetComponent<RectTransform>()->anchorMax, Vector2(0.5f, 1));
  EXPECT_EQ(seen.size(), 3u);
  box->interactable = false;
  Finger::Down(2, At({-90, -140}));
  Finger::Up(2, At({-90, -140}));
  EXPECT_EQ(seen.size(), 3u) << "a locked box takes no finger";
}

}  // namespace
}  // namespace eng
