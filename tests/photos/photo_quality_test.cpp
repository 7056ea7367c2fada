// Loading and saving photographs with CRasterImage: camera metadata crossing between formats,
// the JPEG quality and chroma subsampling rule, and pictures without metadata gaining none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/raster_image.h"
#include "photo_fixture.h"
#include "platform/codec/codec_ids.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"

namespace photos_test {
namespace {

// Loads `from` and saves it as `to`, as a stamping run does.
void Convert(const std::string& from, const std::string& to) {
  CRasterImage image;
  ASSERT_EQ(image.Load(from.c_str()), S_OK) << from;
  ASSERT_EQ(image.Save(to.c_str(), codec::kGuidNull), S_OK) << to;
}

std::unique_ptr<codec::Bitmap> DecodeRaw(const std::string& path,
                                         codec::Status (*decode)(const std::uint8_t*, std::size_t,
                                                                 std::unique_ptr<codec::Bitmap>*)) {
  const Bytes file = ReadFileBytes(path);
  std::unique_ptr<codec::Bitmap> bitmap;
  EXPECT_EQ(decode(file.data(), file.size(), &bitmap), codec::Status::Ok) << path;
  return bitmap;
}

std::string TextOf(const std::vector<codec::ExifText>& texts, std::uint16_t tag) {
  for (const codec::ExifText& t : texts)
    if (t.tag == tag) return t.text;
  return {};
}

TEST(PhotoMetadata, CameraFactsCrossBetweenJpegAndTiff) {
  TempFolder folder;
  codec::ImageMetadata metadata;
  metadata.exif = MakeExif({8, true, true, 48, 32}).bytes;  // big-endian, as some cameras write
  metadata.xmp = XmpPacket(8);
  metadata.icc = DisplayP3Profile();
  auto picture = Picture(48, 32, -1);
  ASSERT_TRUE(WritePhoto(folder.File("camera.jpg"), *picture, metadata, codec::kClsidJpegEncoder));

  // JPEG to TIFF: make, model and date land in the TIFF's own IFD0, the original date in its
  // EXIF IFD, and the file says upright.
  Convert(folder.File("camera.jpg"), folder.File("camera.tif"));
  const TiffFacts tiff = ReadTiffFacts(folder.File("camera.tif"));
  ASSERT_TRUE(tiff.opened);
  EXPECT_EQ(tiff.orientation, 1);
  EXPECT_EQ(tiff.make, kMake);
  EXPECT_EQ(tiff.model, kModel);
  EXPECT_EQ(tiff.date, kDateTime);
  EXPECT_EQ(tiff.date_original, kDateTimeOriginal);
  EXPECT_EQ(tiff.icc, metadata.icc);
  EXPECT_EQ(tiff.xmp, XmpPacket(1));

  // TIFF to TIFF and TIFF to JPEG keep them too.
  Convert(folder.File("camera.tif"), folder.File("again.tif"));
  const TiffFacts again = ReadTiffFacts(folder.File("again.tif"));
  EXPECT_EQ(again.make, kMake);
  EXPECT_EQ(again.model, kModel);
  EXPECT_EQ(again.date, kDateTime);
  EXPECT_EQ(again.date_original, kDateTimeOriginal);
  Convert(folder.File("camera.tif"), folder.File("back.jpg"));
  const auto jpeg = DecodeRaw(folder.File("back.jpg"), codec::DecodeJpeg);
  ASSERT_NE(jpeg, nullptr);
  const Bytes& exif = jpeg->Metadata().exif;
  const auto texts = codec::ExifIfd0Texts(exif.data(), exif.size());
  EXPECT_EQ(TextOf(texts, 0x010F), kMake);
  EXPECT_EQ(TextOf(texts, 0x0110), kModel);
  EXPECT_EQ(TextOf(texts, 0x0132), kDateTime);
  EXPECT_NE(codec::ExifIfdOffset(exif.data(), exif.size()), 0u);
  EXPECT_EQ(jpeg->Metadata().icc, metadata.icc);
  EXPECT_EQ(jpeg->Width(), 32);  // turned once, on the first load
}

TEST(PhotoMetadata, PngKeepsExifProfileAndXmp) {
  TempFolder folder;
  const ExifBlock exif = MakeExif({1, false, true, 40, 30});
  codec::ImageMetadata metadata;
  metadata.exif = exif.bytes;
  metadata.xmp = XmpPacket(1);
  metadata.icc = DisplayP3Profile();
  auto picture = Picture(40, 30, -1);
  ASSERT_TRUE(WritePhoto(folder.File("shot.png"), *picture, metadata, codec::kClsidPngEncoder));
  Convert(folder.File("shot.png"), folder.File("copy.png"));
  const auto copy = DecodeRaw(folder.File("copy.png"), codec::DecodePng);
  ASSERT_NE(copy, nullptr);
  // An upright picture keeps its thumbnail: it still shows what the picture shows.
  EXPECT_EQ(copy->Metadata().exif, exif.bytes);
  EXPECT_EQ(copy->Metadata().xmp, metadata.xmp);
  EXPECT_EQ(copy->Metadata().icc, metadata.icc);
}

struct QualityCase {
  int source_quality;
  int h, v;  // the source's luma sampling
  int expected_quality;
};
constexpr QualityCase kQualities[] = {
    {95, 2, 1, 95},   // finer than the default: kept, and 4:2:2 stays 4:2:2
    {70, 1, 1, 92},   // coarser: the default, and 4:4:4 stays 4:4:4
    {100, 2, 2, 98},  // the finest is capped, 4:2:0 stays 4:2:0
    {92, 1, 2, 92},
};

TEST(PhotoQuality, JpegOutputFollowsTheSourceQualityAndSubsampling) {
  TempFolder folder;
  for (const QualityCase& c : kQualities) {
    SCOPED_TRACE("source quality " + std::to_string(c.source_quality) + ", sampling " + std::to_string(c.h) + "x" +
                 std::to_string(c.v));
    codec::ImageMetadata metadata;
    metadata.jpeg_h_sampling = c.h;
    metadata.jpeg_v_sampling = c.v;
    auto picture = Picture(64, 48, -1);
    ASSERT_TRUE(WritePhoto(folder.File("in.jpg"), *picture, metadata, codec::kClsidJpegEncoder, c.source_quality));
    const auto source = DecodeRaw(folder.File("in.jpg"), codec::DecodeJpeg);
    ASSERT_EQ(source->Metadata().jpeg_quality, c.source_quality);
    ASSERT_EQ(source->Metadata().jpeg_h_sampling, c.h);
    ASSERT_EQ(source->Metadata().jpeg_v_sampling, c.v);

    Convert(folder.File("in.jpg"), folder.File("out.jpg"));
    const auto out = DecodeRaw(folder.File("out.jpg"), codec::DecodeJpeg);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Metadata().jpeg_quality, c.expected_quality);
    EXPECT_EQ(out->Metadata().jpeg_h_sampling, c.h);
    EXPECT_EQ(out->Metadata().jpeg_v_sampling, c.v);
  }

  // A source that was no JPEG gets the default quality and 4:2:0.
  auto picture = Picture(64, 48, -1);
  ASSERT_TRUE(WritePhoto(folder.File("in.png"), *picture, {}, codec::kClsidPngEncoder));
  Convert(folder.File("in.png"), folder.File("from-png.jpg"));
  const auto out = DecodeRaw(folder.File("from-png.jpg"), codec::DecodeJpeg);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Metadata().jpeg_quality, 92);
  EXPECT_EQ(out->Metadata().jpeg_h_sampling, 2);
  EXPECT_EQ(out->Metadata().jpeg_v_sampling, 2);
}

bool Contains(const Bytes& file, const std::string& text) {
  return std::search(file.begin(), file.end(), text.begin(), text.end()) != file.end();
}

TEST(PhotoMetadata, PicturesWithoutMetadataGainNone) {
  TempFolder folder;
  auto picture = Picture(40, 30, -1);
  ASSERT_TRUE(WritePhoto(folder.File("plain.png"), *picture, {}, codec::kClsidPngEncoder));
  struct Output {
    const char* name;
    std::vector<std::string> absent;
  };
  const Output outputs[] = {
      {"out.jpg", {"Exif", "ICC_PROFILE", "http://ns.adobe.com/xap/1.0/"}},
      {"out.png", {"eXIf", "iCCP", "iTXt"}},
      {"out.webp", {"EXIF", "ICCP", "XMP "}},
  };
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    Convert(folder.File("plain.png"), folder.File(output.name));
    const Bytes file = ReadFileBytes(folder.File(output.name));
    ASSERT_FALSE(file.empty());
    for (const std::string& marker : output.absent) EXPECT_FALSE(Contains(file, marker)) << marker;
  }
  Convert(folder.File("plain.png"), folder.File("out.tif"));
  const TiffFacts tiff = ReadTiffFacts(folder.File("out.tif"));
  ASSERT_TRUE(tiff.opened);
  EXPECT_TRUE(tiff.icc.empty());
  EXPECT_TRUE(tiff.xmp.empty());
  EXPECT_TRUE(tiff.make.empty());
  EXPECT_TRUE(tiff.date_original.empty());
  EXPECT_EQ(tiff.orientation, 1);
}

TEST(PhotoMetadata, DamagedProfileIsLeftOutOfPngAndTheRestKept) {
  // JPEG keeps whatever profile bytes it is given; PNG checks them and must not fail the copy.
  TempFolder folder;
  codec::ImageMetadata metadata;
  metadata.icc = DisplayP3Profile();
  metadata.icc[36] = 'x';  // no longer "acsp"
  metadata.xmp = XmpPacket(1);
  auto picture = Picture(20, 10, -1);
  ASSERT_TRUE(WritePhoto(folder.File("odd.jpg"), *picture, metadata, codec::kClsidJpegEncoder));
  Convert(folder.File("odd.jpg"), folder.File("odd.png"));
  const auto png = DecodeRaw(folder.File("odd.png"), codec::DecodePng);
  ASSERT_NE(png, nullptr);
  EXPECT_TRUE(png->Metadata().icc.empty());
  EXPECT_EQ(png->Metadata().xmp, metadata.xmp);
}

}  // namespace
}  // namespace photos_test
