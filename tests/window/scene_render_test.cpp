#include "platform/render/particles.h"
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

}  // namespace
}  // namespace eng::win::testing
