// Render model: cameras, materials, meshes, settings and particle state.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/crc32.h"

#include <filesystem>
#include <fstream>

#include "platform/core/crc32.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/settings.h"
#include "platform/render/texture.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// Gives a test a fresh world and, on request, a temporary asset tree. root_ stays empty until
// UseTempAssets runs, and Write depends on root_, so a test that writes files must call
// UseTempAssets first.
class RenderModel : public ::testing::Test {
 protected:
  testing::ScopedWorld sw;
  std::filesystem::path root_;
  void UseTempAssets() {
    // The process id and the test name go into the path so that tests running in parallel
    // processes don't share or delete one another's files.
    root_ = std::filesystem::temp_directory_path() /
            ("offroad-render-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "resources" / "Mats");
    std::filesystem::create_directories(root_ / "scenes");
    Assets::SetRoot(root_.string());
  }
  // An ofstream does not create directories, so rel must lie in one that UseTempAssets made, such
  // as resources/Mats.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ / rel) << text;
  }
  void TearDown() override {
    // An empty root_ means the test made no files, so there is nothing to remove.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // The default tag keeps a camera out of the Camera::main lookup; a test that wants it found
  // passes "MainCamera".
  Camera* MakeCamera(const char* name, const char* tag = "Untagged") {
    GameObject* go = GameObject::Create(name);
    go->tag = tag;
    return go->AddComponent<Camera>();
  }
};

TEST_F(RenderModel, MainCameraIsFirstEnabledTaggedOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("Other");
  Camera* off = MakeCamera("Off", "MainCamera");
  // The two tagged cameras are ruled out in different ways, one by its disabled component and the
  // other by its inactive object, so both conditions are covered before a usable camera exists.
  off->SetEnabled(false);
  Camera* hidden = MakeCamera("Hidden", "MainCamera");
  hidden->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* cam = MakeCamera("Main", "MainCamera");
  EXPECT_EQ(Camera::main(), cam);
  // Off was created before Main, so once enabled it takes over. This also shows that the answer
  // follows the current state and is not kept from the call above.
  off->SetEnabled(true);
  EXPECT_EQ(Camera::main(), off);
}

TEST_F(RenderModel, ScreenConversionsFollowTheFrameAndRoundTrip) {
  Screen::SetResolution(1600, 900);
  Camera* cam = MakeCamera("Cam");
  cam->transform()->SetPosition({1, 2, 3});
  EXPECT_FLOAT_EQ(cam->aspect(), 16.0f / 9.0f);

  // The camera stands at (1, 2, 3) looking along +z, so this point is 13 - 3 = 10 straight ahead.
  // It lands in the middle of 1600 x 900, and the z of the result is that distance.
  Vector3 centre = cam->WorldToScreenPoint({1, 2, 13});
  EXPECT_NEAR(centre.x, 800, 1e-3);
  EXPECT_NEAR(centre.y, 450, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  // Right of the camera is right on screen, up is up.
  EXPECT_GT(cam->WorldToScreenPoint({2, 2, 13}).x, 800);
  EXPECT_GT(cam->WorldToScreenPoint({1, 3, 13}).y, 450);
  // The top edge of the view at distance d is d * tan(fov / 2) above the axis.
  float top = 10 * std::tan(30 * Mathf::Deg2Rad);
  // The vertical view angle is 60 degrees, so half of it is 30 and top is 10 * 0.577 = 5.77. A
  // point that far above the axis sits on the upper edge, where viewport y is 1.
  EXPECT_NEAR(cam->WorldToViewportPoint({1, 2 + top, 13}).y, 1.0f, 1e-4);

  // Turning about two axes makes the round trip depend on the order of the rotations and on a true
  // inverse, which an unrotated camera would not reveal.
  cam->transform()->SetRotation(Quat::Euler(10, 40, 0));
  for (Vector3 s : {Vector3(0, 0, 5), Vector3(1600, 900, 50), Vector3(321, 77, 0.5f)}) {
    Vector3 w = cam->ScreenToWorldPoint(s);
    Vector3 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, s.x, 1e-2);
    EXPECT_NEAR(back.y, s.y, 1e-2);
    EXPECT_NEAR(back.z, s.z, 1e-3);
  }
  cam->orthographic = true;
  cam->orthographicSize = 4;
  // In orthographic mode the position on screen no longer depends on depth, so both conversions
  // take another path; the upper right corner must still come back as (1, 1).
  Vector3 w = cam->ViewportToWorldPoint({1, 1, 7});
  Vector3 v = cam->WorldToViewportPoint(w);
  EXPECT_NEAR(v.x, 1, 1e-4);
  EXPECT_NEAR(v.y, 1, 1e-4);
}

TEST_F(RenderModel, FrustumAndLayerCulling) {
  Camera* cam = MakeCamera("Cam");
  cam->farClipPlane = 100;
  EXPECT_TRUE(cam->IsPointInFrustum({0, 0, 10}));
  EXPECT_FALSE(cam->IsPointInFrustum({0, 0, -1})) << "behind";
  EXPECT_FALSE(cam->IsPointInFrustum({0, 0, 0.1f})) << "before the near plane";
  EXPECT_FALSE(cam->IsPointInFrustum({0, 0, 101}));
  // The upper limit at distance 10 is about 5.77, so a point at 6.27 is outside. Its distance to
  // the slanted plane is 0.5 * cos(30) = 0.43, which is less than the radius 1 used next, so the
  // sphere still reaches in.
  float edge = 10 * std::tan(30 * Mathf::Deg2Rad);
  EXPECT_FALSE(cam->IsPointInFrustum({0, edge + 0.5f, 10}));
  EXPECT_TRUE(cam->IsSphereInFrustum({0, edge + 0.5f, 10}, 1)) << "a sphere reaching in counts";
  EXPECT_TRUE(cam->IsBoxInFrustum(Bounds({0, edge + 0.5f, 10}, {2, 2, 2})));
  EXPECT_FALSE(cam->IsBoxInFrustum(Bounds({0, 0, -5}, {2, 2, 2})));

  // Turned to face +x, what was ahead is now out of view.
  cam->transform()->SetRotation(Quat::Euler(0, 90, 0));
  EXPECT_TRUE(cam->IsPointInFrustum({10, 0, 0}));
  EXPECT_FALSE(cam->IsPointInFrustum({0, 0, 10}));

  Bounds b({20, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(cam->CanSee(b, 8));
  // The box is about 20 away, beyond the 15 set for layer 8. Layer 9 has no distance set here, so
  // the same box stays visible there until the mask below clears bit 9.
  cam->layerCullDistances[8] = 15;
  EXPECT_FALSE(cam->CanSee(b, 8)) << "beyond the layer's distance";
  EXPECT_TRUE(cam->CanSee(b, 9));
  cam->cullingMask = LayerMask(~(1 << 9));
  EXPECT_FALSE(cam->CanSee(b, 9));
}

TEST_F(RenderModel, RendererHandsOutOwnCopiesOfSharedMaterials) {
  auto shared = std::make_shared<Material>("Lit");
  shared->name = "Paint";
  shared->SetColor("_BaseColor", Color::red);
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());

  // The first call to material() copies the shared asset and puts the copy on this renderer. Code
  // that only wants to read should use sharedMaterial(), since material() ends the sharing.
  auto inst = ra->material();
  EXPECT_NE(inst, shared);
  EXPECT_EQ(inst->name, "Paint (Instance)");
  EXPECT_EQ(ra->material(), inst) << "one copy per renderer, made once";
  EXPECT_EQ(ra->sharedMaterial(), inst) << "the copy replaces the asset on this renderer";
  inst->SetColor("_BaseColor", Color(3, 0, 0, 3));
  inst->EnableKeyword("_EMISSION");
  EXPECT_EQ(shared->GetColor("_BaseColor"), Color::red);
  EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(rb->sharedMaterial(), shared);
  inst->DisableKeyword("_EMISSION");
  EXPECT_FALSE(inst->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(inst->GetColor("_Missing"), Color::clear);
  // Asked after the read above on purpose: a lookup that inserted the missing colour would show up
  // here.
  EXPECT_FALSE(inst->HasProperty("_Missing"));
}

TEST_F(RenderModel, MaterialAndTextureFilesLoadAndBadOnesSayWhere) {
  UseTempAssets();
  Write("resources/Mats/Sky.mat.json",
        R"({"shader": "Skybox", "colors": {"_Tint": "#FF000080"}, "floats": {"_Blend": 0.25},
            "textures": {"_MainTex": "Mats/Tiny"}, "keywords": ["_FOG"]})");
  Write("resources/Mats/Tiny.texture.json", R"({"width": 2, "height": 1, "pixels": [[1,0,0,1],[0,0,1,1]]})");
  Write("resources/Mats/Bad.mat.json", R"({"floats": {"_Blend": "high"}})");
  auto sky = Resources::Load<Material>("Mats/Sky");
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->shader, "Skybox");
  EXPECT_FLOAT_EQ(sky->GetFloat("_Blend"), 0.25f);
  // The last two hex digits are the alpha: 0x80 is 128, so the value read is 128 / 255, about
  // 0.502.
  EXPECT_NEAR(sky->GetColor("_Tint").a, 128 / 255.0f, 1e-6);
  EXPECT_TRUE(sky->IsKeywordEnabled("_FOG"));
  ASSERT_TRUE(sky->mainTexture());
  EXPECT_EQ(sky->mainTexture()->GetPixel(1, 0), Color::blue);
  EXPECT_EQ(sky->mainTexture()->GetPixel(5, 5), Color::blue) << "clamped to the edge";

  // The capture has to exist before the load, because the error is logged while the file is read.
  // The message must give both the file and the key, so that a bad asset can be found from the log
  // alone.
  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<Material>("Mats/Bad"));
  EXPECT_TRUE(cap.Contains("Bad.mat.json", LogLevel::Error));
  EXPECT_TRUE(cap.Contains("_Blend", LogLevel::Error));
  EXPECT_FALSE(Resources::Load<Material>("Mats/None"));
}

TEST_F(RenderModel, PngRoundTripsAt8And16BitsAndTexturesReadTheirTexels) {
  UseTempAssets();
  // 2 x 2 RGBA, top row first: red, green / blue, half-transparent white.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::string error;
  const std::string file = (root_ / "resources/Mats/Four.png").string();
  ASSERT_TRUE(SavePng(file, 2, 2, 4, rgba, &error)) << error;
  auto img = LoadPng(file, 4, &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->channels, 4);
  EXPECT_EQ(img->data8, std::vector<uint8_t>(rgba, rgba + 16));
  // Four pixels with one channel make four bytes, where the RGBA form above needs sixteen.
  auto grey = LoadPng(file, 1, &error);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->data8.size(), 4u) << "converted to the channels asked for";

  // The texture keeps 8-bit texels with row 0 at the bottom.
  auto tex = Resources::Load<Texture2D>("Mats/Four");
  ASSERT_TRUE(tex);
  ASSERT_TRUE(tex->isReadable());
  // The file lists its top row first and the texture counts y upwards, so red, first in the file,
  // is at (0, 1) and blue, first in the second row, is at (0, 0).
  EXPECT_EQ(tex->GetPixel(0, 1), Color::red);
  EXPECT_EQ(tex->GetPixel(0, 0), Color::blue);
  EXPECT_NEAR(tex->GetPixel(1, 0).a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(tex->rgba32().size(), 16u);

  // 16-bit greyscale, as heightfields are stored, keeps every bit.
  const uint16_t heights[] = {0, 1, 0x1234, 0xFFFF, 40000, 2};
  const std::string hfile = (root_ / "h.png").string();
  // PNG stores 16-bit samples with the high byte first. Values such as 1 and 0x1234 have two
  // different bytes, so a missed swap or a cut to 8 bits would change them.
  ASSERT_TRUE(SavePng16(hfile, 3, 2, 1, heights, &error)) << error;
  auto h = LoadPng16(hfile, 1, &error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->bitDepth, 16);
  EXPECT_EQ(h->data16, std::vector<uint16_t>(heights, heights + 6));

  // A broken file is reported, not decoded.
  Write("resources/Mats/Broken.png", "\x89PNG not really");
  EXPECT_FALSE(LoadPng((root_ / "resources/Mats/Broken.png").string(), 4, &error));
  EXPECT_NE(error.find("Broken.png"), std::string::npos);
  Log::Capture cap;
  EXPECT_FALSE(Resources::Load<Texture2D>("Mats/Broken"));
  EXPECT_FALSE(LoadPng((root_ / "missing.png").string(), 4, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// A tiny file whose header claims a huge image is refused before any pixel
// memory is taken.
TEST_F(RenderModel, APngHeaderLargerThanATextureIsRefusedUndecoded) {
  UseTempAssets();
  const uint8_t px[] = {1, 2, 3, 4};
  std::string error;
  // A real 1 x 1 file serves as the base, so that after patching the size is the one thing wrong
  // with it.
  const std::string small = EncodePng(1, 1, 4, px, &error);
  ASSERT_FALSE(small.empty()) << error;
  struct Case {
    uint32_t w, h;
    bool sixteen;
  };
  // The square cases would need 512 MiB as 16-bit grey and 1 GiB as 8-bit RGBA. The thin ones hold
  // few pixels, so they show that the side lengths are limited and not just the area.
  const Case cases[] = {{16384, 16384, true}, {16384, 16384, false}, {4097, 1, false}, {1, 100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::string png = small;
    for (int i = 0; i < 4; ++i) {
      // After the 8-byte signature, the 4-byte length and the 4-byte chunk type, the width starts
      // at byte 16 and the height at byte 20, high byte first: 4097 is 0x1001 and is written as 00
      // 00 10 01.
      png[16 + i] = char(c.w >> (24 - 8 * i));
      png[20 + i] = char(c.h >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 bytes of data, 17 bytes from offset 12, and is
    // stored at 29. Without a new one the decoder could refuse the file for its checksum and the
    // size check would go untested.
    const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(png.data()) + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
    const std::string file = (root_ / "huge.png").string();
    std::ofstream(file, std::ios::binary) << png;
    // Cleared so that a message left by the previous case can't satisfy the check below.
    error.clear();
    EXPECT_FALSE(c.sixteen ? LoadPng16(file, 1, &error) : DecodePng(png, 4, &error));
    EXPECT_NE(error.find("larger than a texture may be"), std::string::npos) << error;
  }
}

TEST_F(RenderModel, MeshRefusesBadTrianglesAndComputesNormals) {
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  Log::Capture cap;
  // Index 3 is one past the three vertices, and the next list is not a multiple of three. Both are
  // refused before anything is stored.
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  EXPECT_EQ(m.subMeshCount(), 0) << "nothing changed";
  ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
  m.RecalculateNormals();
  // Clockwise seen from -z: the face looks back towards the viewer at -z.
  EXPECT_NEAR(m.normals[0].z, -1, 1e-6);
  m.RecalculateBounds();
  EXPECT_EQ(m.bounds().max(), Vector3(1, 1, 0));
  // The count must grow first: a sub-mesh index is accepted only below it, so 1 works now and 2 is
  // refused further down.
  m.SetSubMeshCount(2);
  EXPECT_TRUE(m.SetTriangles({2, 1, 0}, 1));
  EXPECT_EQ(m.triangles().size(), 6u);
  EXPECT_FALSE(m.SetTriangles({0, 1, 2}, 2));

  GameObject* go = GameObject::Create("Rock");
  go->transform()->SetPosition({10, 0, 0});
  auto* mf = go->AddComponent<MeshFilter>();
  auto shared = std::make_shared<Mesh>(m);
  mf->sharedMesh = shared;
  auto own = mf->mesh();
  EXPECT_NE(own, shared);
  own->vertices[0] = {5, 5, 5};
  EXPECT_EQ(shared->vertices[0], Vector3(0, 0, 0));
  auto* r = go->AddComponent<MeshRenderer>();
  // The vertices span 0 to 1 in x, so the local centre is 0.5 and the object's position adds 10.
  // Moving a vertex of the copy without RecalculateBounds does not change this.
  EXPECT_NEAR(r->bounds().center.x, 10.5f, 1e-5);
}

TEST_F(RenderModel, StaticsResetAndQualityLevelsAreChecked) {
  Screen::width = 640;
  Screen::sleepTimeout = SleepTimeout::NeverSleep;
  Screen::SetSafeArea({0, 40, 640, 300});
  RenderSettings::fog = true;
  Application::OpenURL("https://example.org/privacy");
  EXPECT_EQ(Application::openedURLs, std::vector<std::string>{"https://example.org/privacy"});
  {
    Log::Capture cap;
    // Levels run from 0 to 5, so these two lie just outside the range.
    EXPECT_FALSE(QualitySettings::SetQualityLevel(6));
    EXPECT_FALSE(QualitySettings::SetQualityLevel(-1));
  }
  EXPECT_TRUE(QualitySettings::SetQualityLevel(1));
  auto low = std::make_shared<RenderPipelineAsset>();
  low->renderScale = 0.5f;
  // The list has one slot for each quality level and is indexed by the current level: level 1
  // finds the asset, while level 2 finds an empty slot.
  QualitySettings::renderPipelines.assign(QualitySettings::names.size(), nullptr);
  QualitySettings::renderPipelines[1] = low;
  EXPECT_EQ(QualitySettings::renderPipeline(), low);
  QualitySettings::SetQualityLevel(2);
  EXPECT_EQ(QualitySettings::renderPipeline(), nullptr);

  // Every setting checked below was changed above, so a static left out of the reset would keep
  // its altered value and fail here.
  ResetAllStatics();
  EXPECT_EQ(Screen::width, 1920);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1920, 1080));
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_TRUE(Application::openedURLs.empty());
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  EXPECT_TRUE(QualitySettings::renderPipelines.empty());
}

TEST_F(RenderModel, ParticleSystemsKeepPlayState) {
  GameObject* go = GameObject::Create("Smoke");
  auto* ps = go->AddComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  GameObject* child = GameObject::Create("Sparks", go->transform());
  auto* sparks = child->AddComponent<ParticleSystem>();
  // Stopped by hand so that the later Play on the parent has something visible to change.
  sparks->Stop();
  ps->emission.rateOverTime = 50;
  ps->main.loop = false;
  ps->main.duration = 1;
  sw.Seconds(0.5);
  // 50 a second over half a second gives 25; the tolerance allows for emission that is counted in
  // frame steps.
  EXPECT_NEAR(double(ps->emittedCount()), 25, 1.5);
  EXPECT_TRUE(ps->isPlaying());
  // The total is now 1.1 seconds, past the duration of 1.
  sw.Seconds(0.6);
  EXPECT_FALSE(ps->isPlaying()) << "a non-looping system ends after its duration";
  ps->Play();
  EXPECT_TRUE(sparks->isPlaying()) << "Play reaches the children";
  ps->emission.enabled = false;
  EXPECT_FALSE(ps->isEmitting());
  ps->Emit(7);
  // Clear also sets the count back, so the seven particles just emitted no longer show in it.
  ps->Clear();
  EXPECT_EQ(ps->emittedCount(), 0);
}

}  // namespace
}  // namespace eng
