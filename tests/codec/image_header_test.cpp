// ReadImageHeader against the decoders: for every file of the corpus and every kind of file the
// encoders and libjpeg write, animations included, the header says the size and the number of
// frames the decoder gives and a format at least as large as the decoded one (the same one where
// the header decides it), with the decoders' own working memory; broken headers are refused.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "codec/codeclibs_support.h"
#include "codec/heif_turn.h"
#include "codec/jpeg_writer.h"
#include "support/animation.h"

namespace codeclibs_test {
namespace {

using namespace codec;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int BytesPerPixel(PixelFormat format) { return (GetPixelFormatSize(format) + 7) / 8; }

// The header of `path` against its decoded picture (all files here are upright already).
void ExpectHeaderMatchesDecoder(const std::string& path, bool exact_format) {
  SCOPED_TRACE(path);
  ImageHeader header;
  ASSERT_STATUS_OK(ReadImageHeader(path.c_str(), &header));
  std::unique_ptr<Bitmap> decoded;
  ASSERT_STATUS_OK(CreateBitmapFromFile(path.c_str(), &decoded));
  EXPECT_EQ(header.Width, static_cast<std::uint32_t>(decoded->Width()));
  EXPECT_EQ(header.Height, static_cast<std::uint32_t>(decoded->Height()));
  EXPECT_EQ(header.Frames, 1 + decoded->Frames().size());
  EXPECT_EQ(header.BytesPerPixel, static_cast<std::uint32_t>(BytesPerPixel(header.Format)));
  if (exact_format) {
    EXPECT_EQ(header.Format, decoded->Format()) << std::hex << header.Format << " " << decoded->Format();
  } else {
    EXPECT_GE(BytesPerPixel(header.Format), BytesPerPixel(decoded->Format()));
  }
  // A decoder that reads the file whole holds it beside the picture.
  const bool read_whole = header.Format != kPixelFormatUndefined && !IsJpeg(ReadFileBytes(path).data(), 3);
  if (read_whole) {
    EXPECT_GE(header.WorkBytes, std::filesystem::file_size(path));
  }
}

TEST(ImageHeader, CorpusFilesSayWhatTheDecoderGives) {
  PICTORA_NEEDS_CORPUS();
  int checked = 0;
  for (const char* folder : {"pngsuite", "bmpsuite/g"}) {
    for (const auto& entry : std::filesystem::directory_iterator(CorpusPath(folder))) {
      const std::string name = entry.path().filename().string();
      const std::string extension = entry.path().extension().string();
      if ((extension != ".png" && extension != ".bmp") || name[0] == 'x') continue;
      std::unique_ptr<Bitmap> decoded;
      if (CreateBitmapFromFile(entry.path().c_str(), &decoded) != Status::Ok) continue;
      // An RLE bitmap's format depends on whether its data covers every pixel, which only the
      // decode finds out; its header gives the larger one.
      const bool rle = name.find("rle") != std::string::npos;
      ExpectHeaderMatchesDecoder(entry.path().string(), !rle);
      ++checked;
    }
  }
  EXPECT_GT(checked, 180);
}

TEST(ImageHeader, WrittenFilesSayWhatTheDecoderGives) {
  TempDir dir;
  struct Jpeg {
    const char* name;
    JpegRecipe recipe;
    std::vector<std::uint8_t> left, right;
    bool coefficients;  // decoded through a buffer of all its coefficients
  };
  JpegRecipe per_component = Recipe(JCS_RGB, JCS_YCbCr, 2);
  per_component.scan_per_component = true;
  const Jpeg jpegs[] = {
      {"baseline", Recipe(JCS_RGB, JCS_YCbCr, 2), {200, 10, 10}, {10, 10, 200}, false},
      {"progressive", kProgressive, {200, 10, 10}, {10, 10, 200}, true},
      {"scan per component", per_component, {200, 10, 10}, {10, 10, 200}, true},
      {"grey", kGrey, {40}, {220}, false},
      {"cmyk", kCmyk, {0, 0, 0, 0}, {255, 0, 0, 0}, false},
  };
  for (const Jpeg& jpeg : jpegs) {
    const std::string path = dir.File(std::string(jpeg.name) + ".jpg");
    WriteFile(path, WriteJpeg(jpeg.recipe, jpeg.left, jpeg.right, 300, 200));
    ExpectHeaderMatchesDecoder(path, true);
    ImageHeader header;
    ASSERT_STATUS_OK(ReadImageHeader(path.c_str(), &header));
    EXPECT_TRUE(header.CheckedWithoutPicture) << jpeg.name;
    if (jpeg.coefficients) {
      // 64 coefficients of 2 bytes for each 8 x 8 block of the luminance at least.
      EXPECT_GE(header.WorkBytes, 300u * 200u * 2) << jpeg.name;
    } else {
      EXPECT_EQ(header.WorkBytes, 0u) << jpeg.name;
    }
  }

  struct Written {
    const char* name;
    Encoder encode;
    PixelFormat source;
    bool exact_format;
  };
  const Written written[] = {
      {"rgb.png", EncodePng, kPixelFormat24bppRGB, true},   {"argb.png", EncodePng, kPixelFormat32bppARGB, true},
      {"rgb.bmp", EncodeBmp, kPixelFormat24bppRGB, true},   {"argb.bmp", EncodeBmp, kPixelFormat32bppARGB, false},
      {"rgb.gif", EncodeGif, kPixelFormat24bppRGB, false},  {"argb.gif", EncodeGif, kPixelFormat32bppARGB, false},
      {"rgb.tif", EncodeTiff, kPixelFormat24bppRGB, true},  {"argb.tif", EncodeTiff, kPixelFormat32bppARGB, true},
      {"rgb.webp", EncodeWebp, kPixelFormat24bppRGB, true}, {"argb.webp", EncodeWebp, kPixelFormat32bppARGB, true},
      {"rgb.heic", EncodeHeic, kPixelFormat24bppRGB, true}, {"argb.heic", EncodeHeic, kPixelFormat32bppARGB, true},
      {"rgb.avif", EncodeAvif, kPixelFormat24bppRGB, true}, {"argb.avif", EncodeAvif, kPixelFormat32bppARGB, true},
      {"rgb.jxl", EncodeJxl, kPixelFormat24bppRGB, true},   {"argb.jxl", EncodeJxl, kPixelFormat32bppARGB, true},
  };
  for (const Written& file : written) {
    std::unique_ptr<Bitmap> picture = Gradient(123, 45, file.source);
    if (file.source == kPixelFormat32bppARGB) {
      for (int y = 0; y < picture->Height(); ++y) picture->Row(y)[3] = 0;  // one transparent pixel a row
    }
    Status status;
    const Bytes bytes = EncodeToMemory(file.encode, *picture, nullptr, &status);
    ASSERT_STATUS_OK(status);
    WriteFile(dir.File(file.name), bytes);
    ExpectHeaderMatchesDecoder(dir.File(file.name), file.exact_format);
  }
  // libheif turns a HEIF picture by its irot itself: the header gives the sides it shows.
  Status status;
  const Bytes heic = EncodeToMemory(EncodeHeic, *Gradient(40, 24, kPixelFormat24bppRGB), nullptr, &status);
  ASSERT_STATUS_OK(status);
  WriteFile(dir.File("turned.heic"), WithIrot(heic, 1));
  ExpectHeaderMatchesDecoder(dir.File("turned.heic"), true);
}

TEST(ImageHeader, AnimationsSayEveryFrame) {
  TempDir dir;
  const pictora_test::FramePixels red(30 * 20, 0xFFFF0000), blue(30 * 20, 0xFF0000FF);
  const auto three = pictora_test::MakeAnimation(30, 20, {red, blue, red}, {100, 100, 100}, 0);
  // More frames than an animation may have decode as the first frame alone.
  const auto too_many = pictora_test::MakeAnimation(1, 1, std::vector<pictora_test::FramePixels>(kMaxFrames + 1, {0xFF00FF00}),
                                                    std::vector<int>(kMaxFrames + 1, 10), 0);
  struct Animated {
    const char* name;
    Encoder encode;
    const Bitmap* animation;
  };
  const Animated files[] = {{"three.gif", EncodeGif, three.get()},
                            {"three.webp", EncodeWebp, three.get()},
                            {"too-many.gif", EncodeGif, too_many.get()}};
  for (const Animated& file : files) {
    Status status;
    const Bytes bytes = EncodeToMemory(file.encode, *file.animation, nullptr, &status);
    ASSERT_STATUS_OK(status);
    WriteFile(dir.File(file.name), bytes);
    ExpectHeaderMatchesDecoder(dir.File(file.name), true);
  }
  ImageHeader header;
  ASSERT_STATUS_OK(ReadImageHeader(dir.File("three.webp").c_str(), &header));
  EXPECT_EQ(header.Frames, 3u);
  // The frames' canvases and the two libwebp composes them on.
  EXPECT_GE(header.CheckBytes, 5u * 30 * 20 * 4);
}

TEST(ImageHeader, OrientationOfAJpegFileIsRead) {
  TempDir dir;
  std::unique_ptr<Bitmap> picture = Gradient(40, 20, kPixelFormat24bppRGB);
  picture->Metadata().exif = TestExif(6);
  Status status;
  const Bytes bytes = EncodeToMemory(EncodeJpeg, *picture, nullptr, &status);
  ASSERT_STATUS_OK(status);
  WriteFile(dir.File("turned.jpg"), bytes);
  ImageHeader header;
  ASSERT_STATUS_OK(ReadImageHeader(dir.File("turned.jpg").c_str(), &header));
  EXPECT_EQ(header.Orientation, 6);
  EXPECT_EQ(header.Width, 40u);  // as stored; the decoder turns it to 20 x 40
}

TEST(ImageHeader, UnreadableHeadersAreRefused) {
  TempDir dir;
  const Bytes jpeg = WriteJpeg(kProgressive, {1, 2, 3}, {4, 5, 6});
  Status encoded;
  const Bytes png = EncodeToMemory(EncodePng, *Gradient(8, 8, kPixelFormat24bppRGB), nullptr, &encoded);
  ASSERT_STATUS_OK(encoded);
  const Bytes heic = EncodeToMemory(EncodeHeic, *Gradient(8, 8, kPixelFormat24bppRGB), nullptr, &encoded);
  ASSERT_STATUS_OK(encoded);
  const std::size_t meta = static_cast<std::size_t>(std::search(heic.begin(), heic.end(), "meta", "meta" + 4) - heic.begin()) - 4;
  ASSERT_LT(meta + 40, heic.size());
  struct Case {
    const char* what;
    Bytes bytes;
    Status expected;
  };
  const Case cases[] = {
      {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, Status::UnknownImageFormat},
      {"JPEG cut before its frame", Bytes(jpeg.begin(), jpeg.begin() + 30), Status::GenericError},
      {"PNG cut in its header", Bytes(png.begin(), png.begin() + 20), Status::GenericError},
      {"icon without entries", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Status::GenericError},
      {"HEIF whose meta box passes the end", Bytes(heic.begin(), heic.begin() + meta + 40), Status::GenericError},
      {"HEIF without a meta box", Bytes(heic.begin(), heic.begin() + meta), Status::GenericError},
      {"JPEG XL cut in its size header", {0xFF, 0x0A, 0x00}, Status::GenericError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("file"), c.bytes);
    ImageHeader header;
    EXPECT_EQ(ReadImageHeader(dir.File("file").c_str(), &header), c.expected);
  }
  ImageHeader header;
  EXPECT_EQ(ReadImageHeader(dir.File("missing").c_str(), &header), Status::FileNotFound);
}

}  // namespace
}  // namespace codeclibs_test
