// Every graphic of the game scene and of the UI templates can be drawn: it
// has a rectangle all the way up to its canvas, of some size, on the screen
// of the window and of a wide phone.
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

std::string PathOf(const GameObject* go) {
  std::string p = go->name;
  for (const Transform* t = go->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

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
