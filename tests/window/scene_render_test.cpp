#include "platform/render/particles.h"
#include "platform/render/texture.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

using SceneRender = WindowTest;

TEST_F(SceneRender, SkyAtTheTopDiffersFromGroundAtTheBottom) {
  BuildScene();
  Frame();
  const int w = window_.frameWidth(), h = window_.frameHeight();
  ASSERT_GT(w, 0);
  const Color top = window_.PixelAt(w / 2, h - 2), bottom = window_.PixelAt(w / 2, 2);
  EXPECT_GT(Diff(top, bottom), 0.2f) << "sky and ground look alike";
  EXPECT_GT(top.b, top.r) << "the day sky is blue";
  // With the ground gone the bottom of the view is the sky's lower half.
  ground_->SetActive(false);
  Frame();
  EXPECT_GT(Diff(window_.PixelAt(w / 2, 2), bottom), 0.1f);
}

TEST_F(SceneRender, HidingTheCarChangesThePixelsWhereItStands) {
  BuildScene();
  Frame();
  const Color with = At(car_->transform()->position());
  EXPECT_GT(with.r, with.g + 0.2f) << "the red body is drawn";
  car_->SetActive(false);
  Frame();
  const Color without = At({0, 1.0f, 0});
  EXPECT_GT(Diff(with, without), 0.3f);
}

TEST_F(SceneRender, NightIsDarkerThanNoon) {
  BuildScene();
  Frame();
  const float noon = MeanLuma();
  // What the day-night clock does at midnight: the night sky, a weak cold
  // sun, a dim ambient.
  sky_->SetFloat("_Blend", 0);
  sun_->intensity = 0.05f;
  RenderSettings::ambientSkyColor = {0.04f, 0.05f, 0.08f, 1};
  RenderSettings::ambientEquatorColor = {0.03f, 0.03f, 0.05f, 1};
  RenderSettings::ambientGroundColor = {0.02f, 0.02f, 0.02f, 1};
  Frame();
  const float night = MeanLuma();
  EXPECT_LT(night, noon * 0.5f) << "noon " << noon << ", night " << night;
  // The sky alone follows its blend.
  const int w = window_.frameWidth(), h = window_.frameHeight();
  const Color nightSky = window_.PixelAt(w / 2, h - 2);
  sky_->SetFloat("_Blend", 1);
  Frame();
  EXPECT_GT(Luma(window_.PixelAt(w / 2, h - 2)), Luma(nightSky) + 0.2f);
}

TEST_F(SceneRender, WithShadowsOnTheGroundUnderTheCarIsDarkerThanBesideIt) {
  BuildScene();
  const Vector3 under{0, 0, -0.8f}, beside{3.5f, 0, -0.8f};
  Frame();
  const Color shadowed = At(under), lit = At(beside);
  EXPECT_LT(Luma(shadowed), Luma(lit) - 0.1f) << "under " << Luma(shadowed) << ", beside " << Luma(lit);
  // The lowest shadow setting turns the map off: the same spot is lit.
  auto none = std::make_shared<RenderPipelineAsset>();
  none->shadowDistance = 0;
  GraphicsSettings::defaultRenderPipeline = none;
  Frame();
  EXPECT_GT(Luma(At(under)), Luma(shadowed) + 0.1f);
  EXPECT_LT(Diff(At(under), At(beside)), 0.08f);
}

TEST_F(SceneRender, CullingMaskAndLayerDistanceLeaveOutWhatTheCameraMustNotSee) {
  BuildScene();
  Frame();
  const Color drawn = At(car_->transform()->position());
  const int carLayer = 9;
  car_->SetLayer(carLayer);
  camera_->cullingMask = LayerMask(~(1 << carLayer));
  Frame();
  EXPECT_GT(Diff(drawn, At(car_->transform()->position())), 0.3f);
  EXPECT_GT(window_.lastFigures().culledRenderers, 0);
  camera_->cullingMask = LayerMask(-1);
  camera_->layerCullDistances[size_t(carLayer)] = 5;  // the car is 10 m away
  Frame();
  EXPECT_GT(Diff(drawn, At(car_->transform()->position())), 0.3f);
  camera_->layerCullDistances[size_t(carLayer)] = 50;
  Frame();
  EXPECT_LT(Diff(drawn, At(car_->transform()->position())), 0.05f);
}

TEST_F(SceneRender, ParticlesAreDrawnAsBillboardsFacingTheCamera) {
  BuildScene();
  GameObject* dust = GameObject::Create("Dust");
  dust->transform()->SetPosition({0, 2.5f, -5});
  auto* ps = dust->AddComponent<ParticleSystem>();
  ps->main.startSpeed = 0;
  ps->main.startSize = 1.5f;
  ps->main.startLifetime = 10;
  ps->main.startColor = Color(1, 0.9f, 0, 1);
  ps->shape.radius = 0;
  ps->emission.enabled = false;
  Frame();
  const Color before = At(dust->transform()->position());
  ps->Emit(20);
  Frame();
  const Color with = At(dust->transform()->position());
  EXPECT_GT(with.r, before.r + 0.2f);
  EXPECT_LT(with.b, before.b - 0.2f);
  ps->Clear();
  Frame();
  EXPECT_LT(Diff(At(dust->transform()->position()), before), 0.05f);
}

TEST_F(SceneRender, FogPullsFarGroundToItsColourAndEmissionLightsAMaterialInTheDark) {
  BuildScene();
  const Vector3 far{0, 0, 60};
  Frame();
  const Color clear = At(far);
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogStartDistance = 5;
  RenderSettings::fogEndDistance = 60;
  RenderSettings::fogColor = Color(1, 0, 1, 1);
  Frame();
  const Color fogged = At(far);
  EXPECT_GT(fogged.r - clear.r + fogged.b - clear.b, 0.4f) << "towards the magenta fog";
  RenderSettings::fog = false;
  // Midnight: the body is near black until its emission is switched on.
  sun_->intensity = 0;
  RenderSettings::ambientSkyColor = RenderSettings::ambientEquatorColor = RenderSettings::ambientGroundColor =
      Color(0.01f, 0.01f, 0.01f, 1);
  auto* mat = car_->GetComponent<MeshRenderer>()->material().get();
  mat->SetColor("_EmissionColor", Color(0, 0.8f, 0.8f, 1));
  Frame();
  const Color dark = At(car_->transform()->position());
  mat->EnableKeyword("_EMISSION");
  Frame();
  const Color lit = At(car_->transform()->position());
  EXPECT_LT(Luma(dark), 0.05f);
  EXPECT_GT(lit.g, dark.g + 0.5f);
}


// The ground's surfaces drawn from the surface map: the map's colour picks a
// material, so pale town paving reads as grey stone rather than snow, and
// grass as green. The ground is one texel of the map's colour.
TEST_F(SceneRender, TheTerrainDrawsEachSurfaceOfTheMapAsItsOwnMaterial) {
  BuildScene();
  auto map = std::make_shared<Texture2D>(1, 1);
  auto terrain = std::make_shared<Material>("Terrain");
  terrain->SetTexture("_MainTex", map);
  terrain->SetColor("_KeyPavement", Color(0.72f, 0.72f, 0.74f, 1));
  terrain->SetColor("_KeyGrass", Color(0.30f, 0.55f, 0.18f, 1));
  ground_->GetComponent<MeshRenderer>()->SetSharedMaterial(terrain);
  car_->SetActive(false);
  auto ground = [&](const Color& key) {
    map->SetPixel(0, 0, key);
    map->Apply();
    Frame();
    return At({0, 0, 0});
  };
  const Color paving = ground(Color(0.72f, 0.72f, 0.74f, 1));
  EXPECT_LT(Luma(paving), 0.7f) << "paving in the noon sun is not white";
  EXPECT_GT(Luma(paving), 0.2f);
  EXPECT_LT(std::abs(paving.r - paving.b), 0.12f) << "grey";
  const Color grass = ground(Color(0.30f, 0.55f, 0.18f, 1));
  EXPECT_GT(grass.g, grass.r + 0.08f);
  EXPECT_GT(grass.g, grass.b + 0.1f);
}

TEST_F(SceneRender, RoadsHaveEdgeLinesAndACentreLineAndWaterIsBlue) {
  BuildScene();
  car_->SetActive(false);
  // The plane's u runs along x: the centre line at x = 0, the edge lines
  // just inside x = +-10 (a 20 m road seen from above and behind).
  auto road = std::make_shared<Material>("Road");
  ground_->GetComponent<MeshRenderer>()->SetSharedMaterial(road);
  ground_->transform()->SetLocalScale({2, 1, 2});
  camera_->transform()->SetPosition({0, 25, -12});
  camera_->transform()->LookAt(Vector3(0, 0, 2));
  Frame();
  const Color centre = At({0, 0, 2}), lane = At({-5, 0, 2}), edge = At({-8.8f, 0, 2});
  EXPECT_LT(Luma(lane), 0.3f) << "asphalt is dark";
  EXPECT_GT(centre.r, lane.r + 0.3f) << "the centre line";
  EXPECT_GT(centre.g, centre.b + 0.2f) << "is yellow";
  EXPECT_GT(Luma(edge), Luma(lane) + 0.3f) << "the edge line is white";
  auto water = std::make_shared<Material>("Water");
  water->SetColor("water_color", Color(0.18f, 0.5f, 0.72f, 1));
  ground_->GetComponent<MeshRenderer>()->SetSharedMaterial(water);
  Frame();
  const Color w = At({0, 0, 2});
  EXPECT_GT(w.b, w.r + 0.1f) << "water is blue";
}

}  // namespace
}  // namespace eng::win::testing
