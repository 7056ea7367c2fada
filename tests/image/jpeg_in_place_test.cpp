// What a JPEG stamped in place holds, against what a run sets aside for it from the file's
// header before reading it.
#include "codec/jpeg_writer.h"
#include "image/image_fixtures.h"
#include "image/jpeg_in_place.h"
#include "image/load_cost.h"

namespace image_test {
namespace {

class JpegInPlaceCost : public TempFolderTest {};

TEST_F(JpegInPlaceCost, SetAsideCoversTheBlocksAndTheDecodedPart) {
  struct Case {
    const char* name;
    int h, v, orientation;
  };
  constexpr Case cases[] = {{"4:2:0", 2, 2, 1}, {"4:4:4 turned clockwise", 1, 1, 6}, {"4:2:2 mirrored", 2, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    codeclibs_test::JpegRecipe recipe;
    recipe.h_sampling = c.h;
    recipe.v_sampling = c.v;
    const Bytes bytes = codeclibs_test::TexturedJpeg(recipe, 320, 240, c.orientation);
    const std::string path = Path("a.jpg");
    WriteFile(path, bytes);
    JpegInPlace jpeg;
    ASSERT_HR_OK(jpeg.Open(path.c_str()));
    ASSERT_EQ(jpeg.Obstacle(), codec::JpegObstacle::kNone);
    const LoadCost cost = EstimateLoadCost(path.c_str());
    // The blocks, and half the picture decoded in three 24-bit pictures.
    EXPECT_GE(cost.InPlace, jpeg.BlockBytes() + 320 * 240 / 2 * 3 * 3);
  }
  // Other files are never stamped in place.
  BmpRecipe bmp;
  bmp.width = bmp.height = 1;
  bmp.rows_bottom_up = {Bytes{1, 2, 3, 0}};
  WriteFile(Path("b.bmp"), MakeBmp(bmp));
  EXPECT_GT(EstimateLoadCost(Path("b.bmp").c_str()).Load, 0u);
  EXPECT_EQ(EstimateLoadCost(Path("b.bmp").c_str()).InPlace, 0u);
}

}  // namespace
}  // namespace image_test
