// Every picture the game scene fills: icon sprites on the controls that show
// no label, the icon fields of the panels, the catalogue's pictures, the
// avatars of every driver and skin tone, and the theme the canvases draw by.
#include <gtest/gtest.h>

#include <filesystem>

#include "artgen.h"
#include "missions/missions_panel_controller.h"
#include "missions/missions_controller.h"
#include "missions/treasures/special_collision_object.h"
#include "missions/mission_check_point.h"
#include "missions/mission_destination.h"
#include "missions/mission_start_point.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "world/road_network.h"
#include "ownership/car_shop_panel.h"
#include "ownership/purchase_needed_panel.h"
#include "platform/core/resources.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/icons.h"
#include "platform/ui/theme.h"
#include "player_car/change_camera_button.h"
#include "shell/content_manager.h"
#include "shell_fixture.h"

namespace offroad {
namespace {
using namespace eng;

using offroad::testing::NamedAsPicture;
using offroad::testing::PathOf;

// Only the presence of a Text component counts, so a label with empty text still makes this true.
bool HasLabel(GameObject* go) { return !go->GetComponentsInChildren<Text>(true).empty(); }

// Walks root and its descendants but checks only images whose object name NamedAsPicture accepts,
// so plain backgrounds may go without a sprite. The check is an EXPECT, so one run lists each
// missing picture; where names the scene or template in the message.
void ExpectPicturesUnder(GameObject* root, const std::string& where) {
  for (Image* img : root->GetComponentsInChildren<Image>(true))
    if (NamedAsPicture(img->gameObject()->name))
      EXPECT_TRUE(img->sprite) << where << ": " << PathOf(img->gameObject()) << " has no picture";
}

// Goes from general to particular: first the scene's unlabelled controls, then pictures found by
// object name, then the same for the templates, and last the sprite fields that code swaps in at
// run time and that no walk over Image components would find.
TEST(Pictures, EveryControlWithoutALabelAndEveryIconFieldOfTheGameSceneHasAPicture) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  int controls = 0;
  for (auto& holder : World::Get().objects()) {
    GameObject* go = holder.get();
    auto* img = go->GetComponent<Image>();
    // The Image is looked up on the control itself, so a control whose picture sits on a child is
    // passed over here and left to the walk by name below.
    if (!img || !(go->GetComponent<Button>() || go->GetComponent<EventTrigger>()) || HasLabel(go)) continue;
    // A transparent touch area is no picture.
    if (img->color.a < 0.05f) continue;
    // Counted after the skips, so the total holds only controls that were really checked. Without
    // the lower bound below, a scene in which nothing matched would pass.
    ++controls;
    EXPECT_TRUE(img->sprite) << PathOf(go) << " shows neither a label nor a picture";
  }
  EXPECT_GT(controls, 20) << "the HUD's icon buttons were found";
  // Only root objects are handed over, because the helper descends by itself. Calling it for each
  // object would report one missing picture again for each of its ancestors.
  for (auto& holder : World::Get().objects())
    if (!holder->transform()->parent()) ExpectPicturesUnder(holder.get(), "Game");
  // The templates the panels instantiate.
  for (const char* t : {"UI/CarShopTile", "UI/GarageCarTile", "UI/MissionInfoPanel", "UI/MissionRowActive",
                        "UI/MissionRowAvailable", "UI/MissionPanel"}) {
    auto prefab = Resources::Load<Prefab>(t);
    ASSERT_TRUE(prefab) << t;
    // The copies are not destroyed, so the later FindObjectOfType calls search a world that holds
    // these panels as well as the scene's own.
    GameObject* go = Instantiate(*prefab);
    ASSERT_TRUE(go) << t;
    ExpectPicturesUnder(go, t);
  }

  // Takes the fields as pairs of name and sprite, so a failure says which field is empty. The
  // generic pointer lets one lambda serve the controller, the panels and the button alike. A new
  // sprite field is checked only once it is added to the list passed in.
  auto sprites = [](auto* c, std::initializer_list<std::pair<const char*, std::shared_ptr<Sprite>>> fields) {
    ASSERT_TRUE(c);
    for (auto& [name, s] : fields) EXPECT_TRUE(s) << name;
  };
  auto* mc = MissionsController::obj.get();
  ASSERT_TRUE(mc);
  sprites(mc, {{"tutorialSprite", mc->tutorialSprite}, {"officeSprite", mc->officeSprite},
               {"citizenSprite", mc->citizenSprite}, {"harborSprite", mc->harborSprite},
               {"carServiceSprite", mc->carServiceSprite}, {"racingSprite", mc->racingSprite},
               {"waterDeliverySprite", mc->waterDeliverySprite}, {"farmerSprite", mc->farmerSprite},
               {"policeSprite", mc->policeSprite}, {"vinnieSprite", mc->vinnieSprite}, {"santaSprite", mc->santaSprite}});
  auto* list = FindObjectOfType<MissionsPanelController>(true);
  sprites(list, {{"tutorialIcon", list->tutorialIcon}, {"officeIcon", list->officeIcon},
                 {"harborIcon", list->harborIcon}, {"citizenIcon", list->citizenIcon},
                 {"carServiceIcon", list->carServiceIcon}, {"waterDeliveryIcon", list->waterDeliveryIcon},
                 {"farmIcon", list->farmIcon}, {"racingIcon", list->racingIcon}, {"policeIcon", list->policeIcon},
                 {"vinnieIcon", list->vinnieIcon}, {"santaIcon", list->santaIcon}});
  auto* cam = FindObjectOfType<ChangeCameraButton>(true);
  sprites(cam, {{"cameraFollowIcon", cam->cameraFollowIcon}, {"interiorCameraIcon", cam->interiorCameraIcon},
                {"cinematicCameraIcon", cam->cinematicCameraIcon}});
  auto* shop = FindObjectOfType<CarShopPanel>(true);
  sprites(shop, {{"coinsCurrencySprite", shop->coinsCurrencySprite}, {"gemsCurrencySprite", shop->gemsCurrencySprite}});
  auto* need = FindObjectOfType<PurchaseNeededPanel>(true);
  sprites(need, {{"coinsCurrencySprite", need->coinsCurrencySprite}, {"gemsCurrencySprite", need->gemsCurrencySprite}});
  ASSERT_TRUE(ContentManager::obj);
  for (const Cars& c : ContentManager::obj->cars) EXPECT_TRUE(c.carSprite) << c.resourceNameCar;
  for (const Toys& t : ContentManager::obj->interiorToys) EXPECT_TRUE(t.toySprite) << t.resourceNameToy;
  // The props that show their picture in the notice when knocked over.
  for (const char* t : {"Crate", "TrafficCone", "Barrel", "HayBale"}) {
    auto prefab = Resources::Load<Prefab>(t);
    ASSERT_TRUE(prefab) << t;
    GameObject* go = Instantiate(*prefab);
    ASSERT_TRUE(go) << t;
    // The component may sit on a child of the prefab, so the search covers the whole instance and
    // not just its root.
    auto* prop = go->GetComponentInChildren<SpecialCollisionObject>(true);
    ASSERT_TRUE(prop) << t;
    EXPECT_TRUE(prop->objectIcon) << t << " has no objectIcon";
  }
  // The three cameras show three different icons.
  EXPECT_NE(cam->cameraFollowIcon->glyph, cam->interiorCameraIcon->glyph);
  EXPECT_NE(cam->interiorCameraIcon->glyph, cam->cinematicCameraIcon->glyph);
}

TEST(Pictures, EveryAvatarAndSkinToneHasItsPictureAndTheGeneratorDrawsTheSameBytes) {
  // No scene is loaded in this test, so it points the asset root at the source tree itself before
  // any Load.
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  artgen::Files files;
  artgen::Avatars(files);
  // Catches a generator that skips a combination, and also two combinations written under the same
  // key, since the second would replace the first.
  EXPECT_EQ(files.size(), size_t(artgen::kAvatars * artgen::kSkinTones));
  for (int a = 0; a < artgen::kAvatars; ++a)
    for (int s = 0; s < artgen::kSkinTones; ++s) {
      // One stem serves both lookups: avatar 0 with tone 1 gives "Avatars/0-1", which Load takes
      // as it is, while the file on disk and the generator's key are "resources/Avatars/0-1.png".
      const std::string path = "Avatars/" + std::to_string(a) + "-" + std::to_string(s);
      auto sprite = Resources::Load<Sprite>(path);
      ASSERT_TRUE(sprite) << path;
      EXPECT_EQ(sprite->width(), artgen::kAvatarSize) << path;
      std::string onDisk;
      ASSERT_TRUE(ReadFileBytes(Assets::Path("resources/" + path + ".png"), onDisk)) << path;
      // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print the raw bytes of both
      // images on a mismatch.
      EXPECT_TRUE(onDisk == files["resources/" + path + ".png"])
          << path << " differs from what build/app/artgen/artgen draws; run it and commit the pictures";
    }
  // Two skin tones of one driver are two pictures.
  EXPECT_NE(files["resources/Avatars/0-0.png"], files["resources/Avatars/0-1.png"]);
}

TEST(Pictures, IconSpritesComeFromTheTableAndAnUnknownNameIsAnError) {
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  // Walks the table itself, so an icon added there is covered without a change here.
  for (const IconGlyph& g : IconTable()) {
    auto s = Resources::Load<Sprite>("Icons/" + std::string(g.name));
    ASSERT_TRUE(s) << g.name;
    EXPECT_EQ(s->glyph, g.codepoint) << g.name;
    EXPECT_GT(s->width(), 0);
  }
  // Both lookups must report the miss in their own way: the loader with a null sprite, the table
  // with codepoint 0. Callers can therefore take 0 to mean that there is no such icon.
  EXPECT_FALSE(Resources::Load<Sprite>("Icons/no_such_icon"));
  EXPECT_EQ(IconCodepoint("no_such_icon"), 0u);
}

TEST(Pictures, TheThemeFileLoadsAndABadValueKeepsTheBuiltInLook) {
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  // Makes the load read from the root set just above instead of returning a theme cached under
  // another root.
  Resources::ClearCache();
  auto shipped = Resources::Load<UiTheme>(UiTheme::kPath);
  ASSERT_TRUE(shipped);
  EXPECT_GT(shipped->cornerRadius, 0);
  EXPECT_GT(shipped->shadowAlpha, 0);

  const auto dir = eng::testing::FreshDir("bad-theme");
  // One acceptable value beside one out of range: the load below has to refuse the whole file, not
  // just drop the bad field.
  eng::testing::WriteTextFile(dir / "resources/Themes/Game.theme.json", R"({"cornerRadius": 10, "shadowAlpha": 3})");
  Assets::SetRoot(dir.string());
  Resources::ClearCache();
  EXPECT_FALSE(Resources::Load<UiTheme>(UiTheme::kPath)) << "an alpha of 3 is refused";
  // Runs while the bad file is still under the root, so it shows that LoadDefault gives a usable
  // theme even when the load fails. The expected alpha comes from a default-constructed UiTheme,
  // so changing the built-in value needs no edit here.
  auto fallback = UiTheme::LoadDefault();
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->shadowAlpha, UiTheme().shadowAlpha);
  // Cache and root are process-wide, so both are put back before the folder goes; later tests then
  // load from the source tree.
  Resources::ClearCache();
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  std::filesystem::remove_all(dir);
}


// The world as drawn: the ground's material knows the surface map's colours,
// every road carries a drawn surface over its collider strip, every job point
// its glowing marker, and box props are flat-faced.
TEST(Pictures, TheWorldsRoadsJobPointsAndGroundCarryWhatTheyAreDrawnWith) {
  eng::testing::ScopedWorld sw(false);
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  GameObject* terrain = offroad::testing::At("BigMap/Terrain");
  ASSERT_TRUE(terrain);
  auto ground = terrain->GetComponent<Renderer>()->sharedMaterial();
  ASSERT_TRUE(ground);
  for (const char* k : {"_KeyGrass", "_KeySand", "_KeyRock", "_KeyPavement", "_KeyAsphalt", "_KeyDirt"})
    EXPECT_TRUE(ground->HasProperty(k)) << k;

  ASSERT_TRUE(RoadNetwork::obj);
  int roads = 0;
  for (Transform* t : RoadNetwork::obj->transform()->children()) {
    GameObject* road = t->gameObject();
    auto* mf = road->GetComponent<MeshFilter>();
    auto* mr = road->GetComponent<MeshRenderer>();
    // All four are asserted together because the lines below dereference the mesh and the
    // material.
    ASSERT_TRUE(mf && mf->sharedMesh && mr && mr->sharedMaterial()) << road->name;
    const Mesh& m = *mf->sharedMesh;
    // An assertion, since the loop and the back() call below rely on one uv for each vertex.
    ASSERT_EQ(m.uv.size(), m.vertices.size()) << road->name;
    // The tag decides the surface: a child tagged "Road" must use the "Road" shader and one
    // without that tag "DirtRoad".
    EXPECT_EQ(mr->sharedMaterial()->shader, road->CompareTag("Road") ? "Road" : "DirtRoad") << road->name;
    // Across the road u goes 0 to 1; along it v counts metres up.
    for (size_t i = 2; i < m.uv.size(); ++i) {
      // Vertices come in pairs across the road, so the index's parity gives the side: vertex 4 has
      // u 0 and vertex 5 has u 1.
      EXPECT_EQ(m.uv[i].x, float(i % 2)) << road->name;
      // Compares with the same side of the previous pair, vertex 5 with vertex 3, which is why the
      // loop starts at 2. Equal values are allowed.
      EXPECT_GE(m.uv[i].y, m.uv[i - 2].y) << road->name;
    }
    EXPECT_GT(m.uv.back().y, 20.0f) << road->name << " is longer than 20 m";
    ++roads;
  }
  EXPECT_GT(roads, 3);

  int points = 0;
  for (auto& holder : World::Get().objects()) {
    GameObject* go = holder.get();
    // One object with several of these components is still a single point, as the count goes up
    // once per object.
    if (!go->GetComponent<MissionStartPoint>() && !go->GetComponent<MissionCheckPoint>() &&
        !go->GetComponent<MissionDestination>())
      continue;
    ++points;
    auto* mr = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr && mr->sharedMaterial()) << PathOf(go) << " shows no marker";
    EXPECT_EQ(mr->sharedMaterial()->shader, "Marker") << PathOf(go);
    EXPECT_TRUE(go->GetComponent<MeshFilter>() && go->GetComponent<MeshFilter>()->sharedMesh) << PathOf(go);
  }
  EXPECT_GT(points, 100);

  auto box = Resources::Load<Mesh>("Props/Meshes/Box");
  ASSERT_TRUE(box);
  ASSERT_EQ(box->normals.size(), box->vertices.size());
  const auto& tris = box->triangles();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    // For a top face with a (0,1,0), b (0,1,1) and c (1,1,0), the edges are (0,0,1) and (1,0,0),
    // and their cross product is (0,1,0), pointing up and out. Reversed winding would flip it and
    // fail the check below.
    const Vector3 a = box->vertices[size_t(tris[i])], b = box->vertices[size_t(tris[i + 1])],
                  c = box->vertices[size_t(tris[i + 2])];
    // Clockwise from outside, in the game's left-handed frame.
    const Vector3 face = glm::normalize(glm::cross(b - a, c - a));
    // A dot product above 0.999 allows under 3 degrees of deviation. Normals averaged over a
    // cube's corner would give about 0.58, so vertices shared between faces fail here.
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(glm::dot(box->normals[size_t(tris[i + size_t(k)])], face), 0.999f) << "a face's corners share its normal";
  }
}

}  // namespace
}  // namespace offroad
