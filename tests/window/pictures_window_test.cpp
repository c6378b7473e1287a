// The car and toy pictures are what the picture generator draws from their
// models today: a model changed without redrawing its picture fails here.
#include <gtest/gtest.h>

#include "picturegen.h"
#include "platform/core/resources.h"
#include "platform/render/image.h"
#include "platform/testing/scoped_world.h"
#include "platform/window/window.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

// Mesa's renderer gives the same pixels for the same scene; a little room
// keeps the check to what a person would see.
int PixelsApart(const PngImage& a, const PngImage& b) {
  int apart = 0;
  for (size_t i = 0; i + 3 < a.data8.size(); i += 4) {
    int d = 0;
    for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a.data8[i + c]) - int(b.data8[i + c])));
    apart += d > 12;
  }
  return apart;
}

TEST(Pictures, EveryCarAndToyPictureIsItsModelAsThePictureGeneratorDrawsIt) {
  std::string why;
  if (!Window::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
  eng::testing::ScopedWorld sw(false);
  Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  Window window;
  ASSERT_TRUE(window.Open(TestWindowOptions(offroad::picturegen::kWindowWidth, offroad::picturegen::kWindowHeight), why))
      << why;
  offroad::picturegen::Files drawn;
  const auto subjects = offroad::picturegen::Subjects();
  ASSERT_TRUE(offroad::picturegen::Draw(window, subjects, drawn, why)) << why;
  window.Close();
  ASSERT_EQ(drawn.size(), subjects.size());
  for (const auto& [rel, bytes] : drawn) {
    std::string onDisk, error;
    ASSERT_TRUE(ReadFileBytes(Assets::Path(rel), onDisk)) << rel << " is missing: run scripts/pictures.sh";
    const std::optional<PngImage> wantPng = DecodePng(onDisk, 4, &error);
    ASSERT_TRUE(wantPng) << rel << ": " << error;
    const std::optional<PngImage> gotPng = DecodePng(bytes, 4, &error);
    ASSERT_TRUE(gotPng) << rel << ": " << error;
    const PngImage &want = *wantPng, &got = *gotPng;
    ASSERT_EQ(want.width, got.width) << rel;
    ASSERT_EQ(want.height, got.height) << rel;
    EXPECT_LT(PixelsApart(want, got), want.width * want.height / 200)
        << rel << " differs from its model as drawn now: run scripts/pictures.sh and commit the pictures";
    // A picture shows its subject: a good share of it is opaque, its corners clear.
    int opaque = 0;
    for (size_t i = 3; i < got.data8.size(); i += 4) opaque += got.data8[i] > 200;
    EXPECT_GT(opaque, got.width * got.height / 25) << rel;
    EXPECT_EQ(got.data8[3], 0) << rel << ": the background shows";
  }
}

}  // namespace
}  // namespace eng::win::testing
