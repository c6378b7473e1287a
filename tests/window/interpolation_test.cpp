// Bodies drawn between their last two physics poses, and the screen model
// following the window's size.
#include "platform/physics/install.h"
#include "platform/physics/rigidbody.h"
#include "platform/window/draw_list.h"
#include "window_fixture.h"

#include <chrono>
#include <thread>

namespace eng::win::testing {
namespace {

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(PoseHistory, ABodyIsDrawnBetweenItsLastTwoStepsAndChildrenFollowIt) {
  eng::testing::ScopedWorld world(eng::InstallPhysics, false);
  GameObject* car = GameObject::Create("Car");
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  GameObject* wheel = GameObject::Create("Wheel", car->transform());
  wheel->transform()->SetLocalPosition({1, 0, 0});
  PoseHistory poses;
  // The window's own place in the frame: a pose record after each step.
  struct Recorder : IRenderer {
    PoseHistory* poses;
    explicit Recorder(PoseHistory* p) : poses(p) {}
    void Render() override {}
    void FixedStepDone() override { poses->RecordStep(); }
  } recorder(&poses);
  World::Get().stages.renderer = &recorder;
  rb->SetVelocity({10, 0, 0});
  world.Frames(2, 0.02);  // two steps: the body at 0.2 then 0.4
  const float x = car->transform()->position().x;
  ASSERT_NEAR(x, 0.4f, 1e-3f);
  auto drawnX = [&](const Transform* t, float alpha) { return poses.WorldMatrix(t, alpha)[3].x; };
  EXPECT_NEAR(drawnX(car->transform(), 1), x, 1e-4f);
  EXPECT_NEAR(drawnX(car->transform(), 0), x - 0.2f, 1e-3f);
  EXPECT_NEAR(drawnX(car->transform(), 0.5f), x - 0.1f, 1e-3f);
  EXPECT_NEAR(drawnX(wheel->transform(), 0.5f), x - 0.1f + 1, 1e-3f);
  // A frame between steps stands part way to the next one.
  World::Get().Step(0.01);
  EXPECT_NEAR(PoseHistory::Alpha(), 0.5f, 1e-3f);
  // Moved by code since the step (a reset): drawn where it is.
  car->transform()->SetPosition({50, 0, 0});
  EXPECT_NEAR(drawnX(car->transform(), 0.5f), 50, 1e-4f);
}

using WindowScreen = WindowTest;

TEST_F(WindowScreen, TheScreenModelFollowsTheDrawableSize) {
  EXPECT_EQ(Screen::width, 320);
  EXPECT_EQ(Screen::height, 240);
  EXPECT_GT(Screen::dpi, 0);
  Frame();
  EXPECT_EQ(window_.frameWidth(), 320);
  EXPECT_EQ(window_.frameHeight(), 240);
  window_.Resize(400, 200);
  for (int i = 0; i < 50 && Screen::width != 400; ++i) {
    WaitMs(10);
    Frame();
  }
  EXPECT_EQ(Screen::width, 400);
  EXPECT_EQ(Screen::height, 200);
  EXPECT_EQ(window_.frameWidth(), 400);
}

}  // namespace
}  // namespace eng::win::testing
