// glTF models: written and read back, placed as templates with their node
// tree, and files from another exporter landing the right way round.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/core/gameobject.h"
#include "platform/core/scene_loader.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/testing/scoped_world.h"
#include "platform/testing/temp_dir.h"

namespace eng {
namespace {

// Each test gets its own asset root, named after the running test. The resource cache is emptied
// before and after, because tests reuse paths such as Models/Car and would otherwise be handed an
// object loaded from another test's files.
class Models : public ::testing::Test {
 protected:
  testing::ScopedWorld sw;
  std::filesystem::path root_;
  void SetUp() override {
    root_ = testing::FreshDir(std::string("models-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    Assets::SetRoot(root_.string());
    Resources::ClearCache();
  }
  void TearDown() override {
    Resources::ClearCache();
    std::filesystem::remove_all(root_);
  }
  // Paths are relative to the asset root. A resource is loaded by its path below resources/
  // without the extension, so resources/Models/Car.glb is asked for as Models/Car.
  void Write(const std::string& rel, const std::string& bytes) { testing::WriteTextFile(root_ / rel, bytes); }
};

// A unit quad made of two triangles, one per submesh, so that each half can take its own material.
// The winding agrees with the stored normals: for corners 0, 1, 2 the edges (0, 1, 0) and (1, 1,
// 0) have the cross product (0, 0, -1).
std::shared_ptr<Mesh> TwoMaterialQuad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Panel";
  m->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  m->normals.assign(4, Vector3(0, 0, -1));
  m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m->SetSubMeshCount(2);
  m->SetTriangles({0, 1, 2}, 0);
  m->SetTriangles({0, 2, 3}, 1);
  m->RecalculateBounds();
  return m;
}

ModelData SampleCar() {
  ModelData d;
  ModelMaterial paint, glass, tyre;
  paint.name = "Paint";
  paint.baseColor = Color(0.8f, 0.1f, 0.1f, 1);
  // The slash is part of the name: it equals the resource path of a material asset, which is how
  // the first test below links the two.
  glass.name = "Mats/Glass";
  glass.baseColor = Color(0.2f, 0.3f, 0.4f, 0.5f);
  glass.blend = true;
  tyre.name = "Tyre";
  tyre.baseColorTexture = std::make_shared<Texture2D>(2, 2);
  // Two different colours in opposite corners show up a texture that was flipped in either
  // direction.
  tyre.baseColorTexture->SetPixel(0, 0, Color(1, 0, 0, 1));  // bottom left
  tyre.baseColorTexture->SetPixel(1, 1, Color(0, 0, 1, 1));  // top right
  tyre.normalTexture = std::make_shared<Texture2D>(1, 1);
  tyre.normalTexture->SetPixel(0, 0, Color(0.5f, 0.5f, 1, 1));
  d.materials = {paint, glass, tyre};
  d.meshes = {TwoMaterialQuad(), TwoMaterialQuad()};
  // One list per mesh, with one index into materials per submesh: the first mesh uses paint and
  // glass, the second uses tyre for both halves.
  d.meshMaterials = {{0, 1}, {2, 2}};
  // The numbers in a node are its parent's index in this list and, at the end, its mesh; -1 means
  // none. Parents stand before their children, and positions, rotations and scales are relative to
  // the parent.
  d.nodes.push_back({"Body", -1, {1, 2, 3}, Quat::Euler(0, 30, 0), {1, 1, 2}, 0});
  d.nodes.push_back({"Wheel_FrontLeft", 0, {-0.8f, -0.2f, 1.2f}, Quat::Euler(10, 0, 5), {1, 1, 1}, 1});
  d.nodes.push_back({"Rim", 1, {-0.05f, 0, 0}, Quat::Identity(), {1, 1, 1}, -1});
  d.nodes.push_back({"Lamps", 0, {0, 0.5f, 2}, Quat::Identity(), {1, 1, 1}, -1});
  return d;
}

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(Models, WrittenModelLoadsAsTemplateWithItsNodesMeshesAndMaterials) {
  // The asset must exist before the model is loaded. Its alpha of 0.4 differs from the 0.5 in the
  // model, so the two materials are not interchangeable.
  Write("resources/Mats/Glass.mat.json", R"({"shader": "Standard", "colors": {"_Color": [1, 1, 1, 0.4]}})");
  const ModelData src = SampleCar();
  std::string glb, again, error;
  ASSERT_TRUE(WriteGlb(src, glb, error)) << error;
  ASSERT_TRUE(WriteGlb(src, again, error));
  EXPECT_EQ(glb, again) << "the same model must give the same bytes";
  Write("resources/Models/Car.glb", glb);

  auto prefab = Resources::Load<Prefab>("Models/Car");
  ASSERT_TRUE(prefab);
  GameObject* car = Instantiate(prefab);
  ASSERT_TRUE(car);
  // The instance is named after the file, and the model's root node becomes a child of it; that is
  // why the paths below start with Body.
  EXPECT_EQ(car->name, "Car");
  Transform* body = car->transform()->Find("Body");
  Transform* wheel = car->transform()->Find("Body/Wheel_FrontLeft");
  ASSERT_TRUE(body && wheel);
  ASSERT_TRUE(car->transform()->Find("Body/Wheel_FrontLeft/Rim"));
  ASSERT_TRUE(car->transform()->Find("Body/Lamps"));
  ExpectNear(body->localPosition(), {1, 2, 3});
  ExpectNear(body->localScale(), {1, 1, 2});
  // The angle between the rotations is compared, since the quaternion may come back with its sign
  // changed.
  EXPECT_NEAR(Quat::Angle(wheel->localRotation(), Quat::Euler(10, 0, 5)), 0, 0.01f);
  // A wheel is its own transform: turning it leaves the body where it is.
  wheel->SetLocalRotation(Quat::Euler(90, 0, 0));
  ExpectNear(body->localPosition(), {1, 2, 3});

  auto* r = body->gameObject()->GetComponent<MeshRenderer>();
  auto* f = body->gameObject()->GetComponent<MeshFilter>();
  ASSERT_TRUE(r && f && f->sharedMesh);
  ASSERT_EQ(f->sharedMesh->subMeshCount(), 2);
  EXPECT_EQ(f->sharedMesh->GetTriangles(1), (std::vector<int>{0, 2, 3}));
  // Vertices come back in the same order and the same axes. Any change of axes made on reading has
  // to be undone on writing, or a model would be mirrored by each round trip.
  for (size_t i = 0; i < 4; ++i) ExpectNear(f->sharedMesh->vertices[i], TwoMaterialQuad()->vertices[i]);
  ExpectNear(f->sharedMesh->normals[0], {0, 0, -1});
  ASSERT_EQ(r->sharedMaterials.size(), 2u);
  // No asset is called Paint, so this material is built from the colour in the model.
  EXPECT_NEAR(r->sharedMaterials[0]->color().r, 0.8f, 1e-5f);
  // A material named after an asset is that asset, shared by identity.
  EXPECT_EQ(r->sharedMaterials[1], Resources::Load<Material>("Mats/Glass"));

  auto* wr = wheel->gameObject()->GetComponent<MeshRenderer>();
  // Tyre is used by both submeshes and still fills two slots, one for each submesh.
  ASSERT_TRUE(wr && wr->sharedMaterials.size() == 2);
  auto tex = wr->sharedMaterials[0]->mainTexture();
  ASSERT_TRUE(tex && tex->width() == 2);
  EXPECT_EQ(tex->GetPixel(0, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(tex->GetPixel(1, 1), Color(0, 0, 1, 1));
  // The model's normal texture is found under this shader property.
  ASSERT_TRUE(wr->sharedMaterials[0]->GetTexture("_BumpMap"));
  // Two instances share meshes and materials; each has its own transforms.
  GameObject* second = Instantiate(prefab);
  // These are pointers to the same mesh, so a change made to sharedMesh would show in both cars.
  EXPECT_EQ(second->transform()->Find("Body")->gameObject()->GetComponent<MeshFilter>()->sharedMesh, f->sharedMesh);
  EXPECT_NE(second->transform()->Find("Body/Wheel_FrontLeft"), wheel);
}

TEST_F(Models, TemplateFilePlacesAModelAndReachesItsNodes) {
  std::string glb, error;
  ASSERT_TRUE(WriteGlb(SampleCar(), glb, error)) << error;
  Write("resources/Models/Car.glb", glb);
  // The override path starts below the placed model's root, so Body/Lamps reaches a node that
  // exists only inside the .glb. The light is added to that node and not to the Rig file's own
  // objects.
  Write("resources/Rig.json", R"({"objects": [
    {"id": 1, "name": "Rig", "children": [
      {"id": 2, "name": "Model", "template": "Models/Car",
       "overrides": [{"path": "Body/Lamps", "add": [{"type": "Light", "range": 7}]}]}]}]})");
  GameObject* rig = Instantiate(Resources::Load<Prefab>("Rig"));
  ASSERT_TRUE(rig);
  // The placed model takes the name given in the Rig file, Model, rather than the Car it has when
  // instantiated directly.
  Transform* lamps = rig->transform()->Find("Model/Body/Lamps");
  ASSERT_TRUE(lamps);
  auto* light = lamps->gameObject()->GetComponent<Light>();
  ASSERT_TRUE(light);
  EXPECT_FLOAT_EQ(light->range, 7);
}

// A file as another exporter writes it: a triangle at glTF +x, wound
// counter-clockwise towards +z, lands at our -x facing the same way.
TEST_F(Models, ForeignGltfIsMirroredIntoOurAxes) {
  const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // The length is passed explicitly because the floats contain zero bytes, at which a plain C
  // string would end. Nine floats are 36 bytes, so the normals start at offset 36 and the buffer
  // is 72 bytes long, as the JSON below states.
  std::string bin(reinterpret_cast<const char*>(pos), sizeof pos);
  bin.append(reinterpret_cast<const char*>(nrm), sizeof nrm);
  Write("resources/Foreign/tri.bin", bin);
  Write("resources/Foreign/Tri.gltf", R"({
    "asset": {"version": "2.0"},
    "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Leaf", "mesh": 0, "translation": [2, 0, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}}]}],
    "buffers": [{"uri": "tri.bin", "byteLength": 72}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36}],
    "accessors": [
      {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
      {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"}]})");
  auto model = Resources::Load<Model>("Foreign/Tri");
  ASSERT_TRUE(model);
  ASSERT_EQ(model->data.nodes.size(), 1u);
  // Only x changes sign: the node moves from 2 to -2 and the second vertex from 1 to -1, while the
  // normal along z stays as it was.
  ExpectNear(model->data.nodes[0].position, {-2, 0, 0});
  const Mesh& m = *model->data.meshes[0];
  ExpectNear(m.vertices[1], {-1, 0, 0});
  ExpectNear(m.normals[0], {0, 0, 1});
  // Our winding rule gives the normal the file gave.
  Mesh copy = m;
  // Mirroring one axis turns the winding over: the edges (-1, 0, 0) and (0, 1, 0) give (0, 0, -1).
  // The reader therefore has to swap the triangle's order as well for this to come out as +z. The
  // work is done on a copy, since the loaded mesh is const here.
  copy.RecalculateNormals();
  ExpectNear(copy.normals[0], {0, 0, 1});
}

TEST_F(Models, MalformedFilesFailWithAMessageAndNoObject) {
  Write("resources/Bad/Junk.glb", "glTF\x02\0\0\0garbage");
  Write("resources/Bad/Empty.gltf", "{");
  // Both ways of asking for a model, as Model and as Prefab, must give null for a file that cannot
  // be read.
  EXPECT_FALSE(Resources::Load<Model>("Bad/Junk"));
  EXPECT_FALSE(Resources::Load<Prefab>("Bad/Empty"));
  ModelData d;
  std::string error;
  // Called directly, the reader returns false and puts the reason in error, so a caller has
  // something to report.
  EXPECT_FALSE(ReadGltf("not a model", "", d, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace eng
