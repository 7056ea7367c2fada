// The JPEG decoder on files written here with libjpeg (greyscale, progressive, CMYK, YCCK, known
// qualities and sampling, metadata markers) and the JPEG encoder through a decode of its output.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

#include "codec/codeclibs_support.h"
#include "platform/codec/codec_ids.h"

namespace codeclibs_test {
namespace {

using namespace codec;

struct JpegRecipe {
  J_COLOR_SPACE input = JCS_RGB;   // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  J_COLOR_SPACE stored = JCS_YCbCr;
  bool progressive = false;
  int quality = 90;
  int h_sampling = 2, v_sampling = 2;
  std::vector<std::pair<int, Bytes>> markers;  // written right after the header
};

// The kinds of file the tests write, each a change to the 4:2:0 baseline default.
JpegRecipe Recipe(J_COLOR_SPACE input, J_COLOR_SPACE stored, int sampling, bool progressive = false) {
  JpegRecipe recipe;
  recipe.input = input;
  recipe.stored = stored;
  recipe.h_sampling = recipe.v_sampling = sampling;
  recipe.progressive = progressive;
  return recipe;
}
const JpegRecipe kProgressive = Recipe(JCS_RGB, JCS_YCbCr, 2, true);
const JpegRecipe kGrey = Recipe(JCS_GRAYSCALE, JCS_GRAYSCALE, 1);
const JpegRecipe kCmyk = Recipe(JCS_CMYK, JCS_CMYK, 1);
const JpegRecipe kYcck = Recipe(JCS_CMYK, JCS_YCCK, 2);

// A 48x32 picture: left half one colour, right half another, written with libjpeg as `recipe`
// says. Colours are RGB (or one grey, or CMYK in Adobe's inverted form).
Bytes WriteJpeg(const JpegRecipe& recipe, const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right,
                int width = 48, int height = 32) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = static_cast<int>(left.size());
  cinfo.in_color_space = recipe.input;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, recipe.stored);
  jpeg_set_quality(&cinfo, recipe.quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = recipe.h_sampling;
  cinfo.comp_info[0].v_samp_factor = recipe.v_sampling;
  if (recipe.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  for (const auto& [code, body] : recipe.markers) jpeg_write_marker(&cinfo, code, body.data(), body.size());
  std::vector<std::uint8_t> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), (x < width / 2 ? left : right).begin(), (x < width / 2 ? left : right).end());
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

::testing::AssertionResult NearColour(std::uint32_t argb, std::uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = std::abs(int((argb >> shift) & 0xFF) - int((expected >> shift) & 0xFF));
    if (d > tolerance) return ::testing::AssertionFailure() << std::hex << argb << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST(JpegDecode, ColourSpacesAndScanModes) {
  struct Case {
    const char* name;
    JpegRecipe recipe;
    std::vector<std::uint8_t> left, right;
    PixelFormat format;
    std::uint32_t left_argb, right_argb;
  };
  const JpegRecipe &progressive = kProgressive, &grey = kGrey, &cmyk = kCmyk, &ycck = kYcck;
  const Case cases[] = {
      {"baseline", JpegRecipe{}, {200, 30, 40}, {20, 60, 220}, kPixelFormat24bppRGB, 0xFFC81E28, 0xFF143CDC},
      {"progressive", progressive, {200, 30, 40}, {20, 60, 220}, kPixelFormat24bppRGB, 0xFFC81E28, 0xFF143CDC},
      {"greyscale", grey, {40}, {210}, kPixelFormat8bppIndexed, 0xFF282828, 0xFFD2D2D2},
      // Adobe CMYK is stored inverted: 255 means no ink. Left: full magenta and yellow (red);
      // right: full cyan, half black.
      {"cmyk", cmyk, {255, 0, 0, 255}, {0, 255, 255, 128}, kPixelFormat24bppRGB, 0xFFFF0000, 0xFF008080},
      {"ycck", ycck, {255, 0, 0, 255}, {0, 255, 255, 128}, kPixelFormat24bppRGB, 0xFFFF0000, 0xFF008080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = WriteJpeg(c.recipe, c.left, c.right);
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &bitmap));
    EXPECT_EQ(bitmap->Width(), 48);
    EXPECT_EQ(bitmap->Height(), 32);
    EXPECT_EQ(bitmap->Format(), c.format);
    if (c.format == kPixelFormat8bppIndexed) {
      EXPECT_EQ(bitmap->Palette().Count, 256u);
      EXPECT_EQ(bitmap->Palette().Entries[128], 0xFF808080u);
    }
    const auto argb = Argb(*bitmap);
    EXPECT_TRUE(NearColour(argb[16 * 48 + 8], c.left_argb, 6));
    EXPECT_TRUE(NearColour(argb[16 * 48 + 40], c.right_argb, 6));
  }
}

TEST(JpegDecode, EstimatesQualityAndSampling) {
  struct Case {
    int quality, h, v;
  };
  for (const Case& c : {Case{92, 2, 2}, Case{75, 2, 1}, Case{50, 1, 1}, Case{100, 2, 2}, Case{30, 2, 2}}) {
    SCOPED_TRACE(c.quality);
    JpegRecipe recipe;
    recipe.quality = c.quality;
    recipe.h_sampling = c.h;
    recipe.v_sampling = c.v;
    const Bytes file = WriteJpeg(recipe, {10, 20, 30}, {200, 100, 50});
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &bitmap));
    EXPECT_EQ(bitmap->Metadata().jpeg_quality, c.quality);
    EXPECT_EQ(bitmap->Metadata().jpeg_h_sampling, c.h);
    EXPECT_EQ(bitmap->Metadata().jpeg_v_sampling, c.v);
  }
}

Bytes WithPrefix(const char* prefix, std::size_t prefix_bytes, const Bytes& body) {
  Bytes out(prefix, prefix + prefix_bytes);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// An ICC profile split into APP2 chunks of `chunk` bytes, written in the order `order` gives.
std::vector<std::pair<int, Bytes>> IccMarkers(const Bytes& icc, std::size_t chunk, const std::vector<int>& order) {
  std::vector<std::pair<int, Bytes>> markers;
  const int count = static_cast<int>((icc.size() + chunk - 1) / chunk);
  for (int seq : order) {
    Bytes m = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(seq),
               static_cast<std::uint8_t>(count)};
    const std::size_t begin = (seq - 1) * chunk, end = std::min(icc.size(), begin + chunk);
    m.insert(m.end(), icc.begin() + begin, icc.begin() + end);
    markers.emplace_back(JPEG_APP0 + 2, m);
  }
  return markers;
}

TEST(JpegDecode, KeepsExifXmpAndReassembledIcc) {
  const Bytes icc = TestIccProfile(150000);
  JpegRecipe recipe;
  recipe.markers = IccMarkers(icc, 60000, {3, 1, 2});  // chunks out of order in the file
  recipe.markers.emplace_back(JPEG_APP0 + 1, WithPrefix("Exif\0", 6, TestExif(6)));
  recipe.markers.emplace_back(JPEG_APP0 + 1, WithPrefix("http://ns.adobe.com/xap/1.0/", 29, TestXmp()));
  const Bytes file = WriteJpeg(recipe, {1, 2, 3}, {4, 5, 6});
  std::unique_ptr<Bitmap> bitmap;
  ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &bitmap));
  EXPECT_EQ(bitmap->Metadata().icc, icc);
  EXPECT_EQ(bitmap->Metadata().exif, TestExif(6));
  EXPECT_EQ(bitmap->Metadata().xmp, TestXmp());
  EXPECT_EQ(bitmap->Metadata().orientation, 6);

  // A profile with a chunk missing is dropped, not glued together with a hole.
  JpegRecipe broken;
  broken.markers = IccMarkers(icc, 60000, {1, 3});
  const Bytes holed = WriteJpeg(broken, {1, 2, 3}, {4, 5, 6});
  ASSERT_STATUS_OK(DecodeJpeg(holed.data(), holed.size(), &bitmap));
  EXPECT_TRUE(bitmap->Metadata().icc.empty());
  EXPECT_EQ(bitmap->Metadata().orientation, 1);
}

TEST(JpegEncode, GradientRoundTripWithDefaults) {
  auto source = Gradient(96, 64, kPixelFormat24bppRGB);
  Status status;
  const Bytes file = EncodeToMemory(EncodeJpeg, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &back));
  EXPECT_EQ(back->Format(), kPixelFormat24bppRGB);
  EXPECT_EQ(back->Metadata().jpeg_quality, 92);
  EXPECT_EQ(back->Metadata().jpeg_h_sampling, 2);
  EXPECT_EQ(back->Metadata().jpeg_v_sampling, 2);
  const ErrorStats error = ColourError(*source, *back);
  EXPECT_LT(error.mean, 3.0);
  EXPECT_LT(error.max, 40);

  EncoderParameters low;
  low.quality = 40;
  const Bytes small = EncodeToMemory(EncodeJpeg, *source, &low, &status);
  ASSERT_STATUS_OK(status);
  ASSERT_STATUS_OK(DecodeJpeg(small.data(), small.size(), &back));
  EXPECT_EQ(back->Metadata().jpeg_quality, 40);
  EXPECT_LT(small.size(), file.size());
}

// The same colours in 24-bit, 32-bit and 32-bit straight-alpha rows give the same file: the
// rows reach libjpeg blue first with the fourth byte skipped, whatever their layout.
TEST(JpegEncode, RowLayoutsOfOneColourGiveOneFile) {
  Status status;
  const Bytes reference = EncodeToMemory(EncodeJpeg, *Gradient(45, 31, kPixelFormat24bppRGB), nullptr, &status);
  ASSERT_STATUS_OK(status);
  for (PixelFormat format : {kPixelFormat32bppRGB, kPixelFormat32bppARGB}) {
    SCOPED_TRACE(format);
    const Bytes file = EncodeToMemory(EncodeJpeg, *Gradient(45, 31, format), nullptr, &status);
    ASSERT_STATUS_OK(status);
    EXPECT_EQ(file, reference);
  }
}

TEST(JpegEncode, GreyPaletteBitmapsStayGrey) {
  auto source = NewBitmap(40, 20, kPixelFormat8bppIndexed);
  ColorPalette palette;
  palette.Count = 256;
  for (std::uint32_t i = 0; i < 256; ++i) palette.Entries[i] = 0xFF000000u | i * 0x010101u;
  source->SetPalette(palette);
  FillBytes(*source, [](std::size_t x, int) { return static_cast<std::uint8_t>(x * 6); });
  Status status;
  const Bytes file = EncodeToMemory(EncodeJpeg, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &back));
  EXPECT_EQ(back->Format(), kPixelFormat8bppIndexed);
  EXPECT_LT(ColourError(*source, *back).mean, 3.0);
}

TEST(JpegEncode, MetadataSurvivesJpegToJpeg) {
  auto source = Gradient(32, 16, kPixelFormat32bppARGB);
  AttachMetadata(*source, 100000);  // two APP2 chunks
  Status status;
  const Bytes first = EncodeToMemory(EncodeJpeg, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> decoded;
  ASSERT_STATUS_OK(DecodeJpeg(first.data(), first.size(), &decoded));
  const Bytes second = EncodeToMemory(EncodeJpeg, *decoded, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> again;
  ASSERT_STATUS_OK(DecodeJpeg(second.data(), second.size(), &again));
  EXPECT_EQ(again->Metadata().icc, source->Metadata().icc);
  EXPECT_EQ(again->Metadata().exif, source->Metadata().exif);
  EXPECT_EQ(again->Metadata().xmp, source->Metadata().xmp);
  EXPECT_EQ(again->Metadata().orientation, 6);
}

TEST(JpegEncode, SavesThroughTheEncoderList) {
  TempDir dir;
  auto source = Gradient(20, 10, kPixelFormat24bppRGB);
  const std::string path = dir.File("out.jpg");
  ASSERT_STATUS_OK(SaveImageToFile(*source, path.c_str(), kClsidJpegEncoder, nullptr));
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(CreateBitmapFromFile(path.c_str(), &back));
  EXPECT_EQ(back->Width(), 20);
  EXPECT_LT(ColourError(*source, *back).mean, 4.0);
}

TEST(JpegHostile, HugeHeaderIsRefusedBeforeDecoding) {
  Bytes file = WriteJpeg(JpegRecipe{}, {1, 2, 3}, {4, 5, 6});
  // Patch the frame header (FF C0, length, precision, height, width) to 65500 x 65500.
  bool patched = false;
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = file[i + 7] = 0xFF;
      file[i + 6] = file[i + 8] = 0xDC;
      patched = true;
      break;
    }
  }
  ASSERT_TRUE(patched);
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_STATUS(Status::ValueOverflow, DecodeJpeg(file.data(), file.size(), &bitmap));
  EXPECT_EQ(bitmap, nullptr);
}

TEST(JpegHostile, EndlessScanSequenceIsCutOff) {
  const Bytes file = WriteJpeg(kProgressive, {200, 30, 40}, {20, 60, 220});
  // The last scan runs from the last SOS marker to EOI; repeating it makes a longer progression.
  std::size_t last_scan = 0;
  for (std::size_t i = 0; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xDA) last_scan = i;
  }
  ASSERT_GT(last_scan, 0u);
  auto repeated = [&](int copies) {
    Bytes out(file.begin(), file.end() - 2);
    for (int i = 0; i < copies; ++i) out.insert(out.end(), file.begin() + last_scan, file.end() - 2);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
  };
  std::unique_ptr<Bitmap> bitmap;
  const Bytes some = repeated(20);
  EXPECT_STATUS(Status::Ok, DecodeJpeg(some.data(), some.size(), &bitmap));
  const Bytes endless = repeated(2000);
  EXPECT_STATUS(Status::GenericError, DecodeJpeg(endless.data(), endless.size(), &bitmap));
}

TEST(JpegHostile, TruncatedAndCorruptFilesNeverCrash) {
  const JpegRecipe& progressive = kProgressive;
  for (const JpegRecipe& recipe : {JpegRecipe{}, progressive}) {
    const Bytes file = WriteJpeg(recipe, {200, 30, 40}, {20, 60, 220}, 64, 48);
    ExpectTruncationsSafe(DecodeJpeg, file, 7);
    Bytes corrupt = file;
    for (std::size_t i = corrupt.size() / 3; i < corrupt.size(); i += 11) corrupt[i] ^= 0x5A;
    std::unique_ptr<Bitmap> bitmap;
    const Status status = DecodeJpeg(corrupt.data(), corrupt.size(), &bitmap);
    if (status == Status::Ok) {
      EXPECT_EQ(bitmap->Width(), 64);
    }
  }
}

// The folder search's cheaper check must give the decoder's answer on every file: well-formed
// files of each kind, every truncation, sampling the upsampler refuses, and seeded damage
// anywhere in the headers and the scans. A JPEG file on disk is read as the decoder goes, so
// loading it from its path must also give what its bytes in memory give, pixel for pixel.
TEST(JpegProbe, AnswersAsTheDecoderDoes) {
  TempDir dir;
  const std::string path = dir.File("picture");
  const JpegRecipe &progressive = kProgressive, &grey = kGrey, &cmyk = kCmyk, &ycck = kYcck;
  JpegRecipe h2v1;
  h2v1.v_sampling = 1;
  const JpegRecipe full = Recipe(JCS_RGB, JCS_YCbCr, 1);
  const JpegRecipe rgb = Recipe(JCS_RGB, JCS_RGB, 1);
  // Two markers the decoder skips, each longer than what the file reader holds at a time, full
  // of end-of-image codes that a skip landing one byte off would take for the end.
  Bytes ends;
  for (int i = 0; i < 32500; ++i) ends.insert(ends.end(), {0xFF, 0xD9});
  JpegRecipe skipped = progressive;
  skipped.markers = {{JPEG_APP0 + 3, ends}, {JPEG_APP0 + 4, ends}};
  const std::pair<const char*, JpegRecipe> recipes[] = {
      {"4:2:0", JpegRecipe{}}, {"progressive", progressive}, {"4:2:2", h2v1}, {"4:4:4", full},
      {"rgb", rgb},            {"grey", grey},               {"cmyk", cmyk}, {"ycck", ycck},
      {"long markers", skipped}};

  int compared = 0, decoded = 0;
  auto same_answer = [&](const Bytes& file, const std::string& what) {
    SCOPED_TRACE(what);
    std::unique_ptr<Bitmap> bitmap;
    const Status decode = DecodeJpeg(file.data(), file.size(), &bitmap);
    EXPECT_EQ(ProbeJpeg(file.data(), file.size()), decode);
    std::unique_ptr<Bitmap> created, checked;
    EXPECT_EQ(CheckBitmapFromMemory(file.data(), file.size(), &checked),
              CreateBitmapFromMemory(file.data(), file.size(), &created));
    EXPECT_EQ(checked, nullptr);  // a JPEG is answered without its picture

    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::unique_ptr<Bitmap> loaded;
    const Status from_memory = CreateBitmapFromMemory(file.data(), file.size(), &created);
    EXPECT_EQ(CreateBitmapFromFile(path.c_str(), &loaded), from_memory);
    if (from_memory == Status::Ok && loaded) {
      EXPECT_EQ(loaded->Format(), created->Format());
      EXPECT_EQ(Argb(*loaded), Argb(*created));
    }
    EXPECT_EQ(CheckBitmapFile(path.c_str(), &checked), from_memory);
    EXPECT_EQ(checked, nullptr);
    ++compared;
    if (decode == Status::Ok) ++decoded;
  };

  for (const auto& [name, recipe] : recipes) {
    using Colour = std::vector<std::uint8_t>;
    const bool four = recipe.input == JCS_CMYK, one = recipe.input == JCS_GRAYSCALE;
    const Bytes file = WriteJpeg(recipe, four ? Colour{255, 0, 0, 255} : one ? Colour{40} : Colour{200, 30, 40},
                                 four ? Colour{0, 255, 255, 128} : one ? Colour{210} : Colour{20, 60, 220}, 64, 48);
    std::unique_ptr<Bitmap> whole;
    SCOPED_TRACE(name);
    ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &whole));
    same_answer(file, std::string(name) + " whole");
    for (std::size_t size = 0; size < file.size(); size += std::max<std::size_t>(13, file.size() / 300))
      same_answer(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)),
                  std::string(name) + " cut at " + std::to_string(size));

    // The frame header's sampling bytes (FF C0/C2, length, precision, height, width, count, then
    // id, sampling, table per component): one the upsampler cannot take (3 across over 2) and
    // one it can (4 over 2 over 1), both leaving the scans as they were.
    std::size_t frame = 0;
    for (std::size_t i = 2; i + 1 < file.size(); ++i)
      if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) { frame = i; break; }
    ASSERT_GT(frame, 0u);
    if (file[frame + 9] >= 3) {
      for (const auto& [what, factors] : {std::pair<const char*, std::array<std::uint8_t, 3>>{"3 over 2", {0x31, 0x21, 0x11}},
                                          {"4 over 2 over 1", {0x41, 0x21, 0x11}}}) {
        Bytes patched = file;
        for (int c = 0; c < 3; ++c) patched[frame + 11 + 3 * c] = factors[static_cast<std::size_t>(c)];
        same_answer(patched, std::string(name) + " sampling " + what);
      }
    }

    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 60; ++round) {
      Bytes damaged = file;
      const int flips = 1 + static_cast<int>(next() >> 16) % 3;
      for (int f = 0; f < flips; ++f) {
        // Half of the damage lands in the first 200 bytes, where the headers are.
        const std::size_t span = (next() >> 16) % 2 == 0 ? std::min<std::size_t>(200, damaged.size()) : damaged.size();
        damaged[(next() >> 8) % span] ^= static_cast<std::uint8_t>(1 + (next() >> 16) % 255);
      }
      same_answer(damaged, std::string(name) + " damage round " + std::to_string(round));
    }
  }
  // The table reaches both answers.
  EXPECT_GT(decoded, 0);
  EXPECT_LT(decoded, compared);
}

}  // namespace
}  // namespace codeclibs_test
