// Every graphic of the game scene and of the UI templates can be drawn: it
// has a rectangle all the way up to its canvas, of some size, on the screen
// of the window and of a wide phone. And each screen a player goes through
// shows what a player would accept: no control covered, nothing showing
// through a full-screen layer, every picture drawn and every text translated.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "shell_fixture.h"

namespace offroad {
namespace {
using namespace eng;

using offroad::testing::PathOf;

// Why the graphic cannot be drawn on this screen, or empty.
std::string Fault(const Graphic* g) {
  const GameObject* go = g->gameObject();
  const Canvas* root = nullptr;
  bool scrolled = false;
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    const GameObject* o = t->gameObject();
    if (auto* cv = o->GetComponent<Canvas>()) root = cv;
    if (o->GetComponent<ScrollRect>() && o != go) scrolled = true;
    if (!root && !o->GetComponent<RectTransform>()) return "no rectangle on '" + o->name + "'";
  }
  if (!root) return "not on a canvas";
  if (root->renderMode == RenderMode::WorldSpace) return {};
  const Rect r = go->GetComponent<RectTransform>()->screenRect();
  if (!(r.width > 0.5f && r.height > 0.5f)) return "zero size";
  // Content scrolled out of its viewport is drawn clipped; the view itself is checked.
  if (scrolled) return {};
  const float w = float(Screen::width), h = float(Screen::height), tol = 1;
  if (r.x < -tol || r.y < -tol || r.xMax() > w + tol || r.yMax() > h + tol)
    return "outside the screen: (" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " +
           std::to_string(int(r.width)) + "x" + std::to_string(int(r.height));
  return {};
}

TEST(ScreenLayout, EveryGraphicOfTheSceneAndTheTemplatesHasARectangleOnTheScreen) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  // Each UI template, placed where the game places panels.
  GameObject* panels = offroad::testing::At("Canvas/Panels");
  ASSERT_NE(panels, nullptr);
  const std::filesystem::path ui = Assets::Path("resources/UI");
  int templates = 0;
  for (const auto& f : std::filesystem::directory_iterator(ui)) {
    if (f.path().extension() != ".json") continue;
    auto prefab = Resources::Load<Prefab>("UI/" + f.path().stem().string());
    ASSERT_TRUE(prefab) << f.path();
    GameObject* go = Instantiate(prefab, panels->transform());
    ASSERT_NE(go, nullptr) << f.path();
    go->name = "Template:" + f.path().stem().string();
    ++templates;
  }
  EXPECT_GT(templates, 0);
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
    Screen::SetResolution(w, h);
    for (const auto& o : World::Get().objects()) {
      std::vector<Graphic*> gs;
      o->GetComponents(gs);
      for (const Graphic* g : gs)
        if (std::string why = Fault(g); !why.empty())
          ADD_FAILURE() << w << "x" << h << ": " << PathOf(o.get()) << ": " << why;
    }
  }
}

}  // namespace
}  // namespace offroad

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/localization/localization.h"

namespace offroad {
namespace {

// Every fixed label has its term in every shipped language, and no label
// shows a raw term key; a shown label reads in the chosen language.
TEST(ScreenText, EveryLabelIsTranslatedInEveryLanguage) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  ASSERT_TRUE(Localization::LoadFolder(Assets::Path("localization")));
  GameObject* panels = offroad::testing::At("Canvas/Panels");
  ASSERT_NE(panels, nullptr);
  for (const auto& f : std::filesystem::directory_iterator(Assets::Path("resources/UI")))
    if (f.path().extension() == ".json")
      Instantiate(Resources::Load<Prefab>("UI/" + f.path().stem().string()), panels->transform());
  std::set<std::string> keys;
  std::vector<std::string> languages;
  for (const auto& f : std::filesystem::directory_iterator(Assets::Path("localization"))) {
    languages.push_back(f.path().stem().string());
    std::ifstream in(f.path());
    const nlohmann::json table = nlohmann::json::parse(in);
    for (auto& [k, v] : table.items()) keys.insert(k);
  }
  ASSERT_GE(languages.size(), 2u);
  for (const std::string& lang : languages) {
    Localization::SetLanguage(lang);
    for (const auto& o : World::Get().objects()) {
      std::vector<Text*> ts;
      o->GetComponents(ts);
      for (const Text* t : ts) {
        if (!t->term.empty()) {
          EXPECT_TRUE(Localization::HasTranslation(lang, t->term)) << lang << ": " << PathOf(o.get()) << ": no '" << t->term << "'";
          if (o->activeInHierarchy()) EXPECT_EQ(t->text, Localization::GetTranslation(t->term)) << PathOf(o.get());
        } else {
          EXPECT_FALSE(keys.count(t->text)) << PathOf(o.get()) << " shows the term key '" << t->text << "'";
        }
      }
    }
  }
}

}  // namespace
}  // namespace offroad

#include "ownership/garage_entry_point.h"
#include "ownership/shop_controller.h"
#include "world/runner_hooks.h"
#include "platform/store/player_prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui.h"
#include "shell/main_game_manager.h"

namespace offroad {
namespace {

bool AtOrBelow(const GameObject* go, const GameObject* root) {
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

bool IsControl(const GameObject* go) {
  return go->GetComponent<Button>() || go->GetComponent<EventTrigger>() || go->GetComponent<Toggle>();
}

// A padlock covers the control it locks on purpose.
bool IsPadlock(const GameObject* go) {
  const std::string& n = go->name;
  return n.size() > 6 && n.compare(n.size() - 6, 6, "Locker") == 0;
}

bool CoversTheScreen(const Rect& r) {
  return r.x <= 1 && r.y <= 1 && r.xMax() >= float(Screen::width) - 1 && r.yMax() >= float(Screen::height) - 1;
}

std::string Box(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
         std::to_string(int(r.height)) + ")";
}

// The layer a graphic belongs to: the modal panel it is in (a child of the
// panels' or the tutorial's layer), else the screen layer below the canvas
// (the HUD, the start screen, the services' buttons). A modal panel may lie
// over the screen layers and over another panel (a hint over its menu);
// within a layer, and between the screen layers, nothing may overlap.
const GameObject* LayerOf(const GameObject* go, bool& modal) {
  modal = false;
  for (const Transform* t = go->transform(); t; t = t->parent()) {
    const Transform* p = t->parent();
    if (!p) return t->gameObject();
    const std::string& n = p->gameObject()->name;
    if (n == "Panels" || n == "Tutorial") {
      modal = true;
      return t->gameObject();
    }
    if (!p->parent()) return t->gameObject();
  }
  return nullptr;
}

// A chosen avatar's or skin's frame is drawn round its own sibling picture.
bool IsSelectionFrame(const GameObject* frame, const GameObject* other) {
  return frame->name == "Frame" && frame->transform()->parent() &&
         frame->transform()->parent() == other->transform()->parent();
}

bool MayOverlap(const GameObject* a, const GameObject* b) {
  if (AtOrBelow(a, b) || AtOrBelow(b, a) || IsPadlock(a) || IsPadlock(b)) return true;
  if (IsSelectionFrame(a, b) || IsSelectionFrame(b, a)) return true;
  // The map draws its icons and the player over its picture, under its own hit area.
  for (const Transform* t = a->transform(); t; t = t->parent())
    if (t->gameObject()->name == "MapArea" && AtOrBelow(b, t->gameObject())) return true;
  bool modalA = false, modalB = false;
  const GameObject* la = LayerOf(a, modalA);
  const GameObject* lb = LayerOf(b, modalB);
  return (modalA || modalB) && la != lb;
}

// What is drawn as a widget of its own: a control, a text, a picture with
// nothing drawn inside it.
bool IsWidget(const GameObject* go) {
  if (IsControl(go) || go->GetComponent<Text>()) return true;
  for (const Graphic* g : go->GetComponentsInChildren<Graphic>(false))
    if (g->gameObject() != go) return false;
  return true;
}

bool HasLabel(const GameObject* go) { return !go->GetComponentsInChildren<Text>(true).empty(); }

bool HasPicture(const GameObject* go) {
  for (const Image* img : go->GetComponentsInChildren<Image>(true))
    if (img->sprite) return true;
  return false;
}

// What a player would not accept on the screen as it stands: a control that
// something else covers in part (so that part cannot be pressed), two
// widgets drawn over each other, anything showing through a translucent
// full-screen layer, a graphic off the screen, a picture or an unlabelled
// control without its sprite, a text showing a term key.
std::vector<std::string> ScreenFaults(const std::set<std::string>& termKeys) {
  std::vector<Graphic*> gs;
  UIRaycast::CollectGraphics(gs);
  struct Drawn {
    Graphic* g;
    Rect r;
    float alpha;
  };
  std::vector<Drawn> drawn;
  for (Graphic* g : gs) {
    GameObject* go = g->gameObject();
    if (!UI::IsShown(go)) continue;
    const float a = g->color.a * UI::GroupAlpha(go);
    auto* text = dynamic_cast<Text*>(g);
    if (a < 0.02f || (text && text->text.empty())) continue;
    drawn.push_back({g, go->GetComponent<RectTransform>()->screenRect(), a});
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    GameObject* go = d.g->gameObject();
    const std::string path = PathOf(go);
    if (std::string why = Fault(d.g); !why.empty()) out.push_back(path + ": " + why);
    if (auto* text = dynamic_cast<Text*>(d.g); text && termKeys.count(text->text))
      out.push_back(path + " shows the term key '" + text->text + "'");
    if (auto* img = dynamic_cast<Image*>(d.g); img && !img->sprite && !HasLabel(go)) {
      if (offroad::testing::NamedAsPicture(go->name))
        out.push_back(path + " has no picture");
      else if (IsControl(go) && !HasPicture(go))
        out.push_back(path + " shows neither a label nor a picture");
    }
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn& over = drawn[j];
      GameObject* other = over.g->gameObject();
      if (AtOrBelow(go, other) || AtOrBelow(other, go)) continue;
      // A translucent full-screen layer drawn later dims what is under it.
      if (dynamic_cast<Image*>(over.g) && CoversTheScreen(over.r) && over.alpha >= 0.1f && over.alpha < 0.98f) {
        out.push_back(path + " shows through " + PathOf(other));
        break;
      }
      const float ix = std::min(d.r.xMax(), over.r.xMax()) - std::max(d.r.x, over.r.x);
      const float iy = std::min(d.r.yMax(), over.r.yMax()) - std::max(d.r.y, over.r.y);
      if (ix > 1 && iy > 1 && IsWidget(go) && IsWidget(other) && !MayOverlap(go, other))
        out.push_back(path + " " + Box(d.r) + " and " + PathOf(other) + " " + Box(over.r) + " overlap");
    }
    // Every part of a control takes its press: probe a grid over it.
    if (IsControl(go) && d.g->raycastTarget && UI::GroupsBlockRaycasts(go)) {
      const GameObject* cover = nullptr;
      for (float fx : {0.1f, 0.5f, 0.9f})
        for (float fy : {0.1f, 0.5f, 0.9f}) {
          Graphic* top = UIRaycast::TopGraphicAt(Vector2(d.r.x + d.r.width * fx, d.r.y + d.r.height * fy));
          if (!cover && top && !MayOverlap(top->gameObject(), go) &&
              !CoversTheScreen(top->gameObject()->GetComponent<RectTransform>()->screenRect()))
            cover = top->gameObject();
        }
      if (cover) out.push_back(path + " is covered by " + PathOf(cover));
    }
  }
  return out;
}

std::set<std::string> TermKeys() {
  std::set<std::string> keys;
  for (const auto& f : std::filesystem::directory_iterator(Assets::Path("localization"))) {
    std::ifstream in(f.path());
    const nlohmann::json table = nlohmann::json::parse(in);
    for (auto& [k, v] : table.items()) keys.insert(k);
  }
  return keys;
}

void ExpectScreenSound(eng::testing::ScopedWorld& sw, const std::string& screen) {
  static const std::set<std::string> keys = TermKeys();
  struct Size {
    int w, h;
    float notch;  // a camera cut-out at the left, landscape
  };
  for (Size z : {Size{1280, 720, 0}, Size{2400, 1080, 0}, Size{1024, 768, 0}, Size{2400, 1080, 110}}) {
    Screen::SetResolution(z.w, z.h);
    if (z.notch > 0) Screen::SetSafeArea(Rect(z.notch, 0, float(z.w) - z.notch, float(z.h)));
    sw.Frames(1);
    for (const std::string& f : ScreenFaults(keys))
      ADD_FAILURE() << screen << " at " << z.w << "x" << z.h << (z.notch > 0 ? " with a notch" : "") << ": " << f;
    Screen::ClearSafeArea();
  }
  Screen::SetResolution(1280, 720);
  sw.Frames(1);
}

// A venue holds the car: nothing on the screen drives it.
void ExpectNoDrivingControls(const std::string& screen) {
  for (const char* c : {"Canvas/HUD/MobileControls", "Canvas/HUD/ChangeCameraButton", "Canvas/HUD/MoveCarButton"})
    EXPECT_FALSE(offroad::testing::Shown(c)) << screen << " shows " << c;
}

// The screens of a first launch, as a new player goes through them.
// The game reads its languages before the first scene, as the runner does.
bool LoadGameSceneWithItsLanguages(std::string* err) {
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  return Localization::LoadFolder(Assets::Path("localization")) && offroad::testing::LoadGameScene(err);
}

TEST(ScreenLayout, TheFirstLaunchScreensShowNothingCoveredHiddenOrUntranslated) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(LoadGameSceneWithItsLanguages(&err)) << err;
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  ASSERT_TRUE(offroad::testing::Shown("Canvas/StartScreen/LanguagePanel"));
  ExpectScreenSound(sw, "the language panel");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/StartScreen/LanguagePanel/NextButton"));
  sw.Frames(1);
  ExpectScreenSound(sw, "the profile panel");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/StartScreen/ProfilePanel/DoneButton"));
  sw.Frames(1);
  ExpectScreenSound(sw, "the start screen");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/StartScreen/PlayButton"));
  sw.Frames(2);
  ExpectScreenSound(sw, "the tutorial's first drive");
}

// A player past the tutorial with two cars: the start screen, driving, the
// task list, the shop and the home garage.
TEST(ScreenLayout, APlayersScreensShowNothingCoveredHiddenOrUntranslated) {
  eng::testing::ScopedWorld sw(false);
  for (const char* k : {"GasStationPassed", "TutorialPassed", "InitialCoins", "PurchasedCar0", "PurchasedCar1"})
    PlayerPrefs::SetInt(k, 1);
  PlayerPrefs::SetInt("PlayerCoinsAmount", 20000);
  PlayerPrefs::SetFloat("FuelLevel", 30);
  PlayerPrefs::SetString("CharacterName", "Mira");
  PlayerPrefs::SetString("SerializedMissionsData", "");
  std::string err;
  ASSERT_TRUE(LoadGameSceneWithItsLanguages(&err)) << err;
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  ExpectScreenSound(sw, "the start screen");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/StartScreen/PlayButton"));
  sw.Frames(2);
  ExpectScreenSound(sw, "driving");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/HUD/TasksButton"));
  sw.Frames(2);
  ExpectScreenSound(sw, "the task list");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/Panels/MissionPanel/CloseButton"));
  sw.Frames(2);

  // At the shop's door, as its entry trigger shows the menu.
  MainGameManager* m = MainGameManager::obj.get();
  ASSERT_TRUE(m && m->enterShopMenu);
  m->enterShopMenu->SetActive(true);
  sw.Frames(1);
  ExpectScreenSound(sw, "the shop's door");
  ASSERT_TRUE(offroad::testing::Tap("Canvas/Panels/EnterShopMenu/EnterButton"));
  sw.Frames(2);
  ExpectScreenSound(sw, "the shop");
  ExpectNoDrivingControls("the shop");
  ShopController::obj->CloseShop();
  sw.Frames(2);
  ExpectScreenSound(sw, "driving out of the shop");

  // Into the home garage, through its camera volume.
  ASSERT_TRUE(GarageEntryPoint::obj);
  std::string why;
  ASSERT_TRUE(TeleportPlayerCar(40, -40, why)) << why;
  sw.Frames(10);
  ASSERT_TRUE(offroad::testing::Shown("Canvas/Panels/GarageMenu"));
  ExpectScreenSound(sw, "the home garage");
  ExpectNoDrivingControls("the home garage");
}

}  // namespace
}  // namespace offroad
