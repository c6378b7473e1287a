// UI model: buttons pressed the way a tap does, from scene data; controls'
// values and events; layout; finding targets by path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/render/texture.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace eng {
namespace {

// Drives buttons, toggles, sliders, text fields, layout and sprites through their public calls and
// checks what they change. Some tests write a JSON scene or asset into a temporary root and load
// it by name; others build their objects in code. MenuProbe is the receiving end: scene bindings
// call its methods by name, and the tests read its counters and lists afterwards. The fixture owns
// the world and the temporary root, so a test writes its files first, loads second and looks
// objects up last.
class MenuProbe : public Behaviour {
 public:
  int coins = 0;
  int plays = 0;
  std::string name_;
  // One entry per call, in order, so a test sees both how often the toggle event fired and with
  // which value.
  std::vector<bool> toggles;
  void AddCoins(int n) { coins += n; }
  void Play() { ++plays; }
  void SetName(std::string n) { name_ = std::move(n); }
  void Toggled(bool on) { toggles.push_back(on); }
  // The strings given here are what a scene binding's "method" must match. Renaming one without
  // changing the JSON below breaks that binding.
  template <class V>
  void Visit(V& v) {
    v.field("coins", coins);
    v.method("AddCoins", &MenuProbe::AddCoins);
    v.method("Play", &MenuProbe::Play);
    v.method("SetName", &MenuProbe::SetName);
    v.method("Toggled", &MenuProbe::Toggled);
  }
};
// Lets scene files create the probe with "type": "MenuProbe".
ENG_REGISTER_COMPONENT(MenuProbe);

class UIModel : public ::testing::Test {
 protected:
  // Being a member, the world exists before SetUp runs and is destroyed only after TearDown has
  // removed the files.
  testing::ScopedWorld sw;
  std::filesystem::path root_;
  void SetUp() override {
    // Process id plus test name keeps tests that run at the same time out of each other's files.
    root_ = std::filesystem::temp_directory_path() /
            ("offroad-ui-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    // Created up front because an ofstream makes files but not the directories above them.
    std::filesystem::create_directories(root_ / "resources" / "Avatars");
    Assets::SetRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line can load it. The path is relative to the root, and its directory must already exist.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  // Has to return void, since ASSERT_TRUE leaves the function with a plain return.
  void LoadMenu() {
    // "@1" points at the object with id 1, the Wallet. The odd entries are there for the path
    // lookup test: two siblings both named Twin, a Label with no Button, and a BuyButton that is
    // itself active under an inactive Shop.
    Write("scenes/Menu.json", R"({"objects": [
      {"id": 1, "name": "Wallet", "components": [{"type": "MenuProbe"}]},
      {"id": 2, "name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]},
      {"id": 3, "name": "Menu", "parent": 2, "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}]},
      {"id": 4, "name": "PlayButton", "parent": 3, "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": [
          {"target": "@1", "component": "MenuProbe", "method": "AddCoins", "arg": 100},
          {"target": "@1", "component": "MenuProbe", "method": "Play"}]}]},
      {"id": 5, "name": "Twin", "parent": 3, "components": [{"type": "Button"}]},
      {"id": 6, "name": "Twin", "parent": 3, "components": [{"type": "Button"}]},
      {"id": 7, "name": "Label", "parent": 3, "components": [{"type": "Text", "text": "Play"}]},
      {"id": 8, "name": "Shop", "parent": 2, "active": false, "children": [], "components": [{"type": "RectTransform"}]},
      {"id": 9, "name": "BuyButton", "parent": 8, "components": [{"type": "Button"}]}
    ]})");
    std::string err;
    ASSERT_TRUE(World::Get().LoadSceneNow("Menu", &err)) << err;
  }
  // Needs LoadMenu first, as the Wallet comes from that scene.
  MenuProbe* Wallet() { return GameObject::Find("Wallet")->GetComponent<MenuProbe>(); }
};

TEST_F(UIModel, SceneButtonTapCallsItsBindingsInOrder) {
  LoadMenu();
  UITarget t = UI::FindButtonByPath("Canvas/Menu/PlayButton");
  ASSERT_TRUE(t.ok()) << t.message;
  ASSERT_NE(t.button, nullptr);
  EXPECT_TRUE(UI::Tap(t.object));
  EXPECT_EQ(Wallet()->coins, 100);
  EXPECT_EQ(Wallet()->plays, 1);
  // Pressing the component directly runs the same bindings as the tap, so the coins go from 100 to
  // 200.
  EXPECT_TRUE(t.button->Press());
  EXPECT_EQ(Wallet()->coins, 200);
  int code = 0;
  t.button->onClick.AddListener([&code] { ++code; });
  t.button->Press();
  EXPECT_EQ(code, 1) << "code listeners run after the bindings";
}

TEST_F(UIModel, ATapFiresOnlyOnAUsableButton) {
  LoadMenu();
  Button* b = UI::FindButtonByPath("Canvas/Menu/PlayButton").button;
  auto* group = GameObject::Find("Menu")->GetComponent<CanvasGroup>();
  // Each case spoils one condition and then restores it, so a refused press can be blamed on that
  // condition alone.
  struct Case {
    const char* what;
    std::function<void(bool)> set;  // true: spoil, false: restore
  } cases[] = {
      {"not interactable", [b](bool s) { b->interactable = !s; }},
      {"disabled", [b](bool s) { b->SetEnabled(!s); }},
      {"inactive", [b](bool s) { b->gameObject()->SetActive(!s); }},
      {"group not interactable", [group](bool s) { group->interactable = !s; }},
  };
  for (auto& c : cases) {
    c.set(true);
    EXPECT_FALSE(b->Press()) << c.what;
    // Tap is tried as well as Press because they are separate ways in. The play count staying at 0
    // shows that neither reached the binding.
    UI::Tap(b->gameObject());
    EXPECT_EQ(Wallet()->plays, 0) << c.what;
    c.set(false);
  }
  // A group further up that ignores its parents is what counts.
  group->interactable = false;
  // Inner sits under Menu, whose group is now off. Its own group ignores parents, so the button
  // inside it works while PlayButton, directly under Menu, stays blocked.
  GameObject* inner = GameObject::Create("Inner", group->transform());
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  innerGroup->ignoreParentGroups = true;
  auto* innerButton = inner->AddComponent<Button>();
  EXPECT_TRUE(innerButton->Press());
  EXPECT_TRUE(b->Press() == false);
}

TEST_F(UIModel, PathLookupSaysWhyATargetCannotBeTapped) {
  LoadMenu();
  auto* group = GameObject::Find("Menu")->GetComponent<CanvasGroup>();
  // The message is matched by substring, so an empty string accepts whatever text comes with Ok.
  // An empty path segment, as in "Canvas//PlayButton", is not skipped but finds nothing. For a
  // hidden target the message names the inactive ancestor, Shop, and not the button.
  struct Case {
    const char* path;
    UITargetStatus status;
    const char* says;
  } cases[] = {
      {"Canvas/Menu/PlayButton", UITargetStatus::Ok, ""},
      {"Canvas/Menu/Nope", UITargetStatus::Missing, "no object at 'Canvas/Menu/Nope'"},
      {"Canvas//PlayButton", UITargetStatus::Missing, "no object"},
      {"Canvas/Menu/Label", UITargetStatus::Missing, "has no Button"},
      {"Canvas/Menu/Twin", UITargetStatus::Ambiguous, "2 objects"},
      {"Canvas/Shop/BuyButton", UITargetStatus::Hidden, "'Shop' is inactive"},
  };
  for (auto& c : cases) {
    UITarget t = UI::FindButtonByPath(c.path);
    EXPECT_EQ(t.status, c.status) << c.path << ": " << t.message;
    EXPECT_NE(t.message.find(c.says), std::string::npos) << t.message;
  }
  GameObject::Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(UI::FindButtonByPath("Canvas/Menu/PlayButton").status, UITargetStatus::Hidden);
  // Switched back on so that the next status comes from the group alone.
  GameObject::Find("Canvas")->GetComponent<Canvas>()->SetEnabled(true);
  group->interactable = false;
  UITarget t = UI::FindButtonByPath("Canvas/Menu/PlayButton");
  EXPECT_EQ(t.status, UITargetStatus::NotInteractable);
  EXPECT_NE(t.message.find("'Menu' is not interactable"), std::string::npos) << t.message;
  // Interactable again, which leaves blocksRaycasts as the only reason for the refusals that
  // follow.
  group->interactable = true;
  group->blocksRaycasts = false;
  EXPECT_EQ(UI::FindButtonByPath("Canvas/Menu/PlayButton").status, UITargetStatus::NotInteractable);
  EXPECT_FALSE(UI::Tap(GameObject::Find("PlayButton"))) << "taps pass through the panel";
  EXPECT_EQ(Wallet()->plays, 0);
}

TEST_F(UIModel, HeldControlsTrackPressAndIgnoreInteractable) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* pedal = GameObject::Create("Gas", canvas->transform());
  // Trigger and button share one object and get the same press, but only the button heeds its
  // interactable flag.
  auto* trigger = pedal->AddComponent<EventTrigger>();
  auto* button = pedal->AddComponent<Button>();
  button->interactable = false;
  int downs = 0, ups = 0;
  trigger->onPointerDown.AddListener([&] { ++downs; });
  trigger->onPointerUp.AddListener([&] { ++ups; });

  UITarget t = UI::FindPointerTargetByPath("Canvas/Gas");
  ASSERT_TRUE(t.ok()) << t.message;
  EXPECT_TRUE(UI::PointerDown(t.object));
  EXPECT_TRUE(trigger->isPressed());
  EXPECT_FALSE(button->isPressed()) << "a non-interactable button does not press";
  // Nothing is sent during these frames: a hold lasts until PointerUp, not for a single frame.
  sw.Frames(10);
  EXPECT_TRUE(trigger->isPressed());
  UI::PointerUp(t.object);
  EXPECT_FALSE(trigger->isPressed());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);

  button->interactable = true;
  UI::PointerDown(t.object);
  EXPECT_TRUE(button->isPressed());
  pedal->SetActive(false);
  EXPECT_FALSE(button->isPressed()) << "hiding releases";
  EXPECT_EQ(UI::FindPointerTargetByPath("Canvas/Gas").status, UITargetStatus::Hidden);
  // Shown again, or the lookup would still answer Hidden instead of reporting the group.
  pedal->SetActive(true);
  canvas->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(UI::FindPointerTargetByPath("Canvas/Gas").status, UITargetStatus::NotInteractable);
  EXPECT_FALSE(UI::PointerDown(pedal));
  // The second press made it 2; the one refused by the group added nothing.
  EXPECT_EQ(downs, 2);
  GameObject::Create("Plain", canvas->transform());
  // Plain has nothing that takes a pointer, and that is reported as Missing even though the group
  // above it also lets presses through.
  EXPECT_EQ(UI::FindPointerTargetByPath("Canvas/Plain").status, UITargetStatus::Missing);
}

TEST_F(UIModel, ValueControlsClampAndNotifyOnChangeOnly) {
  GameObject* go = GameObject::Create("Controls");
  auto* s = go->AddComponent<Slider>();
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  s->maxValue = 10;
  s->wholeNumbers = true;
  // Whole numbers round 3.6 to 4, which is the first event. Later 50 is cut to the maximum of 10,
  // and NaN ends up as 0 instead of being stored.
  s->SetValue(3.6f);
  s->SetValue(4.2f);  // rounds to 4 again: no event
  s->SetValue(50);
  s->SetValue(std::nanf(""));
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));
  s->SetValue(8);
  // Lowering the maximum does not go through SetValue, yet the stored 8 now reads as 5, so the
  // normalized value is 1.
  s->maxValue = 5;
  EXPECT_FLOAT_EQ(s->value(), 5) << "read within the new range";
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1);

  auto* d = go->AddComponent<Dropdown>();
  GameObject* caption = GameObject::Create("Caption", go->transform());
  d->captionText = caption->AddComponent<Text>();
  d->AddOptions({"Low", "Medium", "High"});
  std::vector<int> picks;
  d->onValueChanged.AddListener([&](int v) { picks.push_back(v); });
  d->SetValue(2);
  d->SetValue(7);  // clamped to 2: no change
  // Clamped to 0, which differs from the current 2 and so does notify. The caption then shows
  // option 0, "Low".
  d->SetValue(-3);
  EXPECT_EQ(picks, (std::vector<int>{2, 0}));
  EXPECT_EQ(d->captionText->text, "Low");
  d->ClearOptions();
  EXPECT_EQ(d->value(), 0);

  auto* f = go->AddComponent<InputField>();
  f->characterLimit = 4;
  // The ü takes two bytes in UTF-8, so the four characters kept are five bytes long.
  f->SetText("Jürgen");
  EXPECT_EQ(f->text(), "Jürg") << "four characters, not four bytes";
  f->SetText("");
  f->Type("ab");
  // Typing appends: with "ab" in place and a limit of 4 there is room for two more, so "ef" is
  // dropped.
  f->Type("cdef");
  EXPECT_EQ(f->text(), "abcd");
  f->interactable = false;
  EXPECT_FALSE(f->Type("x"));
}

TEST_F(UIModel, TogglesInAGroupKeepOneOnAndBindDynamicValues) {
  // The Tilt binding has no "arg", so the method receives the event's own value, unlike AddCoins
  // with its fixed 100. The graphic "@5" names an object listed further down, so references may
  // point forward.
  Write("scenes/Settings.json", R"({"objects": [
    {"id": 1, "name": "Probe", "components": [{"type": "MenuProbe"}]},
    {"id": 2, "name": "Group", "components": [{"type": "ToggleGroup"}]},
    {"id": 3, "name": "Tilt", "components": [{"type": "Toggle", "isOn": true, "group": "@2", "graphic": "@5",
      "onValueChanged": [{"target": "@1", "component": "MenuProbe", "method": "Toggled"}]}]},
    {"id": 4, "name": "Buttons", "components": [{"type": "Toggle", "isOn": false, "group": "@2"}]},
    {"id": 5, "name": "Check", "components": [{"type": "Image"}]},
    {"id": 6, "name": "Name", "components": [{"type": "InputField", "characterLimit": 12,
      "onEndEdit": [{"target": "@1", "component": "MenuProbe", "method": "SetName"}]}]}
  ]})");
  std::string err;
  ASSERT_TRUE(World::Get().LoadSceneNow("Settings", &err)) << err;
  auto* probe = GameObject::Find("Probe")->GetComponent<MenuProbe>();
  auto* tilt = GameObject::Find("Tilt")->GetComponent<Toggle>();
  auto* buttons = GameObject::Find("Buttons")->GetComponent<Toggle>();
  auto* check = GameObject::Find("Check")->GetComponent<Image>();
  // The press is accepted but changes nothing, so no event fires; the probe's list further down
  // starts with the later false.
  EXPECT_TRUE(tilt->Press());
  EXPECT_TRUE(tilt->isOn()) << "the only toggle on stays on";
  // Turning this one on makes the group turn Tilt off, and Tilt's own event reports that false to
  // the probe.
  buttons->Press();
  EXPECT_TRUE(buttons->isOn());
  EXPECT_FALSE(tilt->isOn());
  EXPECT_FALSE(check->enabled()) << "the check mark follows";
  EXPECT_EQ(probe->toggles, std::vector<bool>{false});
  tilt->SetIsOn(true);
  EXPECT_FALSE(buttons->isOn());
  EXPECT_EQ(probe->toggles, (std::vector<bool>{false, true}));

  auto* name = GameObject::Find("Name")->GetComponent<InputField>();
  name->Type("Dusty");
  // The binding hangs on onEndEdit, so finishing the edit is what hands the text to SetName.
  name->EndEdit();
  EXPECT_EQ(probe->name_, "Dusty");
}

TEST_F(UIModel, RectanglesScaleWithTheScreenAndGridsPlaceCells) {
  // Twice the reference size on both axes, so the scale factor is 2 and the canvas measures 800 by
  // 600 in its own units.
  Screen::SetResolution(1600, 1200);
  GameObject* canvasGo = GameObject::Create("Canvas");
  auto* canvasRt = canvasGo->AddComponent<RectTransform>();
  canvasGo->AddComponent<Canvas>();
  auto* scaler = canvasGo->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {800, 600};
  EXPECT_FLOAT_EQ(canvasGo->GetComponent<Canvas>()->scaleFactor(), 2);
  EXPECT_EQ(canvasRt->rect().size(), Vector2(800, 600));

  GameObject* bar = GameObject::Create("Bar", canvasGo->transform());
  auto* rt = bar->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 0};  // stretched along the bottom
  rt->pivot = {0.5f, 0};
  // On a stretched axis sizeDelta is added to the anchor span: 800 - 20 = 780 wide. Centred on the
  // pivot, the left edge is at 400 - 390 = 10 units, or 20 pixels.
  rt->sizeDelta = {-20, 50};
  rt->anchoredPosition = {0, 10};
  EXPECT_EQ(rt->rect().size(), Vector2(780, 50));
  EXPECT_EQ(rt->screenRect(), Rect(20, 20, 1560, 100));
  // Moves only the top right corner. The bottom left stays at (10, 10), so sizeDelta becomes (-40
  // - 10, 80 - 10) = (-50, 70).
  rt->SetOffsetMax({-40, 80});
  EXPECT_EQ(rt->offsetMin(), Vector2(10, 10));
  EXPECT_EQ(rt->sizeDelta, Vector2(-50, 70));
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(rt->rect().width, 300);

  GameObject* grid = GameObject::Create("Grid", canvasGo->transform());
  auto* grt = grid->AddComponent<RectTransform>();
  grt->sizeDelta = {330, 400};
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 5};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(GameObject::Create("Cell", grid->transform())->AddComponent<RectTransform>());
  // The cells are placed in the course of a frame, so one has to pass before their positions are
  // read.
  sw.Frames(1);
  EXPECT_EQ(g->columns(), 3) << "330 fits three 100-wide cells with 10 between";
  EXPECT_EQ(g->rows(), 2);
  // Cell 4 is in column 1, row 1. Its centre lies at 110 + 50 = 160 across and 55 + 25 = 80 down,
  // and down is negative.
  EXPECT_EQ(cells[4]->anchoredPosition, Vector2(160, -80));
  // Three columns need 3 * 100 + 2 * 10 = 320, and two rows need 2 * 50 + 5 = 105.
  EXPECT_EQ(g->preferredSize(), Vector2(320, 105));
}

TEST_F(UIModel, SpritesLoadReadableFromJsonAndSizedFromPng) {
  Write("resources/Avatars/a-1.sprite.json", R"({"width": 2, "height": 2, "pixels": [[1,0,0], [0,1,0], [0,0,1], [1,1,1]]})");
  // Only the signature and the IHDR fields, with width 0x40 = 64 and height 0x20 = 32. The length
  // 29 is passed because the data holds zero bytes, at which a plain C string would end.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20\x08\x06\0\0\0", 29);
  {
    std::ofstream(root_ / "resources/Avatars/a-2.png", std::ios::binary) << png;
  }
  Write("resources/Avatars/bad.sprite.json", R"({"width": 2, "height": 2, "pixels": [[1,0,0]]})");
  auto a1 = Resources::Load<Sprite>("Avatars/a-1");
  ASSERT_TRUE(a1);
  EXPECT_TRUE(a1->isReadable());
  // Pixels are listed row by row, so (0, 1) is entry 1 * 2 + 0 = 2, the blue one.
  EXPECT_EQ(a1->GetPixel(0, 1), Color::blue);
  auto a2 = Resources::Load<Sprite>("Avatars/a-2");
  ASSERT_TRUE(a2);
  EXPECT_EQ(a2->width(), 64);
  EXPECT_EQ(a2->height(), 32);
  EXPECT_FALSE(a2->isReadable());
  // Started before the load so that it catches the error: a 2 by 2 sprite needs 4 pixels and the
  // file gives 1.
  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<Sprite>("Avatars/bad"));
  EXPECT_TRUE(cap.Contains("expected 4", LogLevel::Error));
}

}  // namespace
}  // namespace eng
