// The resolution (DPI) and the GPS IFD through every encoder and its decoder: each format keeps
// the resolution where it holds one (JFIF, or EXIF when the picture has an EXIF block; pHYs; the
// TIFF tags; EXIF for WebP, HEIF, AVIF and JPEG XL), a picture without one gets none, and TIFF
// output carries the GPS IFD.
#include <tiffio.h>

#include <cmath>

#include "codec/codeclibs_support.h"
#include "codec/exif_blocks.h"
#include "platform/codec/metadata_exif.h"

namespace codeclibs_test {
namespace {

using namespace codec;

struct Format {
  const char* name;
  Encoder encode;
  Decoder decode;
  double tolerance;  // how exactly the format stores a resolution
};
const Format kFormats[] = {
    {"JPEG", EncodeJpeg, DecodeJpeg, 0.5},  // whole dots per inch in JFIF
    {"PNG", EncodePng, DecodePng, 0.02},    // whole dots per metre
    {"TIFF", EncodeTiff, DecodeTiff, 0.01},
    {"WebP", EncodeWebp, DecodeWebp, 0.01},
    {"HEIC", EncodeHeic, DecodeHeif, 0.01},
    {"AVIF", EncodeAvif, DecodeHeif, 0.01},
    {"JPEG XL", EncodeJxl, DecodeJxl, 0.01},
};

std::unique_ptr<Bitmap> RoundTrip(const Format& format, const Bitmap& source) {
  Status status;
  const Bytes file = EncodeToMemory(format.encode, source, nullptr, &status);
  EXPECT_STATUS(Status::Ok, status);
  std::unique_ptr<Bitmap> back;
  EXPECT_STATUS(Status::Ok, format.decode(file.data(), file.size(), &back));
  return back;
}

TEST(Resolution, EveryFormatKeepsIt) {
  for (const Format& format : kFormats) {
    for (bool with_exif : {false, true}) {
      SCOPED_TRACE(std::string(format.name) + (with_exif ? " with an EXIF block" : ""));
      auto source = Gradient(32, 24, kPixelFormat24bppRGB);
      source->Metadata().dpi_x = 300;
      source->Metadata().dpi_y = 150;
      if (with_exif) source->Metadata().exif = TestExif(1);
      const auto back = RoundTrip(format, *source);
      ASSERT_NE(back, nullptr);
      EXPECT_NEAR(back->Metadata().dpi_x, 300, format.tolerance);
      EXPECT_NEAR(back->Metadata().dpi_y, 150, format.tolerance);
      // Where an EXIF block travels it says the same.
      const Bytes& exif = back->Metadata().exif;
      double x = 0, y = 0;
      if (with_exif && format.encode != EncodeTiff) {
        ASSERT_TRUE(ExifResolution(exif.data(), exif.size(), &x, &y));
        EXPECT_NEAR(x, 300, 0.01);
        EXPECT_NEAR(y, 150, 0.01);
      }
    }
    // A picture without a resolution is written without one.
    SCOPED_TRACE(std::string(format.name) + " without a resolution");
    const auto back = RoundTrip(format, *Gradient(32, 24, kPixelFormat24bppRGB));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Metadata().dpi_x, 0);
    EXPECT_TRUE(back->Metadata().exif.empty());
  }
}

TEST(Resolution, TurnedPicturesExchangeIt) {
  auto source = Gradient(32, 24, kPixelFormat24bppRGB);
  source->Metadata().dpi_x = 300;
  source->Metadata().dpi_y = 150;
  source->Metadata().exif = TestExif(6);
  Status status;
  const Bytes file = EncodeToMemory(EncodePng, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> upright;
  ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &upright));
  EXPECT_EQ(upright->Width(), 24);
  EXPECT_NEAR(upright->Metadata().dpi_x, 150, 0.02);
  EXPECT_NEAR(upright->Metadata().dpi_y, 300, 0.02);
}

TEST(TiffGps, TheGpsIfdIsWrittenAndReadBack) {
  TempDir dir;
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    auto source = Gradient(16, 8, kPixelFormat24bppRGB);
    source->Metadata().exif = MakeGpsExif(big_endian).bytes;
    Status status;
    const Bytes file = EncodeToMemory(EncodeTiff, *source, nullptr, &status);
    ASSERT_STATUS_OK(status);
    const std::string path = dir.File("gps.tif");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    // libtiff itself finds the location in the file's GPS IFD.
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    toff_t gps = 0;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_GPSIFD, &gps));
    ASSERT_TRUE(TIFFReadGPSDirectory(tif, gps));
    char* reference = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, GPSTAG_LATITUDEREF, &reference));
    EXPECT_STREQ(reference, "N");
    double* latitude = nullptr;  // libtiff gives GPS rationals as doubles
    ASSERT_TRUE(TIFFGetField(tif, GPSTAG_LATITUDE, &latitude));
    EXPECT_NEAR(latitude[0], 35, 1e-4);
    EXPECT_NEAR(latitude[1], 40, 1e-4);
    EXPECT_NEAR(latitude[2], 12.34, 1e-4);
    TIFFClose(tif);

    // And the decoder gives it back in the picture's EXIF block, the EXIF IFD beside it.
    std::unique_ptr<Bitmap> back;
    ASSERT_STATUS_OK(DecodeTiff(file.data(), file.size(), &back));
    const ExifSubIfds kept = UsableSubIfds(back->Metadata().exif);
    EXPECT_TRUE(kept.gps);
    EXPECT_TRUE(kept.exif);
    // Once more through TIFF: the block comes out as it went in.
    const Bytes again = EncodeToMemory(EncodeTiff, *back, nullptr, &status);
    std::unique_ptr<Bitmap> twice;
    ASSERT_STATUS_OK(DecodeTiff(again.data(), again.size(), &twice));
    EXPECT_EQ(twice->Metadata().exif, back->Metadata().exif);
  }
}

}  // namespace
}  // namespace codeclibs_test
