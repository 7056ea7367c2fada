// JPEG photographs stamped in place by the single overlays. Each copy is checked against the
// pixel path's: every block whose pixels the stamp leaves as the decode shows them keeps the
// source's coefficients (read back with libjpeg), every other block is the pixel path's own
// (the pixel path's picture is saved losslessly to tell which pixels changed); pictures turned
// by their orientation show what the pixel path shows; the metadata is the pixel path's; and
// every file the in-place copy cannot make as the pixel path shows it comes out byte for byte as
// the pixel path writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "codec/exif_blocks.h"
#include "codec/jpeg_blocks.h"
#include "codec/jpeg_writer.h"
#include "engine/stamp_pass.h"
#include "engine_fixture.h"
#include "platform/gdi/font.h"
#include "recording_window.h"

namespace {

using codeclibs_test::Coefficients;
using codeclibs_test::JpegRecipe;
using codeclibs_test::ReadBack;
using codeclibs_test::TexturedJpeg;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 312, kHeight = 200;  // neither a whole number of 16-pixel MCUs

JpegRecipe Recipe(int h, int v) {
  JpegRecipe recipe;
  recipe.quality = 92;  // the quality the pixel path writes such a source at
  recipe.h_sampling = h;
  recipe.v_sampling = v;
  return recipe;
}

Bytes Read(const std::string& path) {
  const std::string text = ReadBytes(path);
  return Bytes(text.begin(), text.end());
}

class JpegInPlaceTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    settings_.OverlayText = "© Pictora";
    settings_.TextFont = gdi::CreatePointFont(140, "DejaVu Sans");
    settings_.TextColor = 0x2080F0;
    settings_.Transparency = 30;
    settings_.OverlayImagePath = root_ + "/logo.png";
    // A logo with a transparent corner, so its own alpha takes part.
    Pixels logo = Pixels::Filled(44, 26, 0xFFE03020);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) logo.At(x, y) = 0x00000000;
    ASSERT_TRUE(WriteImage(settings_.OverlayImagePath, logo, codec::kImageFormatPNG, true));
  }

  void AddJpeg(const std::string& name, const Bytes& bytes) {
    std::ofstream(source_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Stamps the listed `name` into a folder of its own, as `path` and `format` say; the copy's
  // bytes.
  Bytes Stamp(const std::string& name, JpegPath path, OutputFormat format = OutputFormat::kSame) {
    StampSettings settings = settings_;
    settings.JpegCopies = path;
    settings.Format = format;
    settings.TargetFolder = root_ + "/out-" + std::to_string(++runs_);
    std::filesystem::create_directory(settings.TargetFolder);
    ListFiles({name});
    state_.StampedCount = state_.FailedCount = 0;
    RecordingWindow window;
    window.angle_edit_enabled = angle_edit_enabled_;
    RunRenderer(settings, state_, window);
    stamped_ = state_.StampedCount;
    return Read(settings.TargetFolder + (settings.OverlayKind == 0 ? "/Text_" : "/Image_") + name);
  }

  // The pixel path's picture before its coding: saved as PNG, which keeps it exactly.
  Pixels PixelPathPicture(const std::string& name) {
    const Bytes png = Stamp(name, JpegPath::kPixels, OutputFormat::kPng);
    const std::string path = root_ + "/picture.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    return ReadImage(path);
  }

  bool angle_edit_enabled_ = false;
  int runs_ = 0;
  int stamped_ = 0;
};

struct StampCase {
  const char* name;
  JpegRecipe recipe;
  int overlay_kind;  // 0 text, 1 picture
  int anchor;
  double angle;      // turns where the centre cell is chosen
  bool effects;      // an outline and a blurred shadow
  bool exact;        // the text at the exact point (kWidth - 40, kHeight - 14), cut by both edges
};

TEST_F(JpegInPlaceTest, BlocksTheStampLeavesAreTheSourcesAndTheOthersThePixelPaths) {
  JpegRecipe progressive = Recipe(2, 2), restarts = Recipe(2, 2), per_component = Recipe(1, 1), grey = Recipe(1, 1);
  progressive.progressive = true;
  restarts.restart_blocks = 2;
  per_component.scan_per_component = true;
  grey.input = grey.stored = JCS_GRAYSCALE;
  const StampCase cases[] = {
      {"text at the bottom right, 4:2:0", Recipe(2, 2), 0, 8, 0, false, false},
      {"text at the top left, 4:4:4", Recipe(1, 1), 0, 0, 0, false, false},
      {"text turned 30 degrees in the centre, progressive", progressive, 0, 4, 30, false, false},
      {"text with outline and shadow, restart every 2 MCUs", restarts, 0, 6, 0, true, false},
      {"text over the partial MCUs of both edges, a scan per component", per_component, 0, 4, 0, false, true},
      {"picture turned 20 degrees in the centre, 4:2:2", Recipe(2, 1), 1, 4, 20, false, false},
      {"coloured picture on a greyscale photograph", grey, 1, 2, 0, true, false},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.OverlayKind = c.overlay_kind;
    settings_.AnchorCell = c.anchor;
    settings_.Angle = c.angle;
    angle_edit_enabled_ = c.anchor == 4;
    settings_.OutlineWidth = c.effects ? 2 : 0;
    settings_.Shadow = c.effects;
    settings_.ShadowX = settings_.ShadowY = settings_.ShadowBlur = c.effects ? 3 : 0;
    settings_.PlacementMode = c.exact ? 1 : 0;
    settings_.ExactX = kWidth - 40;
    settings_.ExactY = kHeight - 14;
    const Bytes source = TexturedJpeg(c.recipe, kWidth, kHeight);
    AddJpeg("a.jpg", source);

    const Bytes in_place = Stamp("a.jpg", JpegPath::kAuto);
    EXPECT_EQ(stamped_, 1);
    const Bytes pixels = Stamp("a.jpg", JpegPath::kPixels);
    ASSERT_FALSE(in_place.empty());
    ASSERT_NE(in_place, pixels) << "the pixel path codes every block again";
    const Pixels before = ReadImage(source_ + "/a.jpg"), after = PixelPathPicture("a.jpg");
    ASSERT_EQ(after.width, kWidth);

    const Coefficients ours = ReadBack(in_place), theirs = ReadBack(pixels), original = ReadBack(source);
    EXPECT_EQ(ours.progressive, original.progressive);
    EXPECT_EQ(ours.restart_interval, original.restart_interval);
    EXPECT_EQ(ours.scans, original.scans);
    ASSERT_EQ(ours.planes.size(), original.planes.size());
    int max_h = 1, max_v = 1;
    for (const Coefficients::Plane& plane : original.planes) {
      max_h = std::max(max_h, plane.h);
      max_v = std::max(max_v, plane.v);
    }
    int kept = 0, coded = 0;
    for (std::size_t ci = 0; ci < ours.planes.size(); ++ci) {
      const Coefficients::Plane &a = ours.planes[ci], &b = theirs.planes[ci], &s = original.planes[ci];
      ASSERT_EQ(a.blocks.size(), s.blocks.size());
      ASSERT_EQ(b.blocks.size(), s.blocks.size());
      EXPECT_EQ(a.table, s.table);
      const int bw = 8 * max_h / a.h, bh = 8 * max_v / a.v;
      for (JDIMENSION by = 0; by < a.down; ++by) {
        for (JDIMENSION bx = 0; bx < a.across; ++bx) {
          bool changed = false;
          for (int y = by * bh; y < std::min<int>((by + 1) * bh, kHeight) && !changed; ++y)
            for (int x = bx * bw; x < std::min<int>((bx + 1) * bw, kWidth) && !changed; ++x)
              changed = after.At(x, y) != before.At(x, y);
          const JCOEF* expected = changed ? b.At(bx, by) : s.At(bx, by);
          ++(changed ? coded : kept);
          ASSERT_EQ(std::memcmp(a.At(bx, by), expected, sizeof(JBLOCK)), 0)
              << "component " << ci << " block " << bx << "," << by << (changed ? " changed" : " left");
        }
      }
    }
    EXPECT_GT(coded, 0);
    EXPECT_GT(kept, coded);
  }
}

TEST_F(JpegInPlaceTest, PicturesTurnedByTheirOrientationShowWhatThePixelPathShows) {
  // Stored 200 x 320 and turned clockwise: upright 320 x 200, whole MCUs across.
  settings_.AnchorCell = 8;
  AddJpeg("a.jpg", TexturedJpeg(Recipe(2, 2), 200, 320, 6));
  const Bytes in_place = Stamp("a.jpg", JpegPath::kAuto), pixels = Stamp("a.jpg", JpegPath::kPixels);
  ASSERT_NE(in_place, pixels);
  const Pixels before = ReadImage(source_ + "/a.jpg"), after = PixelPathPicture("a.jpg");
  const auto decoded = [this](const Bytes& bytes) {
    const std::string path = root_ + "/decoded.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ReadImage(path);
  };
  const Pixels ours = decoded(in_place), theirs = decoded(pixels);
  ASSERT_EQ(ours.width, 320) << "upright, and told so: a viewer does not turn it again";
  ASSERT_EQ(ours.height, 200);
  // The stamp's pixels, and the MCUs round them that its coding reaches.
  gdi::RECT stamp{320, 200, 0, 0};
  double our_error = 0, their_error = 0;
  int stamp_pixels = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (after.At(x, y) == before.At(x, y)) continue;
      our_error += ColourDistance(ours.At(x, y), after.At(x, y));
      their_error += ColourDistance(theirs.At(x, y), after.At(x, y));
      ++stamp_pixels;
      stamp = gdi::RECT{std::min<int>(stamp.left, x), std::min<int>(stamp.top, y), std::max<int>(stamp.right, x + 1),
                        std::max<int>(stamp.bottom, y + 1)};
    }
  }
  ASSERT_GT(stamp_pixels, 0);
  EXPECT_LE(our_error / stamp_pixels, their_error / stamp_pixels + 1.0)
      << "the stamp, coded as well as the pixel path codes it";
  // Away from the stamp, only the rounding of a transform taken the other way round.
  int worst_elsewhere = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (x >= stamp.left - 32 && x < stamp.right + 32 && y >= stamp.top - 32 && y < stamp.bottom + 32) continue;
      worst_elsewhere = std::max(worst_elsewhere, ColourDistance(ours.At(x, y), before.At(x, y)));
    }
  }
  EXPECT_LE(worst_elsewhere, 4);
  EXPECT_EQ(ReadBack(in_place).markers, ReadBack(pixels).markers);
}

TEST_F(JpegInPlaceTest, MetadataIsThePixelPathsUnderEveryChoice) {
  JpegRecipe recipe = Recipe(2, 2);
  const codeclibs_test::GpsExif exif = codeclibs_test::MakeGpsExif(false, true);
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), exif.bytes.begin(), exif.bytes.end());
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/", 29) +
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                          "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" photoshop:City=\"Kyoto\"/></rdf:RDF>"
                          "</x:xmpmeta>";
  // A profile in two APP2 chunks.
  const Bytes icc = codeclibs_test::TestIccProfile(70000);
  recipe.markers = {{JPEG_APP0 + 1, app1}, {JPEG_APP0 + 1, Bytes(xmp.begin(), xmp.end())}};
  for (int chunk = 0; chunk < 2; ++chunk) {
    Bytes part = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(chunk + 1), 2};
    part.insert(part.end(), icc.begin() + chunk * 35000, icc.begin() + (chunk + 1) * 35000);
    recipe.markers.push_back({JPEG_APP0 + 2, part});
  }
  recipe.markers.push_back({JPEG_COM, Bytes{'h', 'i'}});
  AddJpeg("a.jpg", TexturedJpeg(recipe, kWidth, kHeight));
  for (const MetadataChoice choice : {MetadataChoice::kAll, MetadataChoice::kNoLocation, MetadataChoice::kNone}) {
    SCOPED_TRACE(MetadataChoiceName(choice));
    settings_.Metadata = choice;
    const Bytes in_place = Stamp("a.jpg", JpegPath::kAuto), pixels = Stamp("a.jpg", JpegPath::kPixels);
    ASSERT_NE(in_place, pixels);
    const Coefficients ours = ReadBack(in_place), theirs = ReadBack(pixels);
    EXPECT_EQ(ours.markers, theirs.markers);
    EXPECT_EQ(ours.jfif, theirs.jfif);
    // EXIF and XMP edited as the choice says, or left out, and the profile in two chunks.
    const auto count = [&](int code) {
      return std::count_if(ours.markers.begin(), ours.markers.end(), [code](const auto& m) { return m.first == code; });
    };
    EXPECT_EQ(count(JPEG_APP0 + 1), choice == MetadataChoice::kNone ? 0 : 2);
    EXPECT_EQ(count(JPEG_APP0 + 2), 2);
  }
}

TEST_F(JpegInPlaceTest, SavesAsThePixelPathSaves) {
  AddJpeg("a.jpg", TexturedJpeg(Recipe(2, 2), kWidth, kHeight));
  ListFiles({"a.jpg"});
  // An output that exists is left alone when it is not to be replaced, and nothing else is
  // left in the folder.
  settings_.Existing = ExistingOutputs::kFail;
  std::ofstream(target_ + "/Text_a.jpg") << "kept";
  RecordingWindow window;
  RunRenderer(settings_, state_, window);
  EXPECT_EQ(state_.FailedCount, 1);
  ASSERT_EQ(window.finished.size(), 1u);
  EXPECT_EQ(window.finished[0].second.Failure, FileFailure::kExists);
  EXPECT_EQ(window.finished[0].second.Width, kWidth);
  EXPECT_EQ(ReadBytes(target_ + "/Text_a.jpg"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target_), std::filesystem::directory_iterator()), 1);

  // Replaced when it may be, the copy complete.
  settings_.Existing = ExistingOutputs::kOverwrite;
  state_.FailedCount = 0;
  RunRenderer(settings_, state_, window);
  EXPECT_EQ(state_.StampedCount, 1);
  EXPECT_EQ(ReadImage(target_ + "/Text_a.jpg").width, kWidth);
}

TEST_F(JpegInPlaceTest, FilesTheCopyCannotMakeAsThePixelsShowComeOutAsThePixelPathWritesThem) {
  const Bytes textured = TexturedJpeg(Recipe(2, 2), kWidth, kHeight);
  JpegRecipe arithmetic = Recipe(2, 2), unrefined = Recipe(2, 2), grey = Recipe(1, 1);
  arithmetic.arithmetic = true;
  unrefined.script = {{3, {0, 1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
  grey.input = grey.stored = JCS_GRAYSCALE;
  struct Case {
    const char* name;
    Bytes source;
    std::string file = "a.jpg";
    bool in_place = false;  // the rows that do take the in-place path, for contrast
    int placement = 0;
    int overlay_kind = 0;
    int quality = -1;
  };
  const Case cases[] = {
      {"CMYK", codeclibs_test::WriteJpeg(codeclibs_test::kCmyk, {255, 0, 0, 255}, {0, 255, 255, 128}, kWidth, kHeight)},
      {"arithmetic coding", TexturedJpeg(arithmetic, kWidth, kHeight)},
      {"turned clockwise with a partial MCU at its left", TexturedJpeg(Recipe(2, 2), kHeight, kWidth, 6)},
      {"cut short", Bytes(textured.begin(), textured.begin() + static_cast<std::ptrdiff_t>(textured.size() / 2))},
      {"progressive, its DC never refined", TexturedJpeg(unrefined, kWidth, kHeight)},
      {"tiled text", textured, "a.jpg", false, 2},
      {"a picture over all of it", textured, "a.jpg", false, 0, 1},
      {"a quality other than its own", textured, "a.jpg", false, 0, 0, 80},
      {"JPEG bytes in a file named for PNG", textured, "a.png"},
      {"its own quality asked for", textured, "a.jpg", true, 0, 0, 92},
      {"greyscale", TexturedJpeg(grey, kWidth, kHeight), "a.jpg", true},
  };
  // The picture overlay larger than the photograph.
  ASSERT_TRUE(WriteImage(root_ + "/large.png", Gradient(400, 300), codec::kImageFormatPNG));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.PlacementMode = c.placement;
    settings_.OverlayKind = c.overlay_kind;
    settings_.OverlayImagePath = root_ + "/large.png";
    settings_.Quality = c.quality;
    AddJpeg(c.file, c.source);
    const Bytes in_place = Stamp(c.file, JpegPath::kAuto);
    const int stamped = stamped_;
    const Bytes pixels = Stamp(c.file, JpegPath::kPixels);
    EXPECT_EQ(stamped, stamped_);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(in_place == pixels, !c.in_place);
    std::filesystem::remove(source_ + "/" + c.file);
  }
}

}  // namespace
