// The JPEG XL encoder through the JPEG XL decoder: lossless by default for a lossless source and
// lossy for a lossy one, the quality counting, 16-bit bitmaps kept at 16 bits and rounded to 8
// on the way back without banding, alpha, the boxes (EXIF, XMP) and the profile carried, and the
// EXIF orientation becoming the codestream's.
#include <jxl/decode.h>

#include <set>

#include "codec/codeclibs_support.h"
#include "photos/photo_fixture.h"

namespace codeclibs_test {
namespace {

using namespace codec;

Bytes Encode(const Bitmap& source, const EncoderParameters* parameters) {
  Status status;
  Bytes file = EncodeToMemory(EncodeJxl, source, parameters, &status);
  EXPECT_STATUS(Status::Ok, status);
  EXPECT_TRUE(IsJxl(file.data(), file.size()));
  return file;
}

std::unique_ptr<Bitmap> Decode(const Bytes& file) {
  std::unique_ptr<Bitmap> back;
  EXPECT_STATUS(Status::Ok, CreateBitmapFromMemory(file.data(), file.size(), &back));
  return back;
}

TEST(JxlCodec, LosslessForALosslessSourceLossyForALossyOne) {
  for (PixelFormat format : {kPixelFormat24bppRGB, kPixelFormat32bppARGB}) {
    SCOPED_TRACE(format);
    auto source = NewBitmap(41, 23, format);
    FillBytes(*source, [](std::size_t x, int y) { return static_cast<std::uint8_t>(x * 13 + y * 71 + x * y); });
    const Bytes lossless = Encode(*source, nullptr);
    const auto exact = Decode(lossless);
    ASSERT_NE(exact, nullptr);
    EXPECT_TRUE(SamePixels(*source, *exact));
    EXPECT_FALSE(exact->Metadata().lossy);

    // The same picture from a lossy source is written lossy, at distance 1.
    source = Gradient(96, 64, format);
    source->Metadata().lossy = true;
    const Bytes lossy = Encode(*source, nullptr);
    const auto close = Decode(lossy);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->Format(), format);
    EXPECT_TRUE(close->Metadata().lossy);
    const ErrorStats error = ColourError(*source, *close);
    EXPECT_GT(error.max, 0);
    EXPECT_LT(error.mean, 2.0);
    EXPECT_LT(error.max, 24);
    // A quality asked for is used, lossless asked for wins over the source.
    EncoderParameters low;
    low.quality = 30;
    EXPECT_LT(Encode(*source, &low).size(), lossy.size());
    EncoderParameters keep;
    keep.lossless = true;
    const auto kept = Decode(Encode(*source, &keep));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(SamePixels(*source, *kept));
  }
}

TEST(JxlCodec, SixteenBitSourcesRoundToEightWithoutBanding) {
  // A 12-bit-fine grey ramp held at 16 bits per channel, 4096 steps over 1024 columns of 48-bit RGB.
  constexpr int kWidth = 1024;
  auto source = NewBitmap(kWidth, 4, kPixelFormat48bppRGB);
  for (int y = 0; y < 4; ++y) {
    auto* words = reinterpret_cast<std::uint16_t*>(source->Row(y));
    for (int x = 0; x < kWidth; ++x) {
      const std::uint16_t v = static_cast<std::uint16_t>((x * 4095 / (kWidth - 1)) * 16);
      words[3 * x] = words[3 * x + 1] = words[3 * x + 2] = v;
    }
  }
  const Bytes file = Encode(*source, nullptr);  // lossless: a PNG-like source
  // The file holds the 16 bits (libjxl's own reading of its header).
  JxlDecoder* reader = JxlDecoderCreate(nullptr);
  JxlDecoderSubscribeEvents(reader, JXL_DEC_BASIC_INFO);
  JxlDecoderSetInput(reader, file.data(), file.size());
  JxlBasicInfo info{};
  ASSERT_EQ(JxlDecoderProcessInput(reader), JXL_DEC_BASIC_INFO);
  JxlDecoderGetBasicInfo(reader, &info);
  JxlDecoderDestroy(reader);
  EXPECT_EQ(info.bits_per_sample, 16u);
  EXPECT_TRUE(info.uses_original_profile);
  const auto back = Decode(file);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Format(), kPixelFormat24bppRGB);
  const auto argb = Argb(*back);
  std::set<int> levels;
  for (int x = 0; x < kWidth; ++x) {
    const int v = static_cast<int>(argb[x] & 0xFF);
    const double exact = (x * 4095 / (kWidth - 1)) * 16 * 255.0 / 65535.0;
    ASSERT_LE(std::abs(v - exact), 0.5 + 1e-9) << "column " << x;
    levels.insert(v);
  }
  EXPECT_EQ(levels.size(), 256u);
}

TEST(JxlCodec, BoxesAndProfileTravelAndOrientationTurnsThePicture) {
  auto stored = NewBitmap(30, 20, kPixelFormat24bppRGB);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      std::uint8_t* p = stored->Row(y) + 3 * x;
      p[0] = 200, p[1] = 10, p[2] = x < 5 ? 250 : 10;  // a red first column on blue
    }
  }
  const photos_test::ExifBlock exif = photos_test::MakeExif({6, true, true, 30, 20});
  stored->Metadata().exif = exif.bytes;
  stored->Metadata().xmp = photos_test::XmpPacket(6);
  stored->Metadata().icc = photos_test::DisplayP3Profile();
  const auto upright = Decode(Encode(*stored, nullptr));
  ASSERT_NE(upright, nullptr);
  ASSERT_EQ(upright->Width(), 20);
  ASSERT_EQ(upright->Height(), 30);
  const auto argb = Argb(*upright);
  EXPECT_EQ(argb[1 * 20 + 10], 0xFFFA0AC8u) << "turned clockwise, the first column is the top row";
  EXPECT_EQ(argb[25 * 20 + 10], 0xFF0A0AC8u);
  EXPECT_EQ(upright->Metadata().orientation, 1);
  EXPECT_EQ(upright->Metadata().exif, exif.Upright(true));
  EXPECT_EQ(upright->Metadata().xmp, photos_test::XmpPacket(1));
  EXPECT_EQ(upright->Metadata().icc, stored->Metadata().icc);

  // Without a profile the pictures are sRGB, which needs none.
  const auto plain = Decode(Encode(*Gradient(16, 16, kPixelFormat24bppRGB), nullptr));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->Metadata().icc.empty());
}

}  // namespace
}  // namespace codeclibs_test
