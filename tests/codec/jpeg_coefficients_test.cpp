// JpegCoefficients on files written here with libjpeg: areas decode to the whole picture's
// pixels, a copy keeps every block it did not change (read back with libjpeg and compared), the
// source's scans, restart interval, tables and sampling stay, pictures turned upright by their
// orientation come out as the decode shows them, and the files whose blocks cannot be kept are
// told apart.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "codec/codeclibs_support.h"
#include "codec/jpeg_blocks.h"
#include "codec/jpeg_writer.h"
#include "platform/codec/jpeg_coefficients.h"

namespace codeclibs_test {
namespace {

using namespace codec;

std::unique_ptr<JpegCoefficients> OpenBytes(const TempDir& dir, const Bytes& bytes) {
  const std::string path = dir.File("source.jpg");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::unique_ptr<JpegCoefficients> file;
  EXPECT_STATUS(Status::Ok, JpegCoefficients::Open(path.c_str(), &file));
  return file;
}

std::unique_ptr<Bitmap> Decoded(const Bytes& bytes) {
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_STATUS(Status::Ok, CreateBitmapFromMemory(bytes.data(), bytes.size(), &bitmap));
  return bitmap;
}

// Rows [y0, y1) and columns [x0, x1) of two pictures of one format, each with its own origin.
::testing::AssertionResult SameRegion(const Bitmap& a, int ax, int ay, const Bitmap& b, int bx, int by, int x0, int y0,
                                      int x1, int y1) {
  const int n = GetPixelFormatSize(a.Format()) / 8;
  for (int y = y0; y < y1; ++y) {
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * n;
    if (std::memcmp(a.Row(y - ay) + (x0 - ax) * n, b.Row(y - by) + (x0 - bx) * n, bytes) != 0)
      return ::testing::AssertionFailure() << "row " << y << " differs";
  }
  return ::testing::AssertionSuccess();
}

JpegRecipe Sampled(int h, int v) {
  JpegRecipe recipe;
  recipe.h_sampling = h;
  recipe.v_sampling = v;
  return recipe;
}

struct Kind {
  const char* name;
  JpegRecipe recipe;
  int width, height, orientation;
};

// Every kind of file the copy keeps: the samplings, progressive, restart markers, one scan a
// component, greyscale, and each orientation on a size that turns without loss.
std::vector<Kind> Kinds() {
  JpegRecipe progressive = kProgressive, restarts, per_component, grey = kGrey, progressive444 = Sampled(1, 1);
  restarts.restart_blocks = 3;
  per_component.scan_per_component = true;
  progressive444.progressive = true;
  return {
      {"4:2:0", JpegRecipe{}, 83, 61, 1},
      {"4:4:4", Sampled(1, 1), 83, 61, 1},
      {"4:2:2", Sampled(2, 1), 83, 61, 1},
      {"4:4:0", Sampled(1, 2), 83, 61, 1},
      {"progressive", progressive, 83, 61, 1},
      {"restart every 3 MCUs", restarts, 83, 61, 1},
      {"a scan per component", per_component, 83, 61, 1},
      {"greyscale", grey, 83, 61, 1},
      {"mirrored (2), 4:2:2", Sampled(2, 1), 96, 61, 2},
      {"turned 180 (3)", JpegRecipe{}, 96, 64, 3},
      {"mirrored top-bottom (4), progressive", progressive, 83, 64, 4},
      {"transposed (5), 4:2:2", Sampled(2, 1), 83, 61, 5},
      {"turned clockwise (6)", JpegRecipe{}, 90, 64, 6},
      {"transversed (7), restarts", restarts, 96, 64, 7},
      {"turned counterclockwise (8), progressive 4:4:4", progressive444, 88, 61, 8},
  };
}

TEST(JpegCoefficients, AreasDecodeToTheWholePicturesPixels) {
  TempDir dir;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const Bytes bytes = TexturedJpeg(kind.recipe, kind.width, kind.height, kind.orientation);
    const auto whole = Decoded(bytes);
    auto file = OpenBytes(dir, bytes);
    ASSERT_TRUE(file && whole);
    ASSERT_EQ(file->Obstacle(), JpegObstacle::kNone);
    ASSERT_EQ(file->Width(), whole->Width());
    ASSERT_EQ(file->Height(), whole->Height());
    ASSERT_STATUS_OK(file->ReadBlocks());
    const int mw = file->McuWidth(), mh = file->McuHeight();
    const int cx = file->ContextColumns() * mw, cy = file->ContextRows() * mh;
    // An area inside the picture, and one reaching its right and bottom edges.
    const Rect areas[] = {{mw, mh, 3 * mw, 2 * mh}, {mw, mh, file->Width() - mw, file->Height() - mh}};
    for (const Rect& area : areas) {
      std::unique_ptr<Bitmap> part;
      ASSERT_STATUS_OK(file->DecodeArea(area, &part));
      ASSERT_EQ(part->Format(), whole->Format());
      ASSERT_EQ(part->Width(), area.Width);
      ASSERT_EQ(part->Height(), area.Height);
      // Exact wherever the area's context reaches; the picture's own edges need none.
      const int right = area.X + area.Width, bottom = area.Y + area.Height;
      const int x1 = right == file->Width() ? right : right - cx, y1 = bottom == file->Height() ? bottom : bottom - cy;
      EXPECT_TRUE(SameRegion(*part, area.X, area.Y, *whole, 0, 0, area.X + cx, area.Y + cy, x1, y1));
    }
  }
}

TEST(JpegCoefficients, UnchangedCopyKeepsEveryBlockAndTheCoding) {
  TempDir dir;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const Bytes bytes = TexturedJpeg(kind.recipe, kind.width, kind.height, kind.orientation);
    auto file = OpenBytes(dir, bytes);
    ASSERT_TRUE(file);
    ASSERT_STATUS_OK(file->ReadBlocks());
    Bytes copy;
    ASSERT_STATUS_OK(file->Encode(ImageMetadata{}, &copy));
    const Coefficients source = ReadBack(bytes), out = ReadBack(copy);
    EXPECT_EQ(out.progressive, source.progressive);
    EXPECT_EQ(out.restart_interval, source.restart_interval);
    EXPECT_EQ(out.scans, source.scans);
    ASSERT_EQ(out.planes.size(), source.planes.size());
    if (kind.orientation == 1) {
      for (std::size_t ci = 0; ci < out.planes.size(); ++ci) {
        const Coefficients::Plane &a = out.planes[ci], &b = source.planes[ci];
        EXPECT_EQ(a.h, b.h);
        EXPECT_EQ(a.v, b.v);
        EXPECT_EQ(a.table, b.table);
        ASSERT_EQ(a.blocks.size(), b.blocks.size());
        EXPECT_TRUE(a.blocks == b.blocks);
      }
    }
    // Turned or not, the copy shows what the decode of the source shows, but for the rounding
    // of a transform taken the other way round.
    const auto shown = Decoded(bytes), copied = Decoded(copy);
    ASSERT_EQ(copied->Width(), shown->Width());
    ASSERT_EQ(copied->Height(), shown->Height());
    const ErrorStats error = ColourError(*copied, *shown);
    EXPECT_LE(error.max, kind.orientation == 1 ? 0 : 3);
    EXPECT_LT(error.mean, 0.5);
  }
}

TEST(JpegCoefficients, OnlyTheBlocksOfChangedPixelsAreCodedAgain) {
  TempDir dir;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const Bytes bytes = TexturedJpeg(kind.recipe, kind.width, kind.height, kind.orientation);
    // The blocks as an unchanged copy has them: the source's, turned upright.
    Bytes unchanged;
    {
      auto file = OpenBytes(dir, bytes);
      ASSERT_TRUE(file);
      ASSERT_STATUS_OK(file->ReadBlocks());
      ASSERT_STATUS_OK(file->Encode(ImageMetadata{}, &unchanged));
    }
    auto file = OpenBytes(dir, bytes);
    ASSERT_TRUE(file);
    ASSERT_STATUS_OK(file->ReadBlocks());
    const int mw = file->McuWidth(), mh = file->McuHeight();
    const Rect area{0, mh, 4 * mw, 2 * mh};
    std::unique_ptr<Bitmap> original, stamped;
    ASSERT_STATUS_OK(file->DecodeArea(area, &original));
    ASSERT_STATUS_OK(file->DecodeArea(area, &stamped));
    // A small patch straddling a block edge: x 5..13, y mh + 3 .. mh + 6.
    const int px0 = 5, px1 = 14, py0 = mh + 3, py1 = mh + 7;
    const int n = GetPixelFormatSize(stamped->Format()) / 8;
    for (int y = py0; y < py1; ++y)
      std::memset(stamped->Row(y - area.Y) + px0 * n, 0, static_cast<std::size_t>(px1 - px0) * n);
    ASSERT_STATUS_OK(file->ReplaceBlocks(area, *original, *stamped, area.X, area.Y));
    Bytes copy;
    ASSERT_STATUS_OK(file->Encode(ImageMetadata{}, &copy));

    const Coefficients before = ReadBack(unchanged), after = ReadBack(copy);
    ASSERT_EQ(before.planes.size(), after.planes.size());
    std::uint64_t expected_changes = 0;
    for (std::size_t ci = 0; ci < after.planes.size(); ++ci) {
      const Coefficients::Plane &a = after.planes[ci], &b = before.planes[ci];
      const int bw = mw / a.h, bh = mh / a.v;  // pixels of one block of this component
      for (JDIMENSION y = 0; y < a.down; ++y) {
        for (JDIMENSION x = 0; x < a.across; ++x) {
          const int x0 = static_cast<int>(x) * bw, y0 = static_cast<int>(y) * bh;
          const bool touched = x0 < px1 && x0 + bw > px0 && y0 < py1 && y0 + bh > py0;
          const bool same = std::memcmp(a.At(x, y), b.At(x, y), sizeof(JBLOCK)) == 0;
          expected_changes += touched ? 1 : 0;
          if (!touched) {
            EXPECT_TRUE(same) << "component " << ci << " block " << x << "," << y;
          }
        }
      }
    }
    EXPECT_EQ(file->ReplacedBlocks(), expected_changes);
    // The patch shows in the copy as it was painted, within the coding's error.
    const auto shown = Decoded(copy);
    double sum = 0;
    for (int y = py0; y < py1; ++y)
      for (int x = px0; x < px1; ++x) sum += shown->Row(y)[x * n];
    EXPECT_LT(sum / ((px1 - px0) * (py1 - py0)), 40.0) << "the patch is black";
  }
}

TEST(JpegCoefficients, FilesWhoseBlocksCannotBeKeptAreToldApart) {
  TempDir dir;
  JpegRecipe arithmetic;
  arithmetic.arithmetic = true;
  struct Case {
    const char* name;
    JpegRecipe recipe;
    int width, height, orientation;
    JpegObstacle obstacle;
  };
  const Case cases[] = {
      {"CMYK", kCmyk, 48, 32, 1, JpegObstacle::kColourSpace},
      {"YCCK", kYcck, 48, 32, 1, JpegObstacle::kColourSpace},
      {"arithmetic coding", arithmetic, 48, 32, 1, JpegObstacle::kArithmetic},
      // Turned clockwise, the stored bottom edge comes to the left: 61 rows are no whole MCUs.
      {"turned clockwise, partial edge", JpegRecipe{}, 96, 61, 6, JpegObstacle::kOrientation},
      {"mirrored, partial edge", JpegRecipe{}, 83, 64, 2, JpegObstacle::kOrientation},
      // Transposed, the partial edges stay at the right and the bottom.
      {"transposed, partial edges", JpegRecipe{}, 83, 61, 5, JpegObstacle::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.recipe.input == JCS_CMYK ? WriteJpeg(c.recipe, {255, 0, 0, 255}, {0, 255, 255, 128})
                                                   : TexturedJpeg(c.recipe, c.width, c.height, c.orientation);
    auto file = OpenBytes(dir, bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Obstacle(), c.obstacle);
    EXPECT_EQ(file->ReadBlocks(), c.obstacle == JpegObstacle::kNone ? Status::Ok : Status::InvalidParameter);
  }

  // Coded data that libjpeg finds wrong: a cut file, a progressive file that never refines its
  // coefficients' last bits.
  const Bytes whole = TexturedJpeg(JpegRecipe{}, 83, 61);
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
  JpegRecipe unrefined;
  unrefined.script = {{3, {0, 1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
  for (const Bytes& bad : {cut, TexturedJpeg(unrefined, 83, 61)}) {
    auto file = OpenBytes(dir, bad);
    ASSERT_TRUE(file);
    EXPECT_STATUS(Status::GenericError, file->ReadBlocks());
  }
  // Not a JPEG file at all.
  const std::string text = dir.File("text.jpg");
  std::ofstream(text) << "not a picture";
  std::unique_ptr<JpegCoefficients> none;
  EXPECT_STATUS(Status::UnknownImageFormat, JpegCoefficients::Open(text.c_str(), &none));
}

TEST(JpegCoefficients, TablesAreThoseOfTheQualityTheyWereMadeAt) {
  TempDir dir;
  JpegRecipe recipe;
  recipe.quality = 85;
  auto file = OpenBytes(dir, TexturedJpeg(recipe, 48, 32));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->HasTablesOfQuality(85));
  EXPECT_FALSE(file->HasTablesOfQuality(86));
  EXPECT_FALSE(file->HasTablesOfQuality(92));
}

}  // namespace
}  // namespace codeclibs_test
