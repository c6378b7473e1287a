#pragma once
// A small window over an in-code scene: a camera, a sun, ground and a car
// shaped body. Each test compares two frames that differ in one thing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/settings.h"
#include "platform/testing/scoped_world.h"
#include "platform/window/window.h"

namespace eng::win::testing {

inline float Luma(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
inline float Diff(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A test window of w x h: fixed size, no vsync, in the corner away from the
// pointer in the middle of the display, so no real pointer motion mixes with
// the tests' pushed events.
inline WindowOptions TestWindowOptions(int w, int h) {
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.vsync = false;
  o.resizable = false;
  o.x = o.y = 0;
  return o;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!Window::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    world_ = std::make_unique<eng::testing::ScopedWorld>(eng::InstallPhysics);
    std::string error;
    ASSERT_TRUE(window_.Open(TestWindowOptions(320, 240), error)) << error;
    window_.SetCaptureEveryFrame(true);
    // Pinned: the shadow distance the top quality level would give.
    QualitySettings::renderPipelines.clear();
    GraphicsSettings::defaultRenderPipeline = nullptr;
    QualitySettings::shadowDistance = 60;
  }
  void TearDown() override {
    window_.Close();
    world_.reset();
  }

  static std::shared_ptr<Material> Mat(const Color& c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    return m;
  }
  static GameObject* Shape(const char* name, const char* primitive, const Vector3& pos, const Vector3& scale,
                           const Color& c) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->sharedMesh = Resources::Load<Mesh>(std::string("Primitives/") + primitive);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Mat(c));
    return go;
  }

  // Camera behind and above the origin, looking at it; sun from above.
  void BuildScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 3, -10});
    cam->transform()->LookAt(Vector3(0, 0.5f, 0));
    camera_ = cam->AddComponent<Camera>();
    camera_->farClipPlane = 500;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quat::Euler(90, 0, 0));  // straight down
    sun_ = sun->AddComponent<Light>();
    sun_->type = LightType::Directional;
    sun_->intensity = 1;
    sun_->shadows = LightShadows::Hard;
    RenderSettings::sun = sun_;
    RenderSettings::ambientSkyColor = {0.35f, 0.38f, 0.42f, 1};
    RenderSettings::ambientEquatorColor = {0.3f, 0.3f, 0.3f, 1};
    RenderSettings::ambientGroundColor = {0.2f, 0.18f, 0.15f, 1};
    sky_ = std::make_shared<Material>("Skybox/Blended");
    sky_->SetFloat("_Blend", 1);
    RenderSettings::skybox = sky_;
    ground_ = Shape("Ground", "Plane", {0, 0, 0}, {20, 1, 20}, Color(0.5f, 0.55f, 0.4f));
    // The body floats as on its wheels, so the ground under it shows.
    car_ = Shape("Car", "Box", {0, 1.0f, 0}, {1.8f, 0.8f, 2.0f}, Color(0.8f, 0.1f, 0.1f));
  }

  void Frame() {
    window_.PumpEvents();
    World::Get().Step(1.0 / 60.0);
    // OFFROAD_WINDOW_SHOTS=DIR keeps every frame, for a person to look at.
    if (const char* dir = std::getenv("OFFROAD_WINDOW_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string error;
      window_.SaveScreenshot(std::string(dir) + "/" + info->name() + "_" + std::to_string(shot_++) + ".png", error);
    }
  }
  Color At(const Vector3& world) const {
    Vector3 s = camera_->WorldToScreenPoint(world);
    return window_.PixelAt(int(s.x), int(s.y));
  }
  float MeanLuma() const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < window_.frameHeight(); y += 4)
      for (int x = 0; x < window_.frameWidth(); x += 4, ++n) sum += Luma(window_.PixelAt(x, y));
    return n ? float(sum / n) : 0;
  }

  std::unique_ptr<eng::testing::ScopedWorld> world_;
  Window window_;
  Camera* camera_ = nullptr;
  Light* sun_ = nullptr;
  std::shared_ptr<Material> sky_;
  GameObject* ground_ = nullptr;
  GameObject* car_ = nullptr;
  int shot_ = 0;
};

}  // namespace eng::win::testing
