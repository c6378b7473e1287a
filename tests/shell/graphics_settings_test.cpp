// Graphics quality on in-code objects: the first launch, each setting as the
// renderer sees it, the render-scale formula, the automatic preset's
// thresholds, the settings controls and the per-layer culling.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/render/settings.h"
#include "platform/render/volume.h"
#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "shell/core/keys.h"
#include "shell/fps_counter.h"
#include "shell/graphics_controller.h"
#include "shell/per_layer_culling.h"
#include "shell/shadows_quality.h"

namespace offroad {
namespace {
using namespace eng;
using eng::testing::Make;

// The test keeps its own shared pointers to the pipeline assets so that it can ask which one is
// current. The raw pointers refer to objects of the running test world, so a Scene must be made
// after the ScopedWorld and not used beyond it.
struct Scene {
  std::shared_ptr<RenderPipelineAsset> none, low, medium, high;
  Volume *bloom = nullptr, *effects = nullptr;
  GameObject* particles = nullptr;
  GraphicsController* gc = nullptr;
};

// Builds the controller and its objects but runs no frame. The controller reads the stored
// settings on the first frame, so a test can still set keys between this call and sw.Frames, as
// the culling test does.
Scene MakeGraphics() {
  Scene s;
  auto pipe = [](float shadows) {
    auto p = std::make_shared<RenderPipelineAsset>();
    p->shadowDistance = shadows;
    return p;
  };
  s.none = pipe(0);
  s.low = pipe(50);
  s.medium = pipe(90);
  s.high = pipe(150);
  s.bloom = Make<Volume>("Bloom");
  s.effects = Make<Volume>("Effects");
  s.particles = GameObject::Create("Dust");
  s.gc = Make<GraphicsController>("Graphics", [&](GraphicsController& g) {
    g.noShadowsPipeline = s.none;
    g.lowQualityShadowsPipeline = s.low;
    g.mediumQualityShadowsPipeline = s.medium;
    g.highQualityShadowsPipeline = s.high;
    g.postProcessingVolume = {s.bloom, s.effects};
    g.worldParticles = {s.particles};
  });
  return s;
}

TEST(GraphicsQuality, FirstLaunchWritesTheDefaultsAndAppliesThem) {
  eng::testing::ScopedWorld sw;
  Screen::dpi = 160;
  Screen::SetResolution(800, 480);
  int raised = 0;
  // Subscribed before the controller exists, so the event raised during its start is counted too.
  GraphicsController::ApplyResolutionQualityEvent.Subscribe([&] { ++raised; });
  Scene s = MakeGraphics();
  sw.Frames(1);
  EXPECT_EQ(keys::FirstGameLaunch.Get(), 1);
  // The stored numbers run from better to cheaper: for shadows, 2 picks the low asset and 3 the
  // one without shadows.
  EXPECT_EQ(keys::ShadowsQuality.Get(), 2);
  EXPECT_EQ(keys::GraphicsResolution.Get(), 0);
  // A stored 0 stands for on and 1 for off here, so this default gives one MSAA sample, while the
  // 0 stored further down gives two. Aniso works the same way: 0 forces it on and 1 disables it.
  EXPECT_EQ(keys::Antialiasing.Get(), 1);
  EXPECT_EQ(keys::Aniso.Get(), 0);
  EXPECT_EQ(keys::Framerate.Get(), 1);
  // Shadows low: the low asset is the default and the current level's.
  EXPECT_EQ(GraphicsSettings::defaultRenderPipeline, s.low);
  EXPECT_EQ(QualitySettings::renderPipeline(), s.low);
  EXPECT_FLOAT_EQ(s.low->renderScale, 1);
  EXPECT_FLOAT_EQ(QualitySettings::lodBias, 1.5f);
  EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 0);
  // 160 / 500 = 0.32, from the dpi set at the top of the test.
  EXPECT_FLOAT_EQ(QualitySettings::resolutionScalingFixedDPIFactor, 160.0f / 500);
  EXPECT_TRUE(s.particles->activeSelf());
  EXPECT_EQ(raised, 1);
  // Post-processing, bloom and fog read 0 when absent: on.
  EXPECT_TRUE(s.bloom->enabled());
  EXPECT_TRUE(s.effects->enabled());
  EXPECT_TRUE(s.low->supportsHDR);
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_EQ(QualitySettings::anisotropicFiltering, AnisotropicFiltering::ForceEnable);
  EXPECT_EQ(s.low->msaaSampleCount, 1);
  EXPECT_EQ(Application::targetFrameRate, 60);

  // A later start keeps what the player chose.
  keys::ShadowsQuality.Set(3);
  keys::GraphicsResolution.Set(2);
  keys::PostProcessing.Set(1);
  keys::Bloom.Set(1);
  keys::FogQuality.Set(1);
  keys::Aniso.Set(1);
  keys::Antialiasing.Set(0);
  keys::Framerate.Set(2);
  // A second controller in the same world plays the later start. FirstGameLaunch is already 1, so
  // the defaults are not written over the choices above. It is given just the pipeline without
  // shadows, because the stored 3 selects that one.
  GraphicsController* second = Make<GraphicsController>("Graphics2", [&](GraphicsController& g) {
    g.noShadowsPipeline = s.none;
    g.postProcessingVolume = {s.bloom, s.effects};
    g.worldParticles = {s.particles};
  });
  sw.Frames(1);
  EXPECT_EQ(second->currentGraphicsResolution, 2);
  EXPECT_EQ(QualitySettings::renderPipeline(), s.none);
  EXPECT_EQ(keys::ShadowsQuality.Get(), 3);
  // Resolution level 2 lowers the LOD bias from 1.5 to 1.1, and the mipmap limit rises from 0 to
  // 1.
  EXPECT_FLOAT_EQ(QualitySettings::lodBias, 1.1f);
  EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 1);
  EXPECT_FALSE(s.particles->activeSelf());
  EXPECT_FALSE(s.bloom->enabled());
  EXPECT_FALSE(s.effects->enabled());
  EXPECT_FALSE(s.none->supportsHDR);
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_EQ(QualitySettings::anisotropicFiltering, AnisotropicFiltering::Disable);
  EXPECT_EQ(s.none->msaaSampleCount, 2);
  EXPECT_EQ(Application::targetFrameRate, 30);
}

TEST(GraphicsQuality, RenderScaleFollowsTheScreenAndIsClamped) {
  // On the 2400 px screen level 1 renders about 1356 px across (2400 * 0.5651) and level 2 about
  // 971. Level 0 keeps full size even there, and the 800 px screen at 160 dpi stays at 1 on every
  // level listed.
  struct Case {
    float dpi, width;
    int level;
    float scale;
  } cases[] = {{400, 2400, 1, 0.5651f}, {400, 2400, 2, 0.4045f}, {480, 1080, 1, 0.9808f},
               {480, 1080, 2, 0.7279f}, {160, 800, 1, 1.0f},     {160, 800, 2, 1.0f},
               {160, 800, 3, 1.0f},     {400, 2400, 0, 1.0f}};
  for (const Case& c : cases) {
    // A fresh world for each case keeps the keys of one case out of the next.
    eng::testing::ScopedWorld sw;
    Screen::dpi = c.dpi;
    Screen::SetResolution(int(c.width), 600);
    // Marks the first launch as done. Otherwise the controller would write its defaults on start
    // and replace the case's level with 0.
    keys::FirstGameLaunch.Set(1);
    keys::GraphicsResolution.Set(c.level);
    Scene s = MakeGraphics();
    sw.Frames(1);
    // The shadows key is not set here, so the scale is read from whichever pipeline is current
    // instead of a named asset. The tolerance matches the four decimals of the table.
    EXPECT_NEAR(QualitySettings::renderPipeline()->renderScale, c.scale, 1e-4)
        << c.dpi << " dpi, " << c.width << " px, level " << c.level;
  }
}

TEST(GraphicsQuality, RenderScaleWithoutAPipelineSaysSoAndChangesNothing) {
  eng::testing::ScopedWorld sw;
  Log::Capture cap;
  // No pipeline is assigned and no frame is run, so there is no current pipeline when the scale is
  // set.
  GraphicsController* g = Make<GraphicsController>("Graphics");
  g->SetRenderScale(0.5f);
  EXPECT_TRUE(cap.Contains("[QualityWrapper](SetRenderScale): Current Pipeline is null", LogLevel::Error));
}

TEST(GraphicsQuality, TheAutomaticPresetDecidesOnceByTheAverageFrameRate) {
  // The rates sit on both sides of the bucket edges and show that the upper edge belongs to the
  // lower bucket: 25 is "20-25" and 26 is "25-35", 45 is "35-45" and 46 is "45-60". The last
  // bucket also takes anything faster, such as 120.
  struct Case {
    int fps;
    const char* bucket;
    int shadows, resolution, framerate, antialiasing;
  } cases[] = {{20, "0-20", 3, 3, 2, 1},   {25, "20-25", 3, 3, 2, 1}, {26, "25-35", 3, 3, 2, 1},
               {36, "35-45", 3, 1, 1, 1},  {45, "35-45", 3, 1, 1, 1}, {46, "45-60", 2, 0, 1, 0},
               {120, "45-60", 2, 0, 1, 0}};
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw(false);  // frames of the case's own length
    auto analytics = std::make_shared<LocalAnalytics>();
    IAnalytics::Set(analytics);
    Scene s = MakeGraphics();
    FPSCounter* counter = s.gc->gameObject()->AddComponent<FPSCounter>();
    // Half a frame above the target keeps the average away from a whole number. At 25.5 frames per
    // second the integer part is 25 even with small rounding errors, while at exactly 25 it could
    // slip to 24.
    const double dt = 1.0 / (c.fps + 0.5);
    sw.Frames(10, dt);
    // Idle until the scene arms it: nothing is measured or decided.
    EXPECT_FALSE(keys::InitialFPScalculated.IsSet());
    counter->CalculateInitialFPS();
    // Sixty frames are enough to finish the average, but not to decide the preset.
    sw.Frames(60, dt);
    EXPECT_TRUE(counter->averageFPSCalculated);
    EXPECT_EQ(counter->AverageFPS, c.fps);
    // The 3 s count from the finished average, not from the arming call. At 20 fps the 60 frames
    // above already took about 2.9 s, these 51 add about 2.5 s, and still nothing is decided; the
    // next 20 frames bring the wait to about 3.5 s, past the limit.
    sw.Frames(int(2.5 / dt), dt);
    EXPECT_FALSE(keys::InitialFPScalculated.IsSet()) << c.fps << ": decided before 3 s";
    sw.Frames(int(1.0 / dt), dt);
    ASSERT_TRUE(keys::InitialFPScalculated.IsSet()) << c.fps;
    EXPECT_TRUE(counter->calculatedInitialFPSstatus);
    const auto* e = analytics->LastEvent("FPSCalculated");
    ASSERT_TRUE(e) << c.fps;
    // Fatal, because the checks below read the first parameter by index.
    ASSERT_EQ(e->params.size(), 1u);
    EXPECT_EQ(e->params[0].name, "FPS_Result");
    EXPECT_EQ(std::get<std::string>(e->params[0].value), c.bucket) << c.fps;
    EXPECT_EQ(analytics->CountEvents("FPSCalculated"), 1);
    EXPECT_EQ(keys::ShadowsQuality.Get(), c.shadows) << c.fps;
    EXPECT_EQ(keys::GraphicsResolution.Get(), c.resolution) << c.fps;
    EXPECT_EQ(keys::Framerate.Get(), c.framerate) << c.fps;
    EXPECT_EQ(keys::Antialiasing.Get(), c.antialiasing) << c.fps;
    // Applied at once, but the culling's level stays what the start read.
    EXPECT_EQ(QualitySettings::renderPipeline(), c.shadows == 3 ? s.none : s.low) << c.fps;
    // The store now holds 3, 1 or 0 depending on the case, but this field keeps the 0 read at the
    // start.
    EXPECT_EQ(s.gc->currentGraphicsResolution, 0);
    // Once per installation.
    counter->CalculateInitialFPS();
    EXPECT_TRUE(counter->calculatedInitialFPSstatus);
  }
}

TEST(GraphicsQuality, ASettingsControlShowsTheStoreAndStoresTheToggleTurnedOn) {
  eng::testing::ScopedWorld sw;
  Scene s = MakeGraphics();
  sw.Frames(1);
  GameObject* row = GameObject::Create("Shadows");
  // The row stays inactive while it is put together, so the control is first enabled with all its
  // toggles and marks in place and can show the stored value on all of them.
  row->SetActive(false);
  auto* group = row->AddComponent<ToggleGroup>();
  auto* control = row->AddComponent<ShadowsQuality>();
  for (int i = 0; i < 4; ++i) {
    GameObject* t = GameObject::Create("Toggle");
    t->transform()->SetParent(row->transform());
    auto* toggle = t->AddComponent<Toggle>();
    toggle->group = group;
    // Every toggle reports to the same Apply, which ignores who called it and reads the state of
    // the whole table.
    toggle->onValueChanged.AddListener([control](bool) { control->Apply(); });
    GameObject* mark = GameObject::Create("Selected");
    mark->transform()->SetParent(t->transform());
    // The two lists run in parallel, and the position in them is the value that gets stored:
    // toggle 3 and mark 3 belong to shadows quality 3.
    control->toggles.push_back(toggle);
    control->checkmarks.push_back(mark);
  }
  row->SetActive(true);
  // Opened: the stored low (2) is the one on and marked.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(control->toggles[size_t(i)]->isOn(), i == 2) << i;
    EXPECT_EQ(control->checkmarks[size_t(i)]->activeSelf(), i == 2) << i;
  }
  EXPECT_TRUE(control->isEnabled);
  EXPECT_TRUE(control->toggles[3]->Press());
  EXPECT_EQ(keys::ShadowsQuality.Get(), 3);
  EXPECT_TRUE(control->checkmarks[3]->activeSelf());
  EXPECT_FALSE(control->checkmarks[2]->activeSelf());
  EXPECT_EQ(QualitySettings::renderPipeline(), s.none);
  // Two on at once (no group between them): the last in table order wins.
  control->toggles[0]->SetIsOnWithoutNotify(true);
  control->toggles[1]->SetIsOnWithoutNotify(true);
  control->toggles[3]->SetIsOnWithoutNotify(false);
  control->Apply();
  EXPECT_EQ(keys::ShadowsQuality.Get(), 1);
  row->SetActive(false);
  EXPECT_FALSE(control->isEnabled);
}

TEST(GraphicsQuality, PerLayerCullingKeepsDistancesBeyondTheNearPlane) {
  eng::testing::ScopedWorld sw;
  Scene s = MakeGraphics();
  // Set after MakeGraphics but before the first frame, which is when the controller reads them.
  // The 0.6 expected below is the multiplier for level 2.
  keys::FirstGameLaunch.Set(1);
  keys::GraphicsResolution.Set(2);
  sw.Frames(1);
  Camera* cam = Make<Camera>("Camera", [](Camera& c) { c.nearClipPlane = 0.3f; });
  PerLayerCulling* culling = cam->gameObject()->AddComponent<PerLayerCulling>();
  EXPECT_FLOAT_EQ(culling->distanceMultiplier, 0.6f);
  // The common distance goes in first because the next two lines override single layers: layer 1
  // is the farthest, and layer 2 has the invalid distance 0.
  for (auto& l : culling->layerCullInfos) l.cullDistance = 50;
  culling->layerCullInfos[1].cullDistance = 200;
  culling->layerCullInfos[2].cullDistance = 0;
  culling->defaultCullDistance = 50;
  culling->Refresh();
  // The zero is replaced in the component's own table by a value just past the near plane: 0.3 +
  // 0.01 = 0.31.
  EXPECT_NEAR(culling->layerCullInfos[2].cullDistance, 0.31f, 1e-5);
  // The level's 0.6 would shorten the farthest layer from 200 to 120, but the multiplier is
  // expected back at 1, so the far plane and both layers keep their full distances.
  EXPECT_NEAR(culling->distanceMultiplier, 1.0f, 1e-5);
  EXPECT_NEAR(cam->farClipPlane, 200, 1e-3);
  EXPECT_NEAR(cam->layerCullDistances[0], 50, 1e-3);
  EXPECT_NEAR(cam->layerCullDistances[1], 200, 1e-3);

  // The player's level reaches the camera within a second.
  for (auto& l : culling->layerCullInfos) l.cullDistance = 500;
  // The level is changed on the controller directly, and Refresh is called by hand instead of
  // waiting for the periodic update. With distances this long the multiplier applies in full: 500
  // * 0.8 = 400, for the far plane and the layers alike.
  s.gc->currentGraphicsResolution = 1;
  culling->Refresh();
  EXPECT_FLOAT_EQ(culling->distanceMultiplier, 0.8f);
  EXPECT_NEAR(cam->farClipPlane, 400, 1e-3);
  EXPECT_NEAR(cam->layerCullDistances[5], 400, 1e-3);
}

}  // namespace
}  // namespace offroad
