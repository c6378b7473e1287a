// The draw list kept from frame to frame: whatever changes in the scene, a
// builder that has seen the frames before lists what a fresh one lists.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"
#include "platform/render/settings.h"
#include "platform/testing/scoped_world.h"
#include "platform/window/draw_list.h"

namespace eng::win {
namespace {

// Builds draw lists for one scene with two builders: one that lives through the whole test, and
// one made new after every scene change. The test sets up props, a parent group, a LOD pair and a
// terrain, then walks a table of edits and compares both outputs after each. Edits pile up, so an
// entry works on the scene its predecessors left. Describe turns batches into text so that a
// mismatch prints readably, and ExpectSameList adds matrix and count checks. Both builders share
// the terrain meshes and fallback material, which leaves remembered state as the difference under
// test.
std::string Describe(const std::vector<DrawBatch>& batches) {
  std::string s;
  for (const DrawBatch& b : batches) {
    // A missing mesh or material prints as "-". A shadow-receiving box at x 0, z 5 reads "Box/0
    // Stone r: (0.000000 5.000000)".
    s += (b.mesh ? b.mesh->name : "-") + "/" + std::to_string(b.submesh) + " " + (b.material ? b.material->name : "-") +
         (b.receiveShadows ? " r" : "") + ":";
    // Column 3 holds the translation. Height is not printed, so a list that differs only in y
    // passes the text checks and is left to the matrix comparison.
    for (const Matrix4x4& m : b.models) s += " (" + std::to_string(m[3].x) + " " + std::to_string(m[3].z) + ")";
    s += "\n";
  }
  return s;
}

// Order counts: the same batches in another sequence fail. These are EXPECTs, so one call reports
// all the differences it finds.
void ExpectSameList(const DrawList& kept, const DrawList& fresh) {
  EXPECT_EQ(Describe(kept.opaque), Describe(fresh.opaque));
  EXPECT_EQ(Describe(kept.transparent), Describe(fresh.transparent));
  EXPECT_EQ(Describe(kept.shadowCasters), Describe(fresh.shadowCasters));
  auto bitsEqual = [](const std::vector<DrawBatch>& a, const std::vector<DrawBatch>& b) {
    // The sizes must agree first, because the loop indexes both vectors with the same i.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].models != b[i].models) return false;
    return true;
  };
  EXPECT_TRUE(bitsEqual(kept.opaque, fresh.opaque)) << "the same matrices to the bit";
  EXPECT_EQ(kept.stats.visibleRenderers, fresh.stats.visibleRenderers);
  EXPECT_EQ(kept.stats.culledRenderers, fresh.stats.culledRenderers);
  EXPECT_EQ(kept.stats.triangles, fresh.stats.triangles);
}

// The name is what Describe prints, so materials need distinct names for a swap to show in the
// text.
std::shared_ptr<Material> Named(const char* name, float alpha = 1) {
  auto m = std::make_shared<Material>("Standard");
  m->name = name;
  m->SetColor(Color(0.5f, 0.5f, 0.5f, alpha));
  return m;
}

TEST(DrawListCache, AKeptBuilderSeesEveryChangeAFreshOneSees) {
  // Declared first and so destroyed last, after the builders and lists below that refer to its
  // objects.
  eng::testing::ScopedWorld sw;
  GameObject* cam = GameObject::Create("Camera");
  // Ten units back on z: A at z 5 lies ahead, while Behind at z -60 starts 50 units to the rear
  // and gives the culling something to drop.
  cam->transform()->SetPosition({0, 2, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->farClipPlane = 200;
  GameObject* sunObj = GameObject::Create("Sun");
  sunObj->transform()->SetRotation(Quat::Euler(50, 30, 0));
  auto* sun = sunObj->AddComponent<Light>();
  sun->type = LightType::Directional;
  sun->shadows = LightShadows::Soft;

  auto box = Primitives::Create("Box"), cone = Primitives::Create("Cone");
  box->name = "Box";
  cone->name = "Cone";
  auto stone = Named("Stone"), wood = Named("Wood"), glass = Named("Glass", 0.5f);
  // All props start with the same box and stone, so recolouring stone later reaches every prop
  // still using it. The position is local: under a parent it is an offset, without one a world
  // position.
  auto prop = [&](const char* name, Vector3 at, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    go->AddComponent<MeshFilter>()->sharedMesh = box;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(stone);
    return go;
  };
  GameObject* a = prop("A", {0, 0, 5});
  GameObject* b = prop("B", {3, 0, 8});
  GameObject* group = GameObject::Create("Group");
  group->transform()->SetPosition({-4, 0, 6});
  GameObject* c = prop("C", {0, 0, 0}, group->transform());
  GameObject* behind = prop("Behind", {0, 0, -60});
  GameObject* lodObj = GameObject::Create("Lod");
  lodObj->transform()->SetPosition({6, 0, 12});
  GameObject* near = prop("Near", {0, 0, 0}, lodObj->transform());
  GameObject* far = prop("Far", {0, 0, 0}, lodObj->transform());
  // Near and Far share one spot, so only a different mesh lets the text tell which level was
  // listed.
  far->GetComponent<MeshFilter>()->sharedMesh = cone;
  auto* lod = lodObj->AddComponent<LODGroup>();
  LOD l0, l1;
  l0.screenRelativeTransitionHeight = 0.1f;
  l0.renderers = {near->GetComponent<MeshRenderer>()};
  l1.renderers = {far->GetComponent<MeshRenderer>()};
  lod->SetLODs({l0, l1});
  // Ground: a height grid whose renderer, without a mesh of its own, gives
  // the tiles their material.
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetPosition({-20, -1, -20});
  ground->AddComponent<TerrainCollider>()->SetHeights(40, 80, 3, std::vector<float>(9, 0.0f));
  ground->AddComponent<MeshRenderer>()->SetSharedMaterial(Named("Grass"));
  sw.Frames(1);

  TerrainMeshes terrain;
  // Not called Grass, so the list shows whether the ground's material came from its renderer or
  // from the builder.
  auto plain = Named("Plain");
  DrawListBuilder kept;
  kept.terrain = &terrain;
  kept.terrainMaterial = plain;
  DrawList keptList;
  // Gives the kept builder a past before the first edit.
  kept.Build(*camera, 1, keptList);
  // Guards against an empty comparison: two lists with nothing in them would also be equal.
  ASSERT_GT(keptList.stats.visibleRenderers, 3);
  ASSERT_GT(keptList.stats.culledRenderers, 0);
  // The searched text follows Describe's mesh/submesh material layout and has to change with it.
  EXPECT_NE(Describe(keptList.opaque).find("Terrain tile/0 Grass"), std::string::npos)
      << "the terrain's renderer gives the ground its material\n" << Describe(keptList.opaque);

  // The lambdas capture the test's locals by reference and run later, in table order. Order
  // matters: layer 5 is masked out after A has moved onto it, and "and opaque again" undoes the
  // entry before it. Some edits call setters, others assign a member directly.
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"nothing", [] {}},
      {"a prop moves", [&] { a->transform()->SetPosition({1, 0, 4}); }},
      {"a parent moves its child", [&] { group->transform()->SetPosition({-5, 1, 7}); }},
      {"a prop behind the camera comes round", [&] { behind->transform()->SetPosition({2, 0, 20}); }},
      {"the mesh is swapped", [&] { b->GetComponent<MeshFilter>()->sharedMesh = cone; }},
      {"the mesh is taken away", [&] { b->GetComponent<MeshFilter>()->sharedMesh = nullptr; }},
      {"the mesh comes back", [&] { b->GetComponent<MeshFilter>()->sharedMesh = box; }},
      {"a mesh grows into view",
       [&] {
         auto big = Primitives::Create("Box");
         big->name = "Big";
         big->SetBounds({{0, 0, 0}, {0.5f, 0.5f, 0.5f}});
         behind->GetComponent<MeshFilter>()->sharedMesh = big;
         behind->transform()->SetPosition({0, 0, -30});
         sw.Frames(1);
         // The prop stays at z -30, 20 behind the camera, but its bounds are now centred at -30 +
         // 40 = 10, ahead of it. Neither the transform nor the mesh pointer changes in this step.
         big->SetBounds({{0, 0, 40}, {10, 10, 40}});
       }},
      {"the material is swapped", [&] { a->GetComponent<MeshRenderer>()->SetSharedMaterial(wood); }},
      {"the material list is written", [&] { a->GetComponent<MeshRenderer>()->sharedMaterials = {glass}; }},
      {"a material turns clear", [&] { stone->SetColor(Color(0.5f, 0.5f, 0.5f, 0.4f)); }},
      {"and opaque again", [&] { stone->SetColor(Color(0.5f, 0.5f, 0.5f, 1)); }},
      {"shadows are not received", [&] { c->GetComponent<MeshRenderer>()->receiveShadows = false; }},
      {"shadows are not cast", [&] { c->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off; }},
      {"a renderer is disabled", [&] { b->GetComponent<MeshRenderer>()->SetEnabled(false); }},
      {"and enabled again", [&] { b->GetComponent<MeshRenderer>()->SetEnabled(true); }},
      {"a parent is deactivated", [&] { group->SetActive(false); }},
      {"and activated", [&] { group->SetActive(true); }},
      {"a prop changes layer", [&] { a->SetLayer(5); }},
      {"the camera leaves that layer out", [&] { camera->cullingMask.value &= ~(1 << 5); }},
      {"a child moves to another parent", [&] { c->transform()->SetParent(lodObj->transform(), false); }},
      {"a LOD level is forced", [&] { lod->ForceLOD(1); }},
      {"a new prop", [&] { prop("New", {-1, 0, 9}); }},
      {"the ground's renderer is disabled", [&] { ground->GetComponent<MeshRenderer>()->SetEnabled(false); }},
      {"a prop is destroyed", [&] {
         // Entries placed after this one must not use b.
         eng::Destroy(b);
         sw.Frames(1);
       }},
      {"the camera turns", [&] { cam->transform()->SetRotation(Quat::Euler(0, 180, 0)); }},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    ch.apply();
    // The same list object is filled again each time, so batches left from the previous build
    // would show up as a mismatch.
    kept.Build(*camera, 1, keptList);
    DrawListBuilder fresh;
    fresh.terrain = &terrain;
    fresh.terrainMaterial = plain;
    DrawList freshList;
    fresh.Build(*camera, 1, freshList);
    ExpectSameList(keptList, freshList);
    // Built twice over an unchanged scene, the kept list stays the same.
    kept.Build(*camera, 1, keptList);
    ExpectSameList(keptList, freshList);
  }
}

}  // namespace
}  // namespace eng::win
