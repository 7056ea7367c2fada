// The PNG decoder over the whole PngSuite: every valid file decodes with the size and format its
// header promises and the pixels libpng itself gives; every damaged (x*) file is refused.
#include <png.h>

#include <algorithm>
#include <filesystem>

#include "codec/codeclibs_support.h"

namespace codeclibs_test {
namespace {

using namespace codec;

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour_type = 0;
  bool trns = false;
};

// Only the first byte is widened by hand: as a plain int, a value of 0x80 or more shifted by 24
// would run into the sign bit. The other three fit an int. Bytes 00 00 01 00 give 256.
std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Reads IHDR and looks for tRNS by walking the chunks, without libpng.
PngHeader ParseHeader(const Bytes& file) {
  PngHeader h;
  // 33 bytes are the 8 of the signature and the whole IHDR chunk: 4 length, 4 type, 13 data, 4
  // CRC. Past this check the fixed offsets below are in range; a shorter file gives the all-zero
  // header.
  if (file.size() < 33) return h;
  h.width = Be32(&file[16]);
  h.height = Be32(&file[20]);
  h.depth = file[24];
  h.colour_type = file[25];
  // Starts after the signature and goes on while a chunk's length and type can still be read.
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::uint32_t length = Be32(&file[at]);
    if (std::memcmp(&file[at + 4], "tRNS", 4) == 0) h.trns = true;
    // tRNS has to come before the image data, so the first IDAT ends the search. A length greater
    // than the file ends it too, before it is used to move on.
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0 || length > file.size()) break;
    // The length field counts the data alone; the 12 are the length, type and CRC around it.
    at += 12 + length;
  }
  return h;
}

// The format a file of this header must decode to.
PixelFormat ExpectedFormat(const PngHeader& h) {
  const bool wide = h.depth == 16;
  switch (h.colour_type) {
    case 3:
      // Here tRNS gives palette entries an alpha, and the expected result is full ARGB at every
      // depth, not an indexed picture.
      if (h.trns) return kPixelFormat32bppARGB;
      // Depths 2 and 4 both fall through to 4 bits per index.
      return h.depth == 1 ? kPixelFormat1bppIndexed : h.depth == 8 ? kPixelFormat8bppIndexed : kPixelFormat4bppIndexed;
    case 0:
      // For grey and RGB, tRNS names one sample value or colour as transparent, so an alpha
      // channel appears but 16-bit samples stay 16-bit.
      if (h.trns) return wide ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
      if (wide) return kPixelFormat16bppGrayScale;
      return h.depth == 1 ? kPixelFormat1bppIndexed : h.depth == 8 ? kPixelFormat8bppIndexed : kPixelFormat4bppIndexed;
    case 2:
      if (h.trns) return wide ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
      return wide ? kPixelFormat48bppRGB : kPixelFormat24bppRGB;
    default:  // 4 and 6: alpha
      return wide ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
  }
}

// The picture as libpng gives it with every sample expanded to 16 bits, scaled to 8 the way the
// codec layer scales (rounded), no gamma.
std::vector<std::uint32_t> ReferenceArgb(const Bytes& file) {
  struct Reader { const Bytes* file; std::size_t pos; } reader{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint32_t> out;
  std::vector<std::uint8_t> rows;
  std::vector<png_bytep> pointers;
  // Errors inside libpng, and png_error in the read callback, land here. The empty result then
  // fails the comparison with the decoded picture.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, std::size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    // Compares with what is left instead of adding to pos; pos never passes the end, so the
    // subtraction cannot wrap.
    if (n > r->file->size() - r->pos) png_error(p, "eof");
    std::memcpy(data, r->file->data() + r->pos, n);
    r->pos += n;
  });
  png_read_info(png, info);
  // Turns palette indexes into RGB, tRNS into alpha and low depths into 16 bits. With the two
  // calls after it, each file type arrives as four 16-bit samples, 8 bytes a pixel, which the
  // buffer size below relies on.
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  // Adds opaque alpha only where the picture has none by now.
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transformations requested above to the row layout, so they must all be set before
  // it.
  png_read_update_info(png, info);
  const std::size_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  rows.resize(width * height * 8);
  // The pointers lead into rows, which must have its final size by now.
  for (std::size_t y = 0; y < height; ++y) pointers.push_back(rows.data() + y * width * 8);
  png_read_image(png, pointers.data());
  png_destroy_read_struct(&png, &info, nullptr);
  for (std::size_t i = 0; i < width * height; ++i) {
    const std::uint8_t* p = &rows[i * 8];
    // PNG samples are stored high byte first: 12 34 is 0x1234. Samples 0 to 3 are red, green, blue
    // and alpha, packed below as 0xAARRGGBB.
    auto c = [p](int k) { return Channel16To8(std::uint32_t(p[2 * k] << 8 | p[2 * k + 1])); };
    out.push_back(c(3) << 24 | c(0) << 16 | c(1) << 8 | c(2));
  }
  return out;
}

// Sorted because directory order is unspecified; the tests then run and report in the same order
// everywhere.
std::vector<std::string> SuiteFiles(bool damaged) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusPath("pngsuite"))) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    // Keeps the x names when damaged is true and all others when it is false.
    if ((name[0] == 'x') == damaged) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PngSuite, EveryValidFileDecodesTruthfully) {
  PICTORA_NEEDS_CORPUS();
  const auto names = SuiteFiles(false);
  // A corpus that is present but incomplete fails here; otherwise an empty folder would pass with
  // nothing checked.
  ASSERT_GE(names.size(), 150u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bytes file = ReadFileBytes(CorpusPath("pngsuite/" + name));
    const PngHeader header = ParseHeader(file);
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &bitmap));
    EXPECT_EQ(std::uint32_t(bitmap->Width()), header.width);
    EXPECT_EQ(std::uint32_t(bitmap->Height()), header.height);
    EXPECT_EQ(bitmap->Format(), ExpectedFormat(header)) << std::hex << bitmap->Format();
    if (IsIndexedPixelFormat(bitmap->Format())) {
      EXPECT_GE(bitmap->Palette().Count, 1u);
    }
    EXPECT_EQ(Argb(*bitmap), ReferenceArgb(file));
  }
}

TEST(PngSuite, InterlacedFilesMatchTheirProgressiveTwins) {
  PICTORA_NEEDS_CORPUS();
  for (const std::string& name : SuiteFiles(false)) {
    // The fourth letter of a suite name tells interlaced from plain: basi0g01.png is compared with
    // basn0g01.png. Files without such a twin are skipped.
    if (name.size() < 4 || name[3] != 'i') continue;
    std::string twin = name;
    twin[3] = 'n';
    if (!std::filesystem::exists(CorpusPath("pngsuite/" + twin))) continue;
    SCOPED_TRACE(name);
    std::unique_ptr<Bitmap> interlaced, plain;
    ASSERT_STATUS_OK(CreateBitmapFromFile(CorpusPath("pngsuite/" + name).c_str(), &interlaced));
    ASSERT_STATUS_OK(CreateBitmapFromFile(CorpusPath("pngsuite/" + twin).c_str(), &plain));
    EXPECT_TRUE(SamePixels(*interlaced, *plain));
  }
}

TEST(PngSuite, DamagedFilesAreRefused) {
  PICTORA_NEEDS_CORPUS();
  const auto names = SuiteFiles(true);
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bytes file = ReadFileBytes(CorpusPath("pngsuite/" + name));
    std::unique_ptr<Bitmap> bitmap;
    EXPECT_NE(DecodePng(file.data(), file.size(), &bitmap), Status::Ok);
    // A refusal must also leave no partly decoded picture behind.
    EXPECT_EQ(bitmap, nullptr);
  }
}

TEST(PngSuite, CheckWithoutPictureAnswersAsTheDecoder) {
  PICTORA_NEEDS_CORPUS();
  // Every file of the suite, good and damaged, whole and cut short in the image data.
  std::vector<std::string> names = SuiteFiles(false);
  for (const std::string& name : SuiteFiles(true)) names.push_back(name);
  for (const std::string& name : names) {
    const Bytes whole = ReadFileBytes(CorpusPath("pngsuite/" + name));
    // IEND takes 12 bytes, so cutting 13 from a file that ends with it also removes the last CRC
    // byte of the chunk before. A file of 164 bytes is tried at 164, 109 and 151.
    for (std::size_t length : {whole.size(), whole.size() * 2 / 3, whole.size() - 13}) {
      SCOPED_TRACE(testing::Message() << name << " cut to " << length);
      std::unique_ptr<Bitmap> bitmap;
      // Compares the two statuses without saying which is right, so the probe must give the same
      // kind of error, not just fail as well.
      EXPECT_EQ(ProbePng(whole.data(), length), DecodePng(whole.data(), length, &bitmap));
    }
  }
}

TEST(PngSuite, TwoBitFilesWidenToFourBitIndexes) {
  PICTORA_NEEDS_CORPUS();
  std::unique_ptr<Bitmap> grey, palette;
  ASSERT_STATUS_OK(CreateBitmapFromFile(CorpusPath("pngsuite/basn0g02.png").c_str(), &grey));
  ASSERT_STATUS_OK(CreateBitmapFromFile(CorpusPath("pngsuite/basn3p02.png").c_str(), &palette));
  EXPECT_EQ(grey->Format(), kPixelFormat4bppIndexed);
  EXPECT_EQ(grey->Palette().Count, 4u);
  // Four grey levels lie 255 / 3 = 85 = 0x55 apart, so entry 1 is 0x555555 with full alpha.
  EXPECT_EQ(grey->Palette().Entries[1], 0xFF555555u);
  EXPECT_EQ(palette->Format(), kPixelFormat4bppIndexed);
  for (const auto& bitmap : {grey.get(), palette.get()}) {
    for (int y = 0; y < bitmap->Height(); ++y) {
      for (int x = 0; x < bitmap->Width(); ++x) {
        // The left pixel of each pair is in the high four bits: x = 5 reads the low half of byte
        // 2. Indexes must stay 0 to 3, since the palette has no entries for samples scaled up to
        // 15.
        const int index = (bitmap->Row(y)[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        ASSERT_LT(index, 4) << x << "," << y;
      }
    }
  }
}

TEST(PngSuite, ExifChunkIsKept) {
  PICTORA_NEEDS_CORPUS();
  std::unique_ptr<Bitmap> bitmap;
  ASSERT_STATUS_OK(CreateBitmapFromFile(CorpusPath("pngsuite/exif2c08.png").c_str(), &bitmap));
  const auto& exif = bitmap->Metadata().exif;
  ASSERT_GE(exif.size(), 8u);
  // The block must begin directly with the TIFF header, in either byte order. memcmp is used
  // because the signatures contain a zero byte.
  EXPECT_TRUE(std::memcmp(exif.data(), "MM\0*", 4) == 0 || std::memcmp(exif.data(), "II*\0", 4) == 0);
}

}  // namespace
}  // namespace codeclibs_test
