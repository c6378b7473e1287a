// Texts in the world (number plates, the dash): drawn on their object's face
// for a camera in front of it, hidden behind what stands before them.
#include <gtest/gtest.h>

#include "platform/ui/graphic.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

class WorldText : public WindowTest {
 protected:
  // A white plate facing the camera with a dark text on it.
  void BuildPlate(const std::string& text) {
    BuildScene();
    car_->SetActive(false);
    plate_ = Shape("Plate", "Box", {0, 1.5f, 0}, {4, 1.2f, 0.05f}, Color(0.95f, 0.95f, 0.95f));
    Whiten(plate_);
    plate_->transform()->SetRotation(Quat::Euler(0, 180, 0));  // its front towards the camera
    Text* t = plate_->AddComponent<Text>();
    t->text = text;
    t->fontSize = 20;  // the plate's own scale stretches it across
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color(0.05f, 0.05f, 0.1f, 1);
  }
  // Lit from straight above, an upright face would be in shade: these stay white.
  static void Whiten(GameObject* go) {
    auto unlit = std::make_shared<Material>("Unlit/Color");
    unlit->SetColor(Color(0.95f, 0.95f, 0.95f));
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(unlit);
  }
  // Dark pixels over the plate's middle.
  int DarkPixels() const {
    const Vector3 c = camera_->WorldToScreenPoint(plate_->transform()->position());
    int n = 0;
    for (int y = int(c.y) - 10; y <= int(c.y) + 10; ++y)
      for (int x = int(c.x) - 45; x <= int(c.x) + 45; ++x) n += Luma(window_.PixelAt(x, y)) < 0.3f;
    return n;
  }
  GameObject* plate_ = nullptr;
};

TEST_F(WorldText, APlateShowsItsTextOnlyFromInFrontAndNotThroughAWall) {
  BuildPlate("");
  Frame();
  EXPECT_EQ(DarkPixels(), 0) << "a blank plate";
  plate_->GetComponent<Text>()->text = "MOUNTAI";
  Frame();
  const int lettered = DarkPixels();
  EXPECT_GT(lettered, 40) << "the letters are drawn on the plate";
  // Seen from behind, the plate's back stays blank.
  plate_->transform()->SetRotation(Quat::Euler(0, 0, 0));
  Frame();
  EXPECT_EQ(DarkPixels(), 0);
  // A white wall between the camera and the plate hides the letters.
  plate_->transform()->SetRotation(Quat::Euler(0, 180, 0));
  Whiten(Shape("Wall", "Box", {0, 1.5f, -3}, {6, 3, 0.1f}, Color(0.95f, 0.95f, 0.95f)));
  Frame();
  EXPECT_EQ(DarkPixels(), 0);
}

}  // namespace
}  // namespace eng::win::testing
