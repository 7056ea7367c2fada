// The WebP encoder through the WebP decoder: lossless output is identical, lossy output close,
// alpha is kept only where the bitmap has it, and the ICCP/EXIF/XMP chunks survive.
#include <webp/encode.h>
#include <webp/mux.h>

#include "codec/codeclibs_support.h"
#include "platform/codec/codec_ids.h"

namespace codeclibs_test {
namespace {

using namespace codec;

// The tests below expect exact pixels at quality 100 and only close ones at -1. As in the other
// round trips, the result can be null and callers check it.
std::unique_ptr<Bitmap> RoundTrip(const Bitmap& source, int quality) {
  EncoderParameters parameters;
  parameters.quality = quality;
  Status status;
  const Bytes file = EncodeToMemory(EncodeWebp, source, &parameters, &status);
  EXPECT_EQ(status, Status::Ok) << StatusName(status);
  std::unique_ptr<Bitmap> back;
  EXPECT_EQ(DecodeWebp(file.data(), file.size(), &back), Status::Ok);
  return back;
}

TEST(WebpCodec, LosslessAtQuality100) {
  for (PixelFormat format : {kPixelFormat24bppRGB, kPixelFormat32bppARGB}) {
    SCOPED_TRACE(format);
    auto source = NewBitmap(23, 17, format);
    // The pattern runs over bytes, so in the 32-bit bitmap the alpha varies as much as the colours
    // do.
    FillBytes(*source, [](std::size_t x, int y) { return static_cast<std::uint8_t>(x * 13 + y * 71 + x * y); });
    const auto back = RoundTrip(*source, 100);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(*source, *back));  // the format too: alpha only when the source has it
  }
}

TEST(WebpCodec, LossyGradientStaysClose) {
  for (PixelFormat format : {kPixelFormat24bppRGB, kPixelFormat32bppARGB}) {
    SCOPED_TRACE(format);
    const auto source = Gradient(96, 64, format);
    const auto back = RoundTrip(*source, -1);
    ASSERT_NE(back, nullptr);
    // The format is checked exactly even though the colours are not: lossy output must neither add
    // nor lose the alpha channel.
    EXPECT_EQ(back->Format(), format);
    const ErrorStats error = ColourError(*source, *back);
    // Two limits are needed: the mean catches a shift over the whole picture, the maximum a few
    // badly wrong pixels that an average would hide.
    EXPECT_LT(error.mean, 3.0);
    EXPECT_LT(error.max, 40);
  }
}

TEST(WebpCodec, MetadataSurvivesWebpToWebp) {
  auto source = Gradient(32, 16, kPixelFormat24bppRGB);
  AttachMetadata(*source, 777);
  const auto first = RoundTrip(*source, -1);
  ASSERT_NE(first, nullptr);
  // The first pass is lossy and the second lossless, so the metadata goes through both ways of
  // writing. The pixels are not compared, as the first pass already changed them.
  const auto second = RoundTrip(*first, 100);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Metadata().icc, source->Metadata().icc);
  EXPECT_EQ(second->Metadata().exif, source->Metadata().exif);
  EXPECT_EQ(second->Metadata().xmp, source->Metadata().xmp);
  EXPECT_EQ(second->Metadata().orientation, 6);
}

TEST(WebpDecode, AnimatedFileGivesItsFirstFrame) {
  // Two lossless 8x6 frames: opaque red, then opaque blue.
  WebPAnimEncoderOptions options;
  ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(8, 6, &options);
  ASSERT_NE(encoder, nullptr);
  WebPConfig config;
  WebPConfigInit(&config);
  // Lossless frames let the test compare the colours exactly at the end.
  config.lossless = 1;
  int timestamp = 0;
  for (std::uint32_t colour : {0xFFFF0000u, 0xFF0000FFu}) {
    WebPPicture frame;
    WebPPictureInit(&frame);
    frame.width = 8;
    frame.height = 6;
    frame.use_argb = 1;
    // Size and `use_argb` must be set before this call, since they decide which buffer is
    // allocated. A fresh buffer has rows of exactly `width` pixels, so the loop below can fill it
    // as one run.
    ASSERT_TRUE(WebPPictureAlloc(&frame));
    for (int i = 0; i < 8 * 6; ++i) frame.argb[i] = colour;
    ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &frame, timestamp, &config));
    timestamp += 100;
    WebPPictureFree(&frame);
  }
  // A null frame ends the animation, and its timestamp, 200 ms here, gives the last frame its
  // duration. It has to come before the file is assembled.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
  WebPAnimEncoderDelete(encoder);
  // The bytes are copied before `WebPDataClear` frees the assembled file.
  const Bytes file(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);

  std::unique_ptr<Bitmap> bitmap;
  ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &bitmap));
  // 32-bit ARGB is expected although both frames are opaque, unlike the still pictures above,
  // where 24-bit input stays 24-bit.
  EXPECT_EQ(bitmap->Format(), kPixelFormat32bppARGB);
  EXPECT_EQ(bitmap->Width(), 8);
  EXPECT_EQ(bitmap->Height(), 6);
  // All 48 pixels must be red, so a blue one would mean that the second frame was drawn over the
  // first.
  EXPECT_EQ(Argb(*bitmap), std::vector<std::uint32_t>(48, 0xFFFF0000u));
}

TEST(WebpCodec, SavesThroughTheEncoderList) {
  TempDir dir;
  const auto source = Gradient(20, 10, kPixelFormat24bppRGB);
  const std::string path = dir.File("out.webp");
  ASSERT_STATUS_OK(SaveImageToFile(*source, path.c_str(), kClsidWebpEncoder, nullptr));
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(CreateBitmapFromFile(path.c_str(), &back));
  EXPECT_EQ(back->Width(), 20);
  // No parameters are passed, so the encoder's defaults apply and the picture is held to a mean
  // error and not to equality.
  EXPECT_LT(ColourError(*source, *back).mean, 4.0);
}

TEST(WebpHostile, TruncatedAndOversizedInputIsRefused) {
  auto source = Gradient(40, 24, kPixelFormat32bppARGB);
  AttachMetadata(*source, 300);
  // Lossy and lossless pictures use different bitstreams inside the container, so both are cut.
  // The bitmap has alpha and metadata to bring in the extra chunks as well.
  for (int quality : {-1, 100}) {
    EncoderParameters parameters;
    parameters.quality = quality;
    Status status;
    const Bytes file = EncodeToMemory(EncodeWebp, *source, &parameters, &status);
    ASSERT_STATUS_OK(status);
    ExpectTruncationsSafe(DecodeWebp, file, 9);
  }
  // The format cannot hold more than 16383 pixels a side.
  auto wide = NewBitmap(16384, 1, kPixelFormat24bppRGB);
  Status status;
  EncodeToMemory(EncodeWebp, *wide, nullptr, &status);
  // 16384 is one more than the limit, and a height of 1 keeps the bitmap small, so the refusal is
  // about the side length and not the amount of data.
  EXPECT_EQ(status, Status::ValueOverflow);
}

}  // namespace
}  // namespace codeclibs_test
