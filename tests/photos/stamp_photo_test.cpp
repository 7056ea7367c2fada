// A whole run over a camera photograph stored on its side (120x80 with orientation 6, upright
// 80x120) in every format that carries the turn (HEIF by its irot as phones write it, the others
// by EXIF): the stamped copy is upright, its text stands in the upright picture's top-left cell,
// and it carries the source's EXIF, XMP and colour profile, now saying orientation 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/heif_turn.h"
#include "engine/run_stamping.h"
#include "photo_fixture.h"
#include "platform/codec/codec_ids.h"
#include "platform/codec/format_codecs.h"
#include "platform/gdi/dc.h"
#include "engine/recording_window.h"

namespace photos_test {
namespace {

constexpr long kBackground = 0x204060;
constexpr int kStoredWidth = 120, kStoredHeight = 80;
constexpr int kMargin = 20;  // the anchor cells' distance from the picture's edges
// A red square in the stored picture's first corner, which stands at the upright picture's top
// right once turned clockwise: it shows which way the pixels went.
constexpr long kMarker = 0xE01010;
constexpr int kMarkerSide = 10;

void PaintSquare(codec::Bitmap& picture, int x0, int y0) {
  for (int y = y0; y < y0 + kMarkerSide; ++y) {
    for (int x = x0; x < x0 + kMarkerSide; ++x) {
      std::uint8_t* p = picture.Row(y) + 3 * x;
      p[0] = kMarker & 0xFF, p[1] = (kMarker >> 8) & 0xFF, p[2] = static_cast<std::uint8_t>(kMarker >> 16);
    }
  }
}

bool InUprightMarker(int x, int y) { return x >= kStoredHeight - kMarkerSide && y < kMarkerSide; }

struct ContainerCase {
  const char* name;
  const char* file;
  codec::Guid encoder;
  codec::Status (*decode)(const std::uint8_t*, std::size_t, std::unique_ptr<codec::Bitmap>*);
  int tolerance;  // colour noise of the format
  bool irot = false;  // HEIF: the turn said by the file's own irot as well, as phones write it
  int quality = 95;   // -1: the encoder's default (JPEG XL: lossless for this lossless picture,
                      // which keeps the profile byte for byte; lossy files hold it as libjxl codes it)
};
const ContainerCase kContainers[] = {
    {"JPEG", "photo.jpg", codec::kClsidJpegEncoder, codec::DecodeJpeg, 6},
    {"PNG", "photo.png", codec::kClsidPngEncoder, codec::DecodePng, 0},
    {"WebP", "photo.webp", codec::kClsidWebpEncoder, codec::DecodeWebp, 6},
    {"TIFF", "photo.tif", codec::kClsidTiffEncoder, nullptr, 0},
    {"HEIC", "photo.heic", codec::kClsidHeifEncoder, codec::DecodeHeif, 6, true},
    {"AVIF", "photo.avif", codec::kClsidAvifEncoder, codec::DecodeHeif, 6, true},
    {"JPEG XL", "photo.jxl", codec::kClsidJxlEncoder, codec::DecodeJxl, 0, false, -1},
};

int Distance(const std::uint8_t* bgr, long colour) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(bgr[c] - static_cast<int>((colour >> (8 * c)) & 0xFF)));
  return d;
}

// The pixels of a decoded picture that the text inked (far from the background).
std::vector<bool> InkOf(codec::Bitmap& picture) {
  std::vector<bool> ink;
  codec::BitmapData data;
  if (codec::BitmapLockBits(picture, nullptr, codec::kImageLockModeRead, codec::kPixelFormat24bppRGB, &data) !=
      codec::Status::Ok)
    return ink;
  for (int y = 0; y < picture.Height(); ++y) {
    const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < picture.Width(); ++x) {
      ink.push_back(!InUprightMarker(x, y) && Distance(row + 3 * x, kBackground) > 60);
    }
  }
  codec::BitmapUnlockBits(picture, &data);
  return ink;
}

class StampPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    source_ = folder_.File("in");
    target_ = folder_.File("out");
    std::filesystem::create_directory(source_);
    std::filesystem::create_directory(target_);
    settings_.SourceFolder = source_;
    settings_.TargetFolder = target_;
    settings_.OverlayText = "A";
    settings_.TextColor = 0xFFFFFF;
    settings_.Transparency = 0;
    settings_.PlacementMode = 0;
    settings_.AnchorCell = 0;  // top left
    settings_.OpenTargetWhenDone = 0;
    settings_.RescanEveryRun = 1;  // each case puts a new file in the same folder
  }

  // The overlay text's extent, as the renderer measures it.
  gdi::SIZE Extent() const {
    auto screen = gdi::Dc::GetDC();
    auto dc = gdi::Dc::CreateCompatibleDC(screen.get());
    dc->SelectObject(settings_.TextFont);
    gdi::SIZE size;
    dc->GetTextExtentPoint32(settings_.OverlayText.data(), static_cast<int>(settings_.OverlayText.size()), &size);
    return size;
  }

  void Run() {
    RecordingWindow window;
    RunStamping(settings_, state_, window);
    EXPECT_EQ(state_.StampedCount, 1);
    EXPECT_EQ(state_.FailedCount, 0);
  }

  // Empties the source and target folders.
  void ClearFolders() {
    for (const std::string& folder : {source_, target_}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
    }
  }

  TempFolder folder_;
  std::string source_, target_;
  StampSettings settings_;
  RunState state_;
};

TEST_F(StampPhotoTest, SidewaysPhotographComesOutUprightWithItsMetadata) {
  const ExifBlock exif = MakeExif({6, false, true, kStoredWidth, kStoredHeight});
  codec::ImageMetadata metadata;
  metadata.exif = exif.bytes;
  metadata.xmp = XmpPacket(6);
  metadata.icc = DisplayP3Profile();
  const gdi::SIZE extent = Extent();
  ASSERT_GT(extent.cx, 0);

  // The same text stamped on a picture stored upright: the ink the sideways one must match.
  auto upright = Picture(kStoredHeight, kStoredWidth, kBackground);
  PaintSquare(*upright, kStoredHeight - kMarkerSide, 0);
  ASSERT_TRUE(WritePhoto(source_ + "/upright.png", *upright, {}, codec::kClsidPngEncoder));
  Run();
  std::unique_ptr<codec::Bitmap> reference;
  ASSERT_EQ(codec::CreateBitmapFromFile((target_ + "/Text_upright.png").c_str(), &reference), codec::Status::Ok);
  const std::vector<bool> reference_ink = InkOf(*reference);
  const long inked = std::count(reference_ink.begin(), reference_ink.end(), true);
  ASSERT_GT(inked, 50);

  for (const ContainerCase& container : kContainers) {
    SCOPED_TRACE(container.name);
    ClearFolders();
    auto picture = Picture(kStoredWidth, kStoredHeight, kBackground);
    PaintSquare(*picture, 0, 0);
    const std::string input = source_ + "/" + container.file;
    if (container.decode == nullptr) {
      TiffExtras extras;
      extras.orientation = 6;
      extras.icc = metadata.icc;
      extras.xmp = metadata.xmp;
      ASSERT_TRUE(WriteTiff(input, *picture, extras));
    } else {
      ASSERT_TRUE(WritePhoto(input, *picture, metadata, container.encoder, container.quality));
    }
    if (container.irot) {
      const Bytes turned = codeclibs_test::WithIrot(ReadFileBytes(input), 3);  // a quarter clockwise
      std::ofstream(input, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(turned.data()), static_cast<std::streamsize>(turned.size()));
    }
    Run();
    EXPECT_EQ(state_.ImageWidth, kStoredHeight);  // placement saw the upright picture
    EXPECT_EQ(state_.ImageHeight, kStoredWidth);

    const std::string output = target_ + "/Text_" + container.file;
    std::unique_ptr<codec::Bitmap> out;
    ASSERT_EQ(codec::CreateBitmapFromFile(output.c_str(), &out), codec::Status::Ok);
    ASSERT_EQ(out->Width(), kStoredHeight);
    ASSERT_EQ(out->Height(), kStoredWidth);

    // Ink in the upright top-left cell, from the margin on, and nowhere past the text's box.
    codec::BitmapData data;
    ASSERT_EQ(codec::BitmapLockBits(*out, nullptr, codec::kImageLockModeRead, codec::kPixelFormat24bppRGB, &data),
              codec::Status::Ok);
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool marker_missing = false;
    for (int y = 0; y < out->Height(); ++y) {
      const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
      for (int x = 0; x < out->Width(); ++x) {
        if (InUprightMarker(x, y)) {
          // Lossy formats blur the square's edge (its colour is mostly chroma); its inside keeps it.
          const bool inside = x >= kStoredHeight - kMarkerSide + 3 && y < kMarkerSide - 3;
          if (inside && Distance(row + 3 * x, kMarker) > container.tolerance + 40) marker_missing = true;
          continue;
        }
        const int d = Distance(row + 3 * x, kBackground);
        if (d > 60) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        const bool near_text = x < kMargin + extent.cx + 8 && y < kMargin + extent.cy + 8;
        const bool near_marker = x >= kStoredHeight - kMarkerSide - 8 && y < kMarkerSide + 8;
        if (near_marker) continue;  // lossy coders ring around the square
        if (!near_text && d > container.tolerance) {
          ADD_FAILURE() << "pixel " << x << "," << y << " changed by " << d;
          y = out->Height();
          break;
        }
      }
    }
    codec::BitmapUnlockBits(*out, &data);
    EXPECT_FALSE(marker_missing) << "the stored first corner is not at the upright top right";
    // The glyph stands as on the upright picture, not turned with the stored rows.
    const std::vector<bool> ink = InkOf(*out);
    ASSERT_EQ(ink.size(), reference_ink.size());
    long differing = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) differing += ink[i] != reference_ink[i];
    EXPECT_LE(differing, container.tolerance == 0 ? 0 : inked / 10);
    EXPECT_GE(left, kMargin - 2);
    EXPECT_LT(left, kMargin + extent.cx / 2);
    EXPECT_GE(top, kMargin - 2);
    EXPECT_LT(top, kMargin + extent.cy);
    EXPECT_LT(right, kMargin + extent.cx + 4);
    EXPECT_LT(bottom, kMargin + extent.cy + 4);

    // The file itself says upright, and keeps everything else.
    EXPECT_EQ(out->Metadata().orientation, 1);
    if (container.decode == nullptr) {
      const TiffFacts facts = ReadTiffFacts(output);
      EXPECT_EQ(facts.orientation, 1);
      EXPECT_EQ(facts.make, kMake);
      EXPECT_EQ(facts.model, kModel);
      EXPECT_EQ(facts.date, kDateTime);
      EXPECT_EQ(facts.icc, metadata.icc);
      EXPECT_EQ(facts.xmp, XmpPacket(1));
    } else {
      const Bytes file = ReadFileBytes(output);
      std::unique_ptr<codec::Bitmap> raw;
      ASSERT_EQ(container.decode(file.data(), file.size(), &raw), codec::Status::Ok);
      EXPECT_EQ(raw->Width(), kStoredHeight);
      EXPECT_EQ(raw->Metadata().orientation, 1);
      EXPECT_EQ(raw->Metadata().exif, exif.Upright(true));
      EXPECT_EQ(raw->Metadata().xmp, XmpPacket(1));
      EXPECT_EQ(raw->Metadata().icc, metadata.icc);
    }
  }
}

}  // namespace
}  // namespace photos_test
