// What the car's effects put on screen: headlights lighting the road at
// night, dust thrown from gravel, and the marks a hard stop leaves.
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/particles.h"
#include "platform/render/volumetric_beam.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

using offroad::GroundDetection;
using offroad::Lights;
using offroad::VehicleController;
using CarEffectsRender = WindowTest;

void Night(Light* sun) {
  sun->intensity = 0;
  RenderSettings::ambientSkyColor = RenderSettings::ambientEquatorColor = RenderSettings::ambientGroundColor =
      Color(0.02f, 0.02f, 0.03f, 1);
}

// A lamp group of one headlight: a spot light with its beam and a lens.
TEST_F(CarEffectsRender, HeadlightsLightTheRoadAtNightAndTheLensGlows) {
  BuildScene();
  Night(sun_);
  car_->SetActive(false);
  GameObject* lamp = GameObject::Create("HeadLightSource");
  lamp->transform()->SetPosition({0, 1, -3});
  lamp->transform()->SetRotation(Quat::Euler(20, 0, 0));  // ahead and down onto the road
  auto* light = lamp->AddComponent<Light>();
  light->type = LightType::Spot;
  light->range = 20;
  light->spotAngle = 60;
  light->intensity = 2.5f;
  lamp->AddComponent<VolumetricLightBeam>();
  GameObject* lens = Shape("Lens", "Box", {1.5f, 1, -3}, {0.6f, 0.3f, 0.1f}, Color(1, 1, 1));
  Lights::VehicleLight head;
  head.lightSources = {light};
  head.lightMeshRenderers = {lens->GetComponent<Renderer>()};
  const Vector3 road{0, 0, 2};
  head.TurnOff();
  head.EmissionOff(true);
  Frame();
  const Color dark = At(road), lensOff = At(lens->transform()->position());
  head.TurnOn();
  head.EmissionOn(true);
  Frame();
  const Color lit = At(road), lensOn = At(lens->transform()->position());
  EXPECT_LT(Luma(dark), 0.06f);
  EXPECT_GT(Luma(lit), Luma(dark) + 0.15f) << "the road ahead is lit";
  EXPECT_GT(Luma(lensOn), Luma(lensOff) + 0.4f) << "the lens glows";
  EXPECT_GT(lensOn.r, lensOn.b + 0.1f) << "in the stored (default warm) colour";
  // The beam, drawn in the air beside the road's lit patch.
  ASSERT_NE(lamp->GetComponent<VolumetricLightBeam>()->beam(), nullptr);
  EXPECT_TRUE(lamp->GetComponent<VolumetricLightBeam>()->beam()->activeInHierarchy());
}

// The test car on gravel: driven off and stopped hard, it throws dust and
// leaves marks on the ground.
class CarOnGravel : public WindowTest {
 protected:
  VehicleController* vc = nullptr;
  void Load() {
    BuildScene();
    car_->SetActive(false);
    ground_->SetActive(false);
    GameObject* gravel = Shape("Gravel", "Box", {0, -0.5f, 0}, {40, 1, 200}, Color(0.62f, 0.58f, 0.5f));
    gravel->tag = "Gravel";
    gravel->AddComponent<BoxCollider>();
    GameObject* gdo = GameObject::Create("GroundDetection");
    auto* gd = gdo->AddComponent<GroundDetection>();
    GroundDetection::GroundEntity e;
    e.name = "Gravel";
    e.tags = {"Gravel"};
    e.frictionPresetEnum = offroad::FrictionPresetEnum::Gravel;
    e.dustIntensity = 40;
    e.dustColor = e.darkDustColor = Color(0.55f, 0.38f, 0.2f, 0.8f);
    e.skidmarkMaterial = Resources::Load<Material>("Materials/SkidmarkLoose");
    gd->groundEntities = {e};
    gd->dustTemplate = Resources::Load<Prefab>("Effects/Dust");
    gd->smokeTemplate = Resources::Load<Prefab>("Effects/TyreSmoke");
    ASSERT_TRUE(gd->dustTemplate && e.skidmarkMaterial);
    GameObject* car = Instantiate(Resources::Load<Prefab>("Vehicles/OffRoader"));
    ASSERT_NE(car, nullptr);
    car->transform()->SetPosition({0, 0.7f, -20});
    vc = car->GetComponent<VehicleController>();
    gd->vc = vc;
  }
  void Drive(float seconds, float vertical, float handbrake = 0) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      vc->input.SetVertical(vertical);
      vc->input.handbrake = handbrake;
      // The camera follows from behind and above.
      const Vector3 p = vc->transform()->position();
      camera_->transform()->SetPosition(p + Vector3(3, 3.5f, -7));
      camera_->transform()->LookAt(p + Vector3(0, 0, 2));
      Frame();
    }
  }
};

TEST_F(CarOnGravel, DustFliesBehindTheWheelsAndAHardStopLeavesMarks) {
  Load();
  if (HasFatalFailure()) return;
  Drive(2.0f, 1);
  ASSERT_GT(vc->SpeedKPH(), 25) << "driving";
  // Dust: the wheels' dust systems emit, and clearing them changes the
  // picture where it flies.
  long long emitted = 0;
  for (auto* ps : vc->gameObject()->GetComponentsInChildren<ParticleSystem>()) emitted += ps->emittedCount();
  EXPECT_GT(emitted, 20) << "dust from the gravel";
  const Vector3 rearWheel = vc->wheels[2]->wheelController->transform()->position() + Vector3(0, 0.4f, -1.0f);
  const float withDust = MeanLuma();
  const Color dusty = At(rearWheel);
  for (auto* ps : vc->gameObject()->GetComponentsInChildren<ParticleSystem>()) ps->Clear();
  Frame();
  EXPECT_GT(Diff(dusty, At(rearWheel)) + std::fabs(withDust - MeanLuma()), 0.03f) << "the dust is drawn";
  // The hard stop: brakes and handbrake locked on gravel.
  Drive(1.0f, -1, 1);
  auto& marks = vc->effects.skidmarks.skidmarkList;
  ASSERT_FALSE(marks.empty());
  auto& g = *marks[2];
  ASSERT_GT(g.GetTriangleCount(0), 6 * 10) << "marks were laid";
  // A mark laid during the stop, its middle in the world, against the same
  // spot without marks.
  const int quads = g.groundEntityCount * g.maxMarks;
  const int quad = (g.commonIndex - 4 + quads) % quads;
  const Vector3 local = (g.vertices[size_t(4 * quad)] + g.vertices[size_t(4 * quad + 3)]) * 0.5f;
  const Vector3 onGround = g.skidObject->transform()->TransformPoint(local);
  vc->gameObject()->SetActive(false);  // nothing of the car in front of it
  for (auto* ps : FindObjectsOfType<ParticleSystem>()) ps->Clear();
  Frame();
  const Color marked = At(onGround);
  g.skidContainer->SetActive(false);
  Frame();
  const Color bare = At(onGround);
  EXPECT_LT(Luma(marked), Luma(bare) - 0.04f) << "the mark darkens the gravel";
}

}  // namespace
}  // namespace eng::win::testing
