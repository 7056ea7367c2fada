// The JPEG decoder on files written here with libjpeg (greyscale, progressive, CMYK, YCCK, known
// qualities and sampling, metadata markers) and the JPEG encoder through a decode of its output.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

#include "codec/cmyk_support.h"
#include "codec/codeclibs_support.h"
#include "codec/jpeg_writer.h"
#include "platform/codec/codec_ids.h"

namespace codeclibs_test {
namespace {

using namespace codec;

::testing::AssertionResult NearColour(std::uint32_t argb, std::uint32_t expected, int tolerance) {
  // The shifts pick blue, green and red in turn, so a wrong alpha byte passes unnoticed here. With
  // tolerance 6, an expected red of 0xC8 accepts 0xC2 to 0xCE.
  for (int shift : {0, 8, 16}) {
    // Both channels become int before the subtraction, because an unsigned difference below zero
    // would wrap to a huge value.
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
      // right: full cyan, half black. Without a profile of their own both go through the
      // standard SWOP profile (colours 0 here: lcms2's conversion is the reference).
      {"cmyk", cmyk, {255, 0, 0, 255}, {0, 255, 255, 128}, kPixelFormat24bppRGB, 0, 0},
      {"ycck", ycck, {255, 0, 0, 255}, {0, 255, 255, 128}, kPixelFormat24bppRGB, 0, 0},
  };
  const std::vector<std::uint32_t> swop =
      ManagedCmyk(StandardCmykProfileBytes(), {255, 0, 0, 255, 0, 255, 255, 128}, true);
  ASSERT_EQ(swop.size(), 2u);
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
    EXPECT_TRUE(NearColour(argb[16 * 48 + 8], c.left_argb != 0 ? c.left_argb : swop[0], 6));
    EXPECT_TRUE(NearColour(argb[16 * 48 + 40], c.right_argb != 0 ? c.right_argb : swop[1], 6));
  }
}

// The decoder writes each row where a bottom-up picture holds it, over memory it never clears:
// row 0 (the top) lies last, the rows' padding bytes are zero even when the heap hands back
// memory full of an earlier picture's bytes, and the pixels taken over are in memory order.
TEST(JpegDecode, WritesRowsBottomUpWithCleanPadding) {
  struct Case {
    const char* name;
    JpegRecipe recipe;
    int components;
  };
  const Case cases[] = {{"colour", JpegRecipe{}, 3}, {"grey", kGrey, 1}};
  constexpr int kWidth = 37, kHeight = 19;  // rows of 37 or 111 bytes: padding on both
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Top rows dark, bottom rows light, so a picture upside down shows.
    const Bytes file = WriteJpegRows(c.recipe, c.components, kWidth, kHeight, [&](int y, std::uint8_t* row) {
      std::fill(row, row + kWidth * c.components, static_cast<std::uint8_t>(y < kHeight / 2 ? 20 : 230));
    });
    const std::size_t row_bytes = static_cast<std::size_t>(kWidth * c.components);
    const std::size_t stride = (row_bytes + 3) / 4 * 4;
    {
      std::unique_ptr<std::uint8_t[]> spent(new std::uint8_t[stride * kHeight]);
      std::fill(spent.get(), spent.get() + stride * kHeight, std::uint8_t{0xA5});
    }
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &bitmap));
    ASSERT_EQ(bitmap->Stride(), -static_cast<int>(stride));
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = bitmap->Row(y);
      EXPECT_NEAR(row[0], y < kHeight / 2 ? 20 : 230, 8) << "row " << y;
      for (std::size_t i = row_bytes; i < stride; ++i) EXPECT_EQ(row[i], 0) << "row " << y << " byte " << i;
    }
    const std::uint8_t* bottom = bitmap->Row(kHeight - 1);
    const std::unique_ptr<std::uint8_t[]> taken = bitmap->TakePixels();
    EXPECT_EQ(taken.get(), bottom);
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
    // These set the factors of the first component alone. The chroma components stay at 1x1, so
    // the luma factors are the subsampling ratio the decoder should report.
    recipe.h_sampling = c.h;
    recipe.v_sampling = c.v;
    const Bytes file = WriteJpeg(recipe, {10, 20, 30}, {200, 100, 50});
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &bitmap));
    // A JPEG file has no quality field, so the number has to be worked out from the quantisation
    // tables. It is compared exactly because libjpeg built those tables from the same number.
    EXPECT_EQ(bitmap->Metadata().jpeg_quality, c.quality);
    EXPECT_EQ(bitmap->Metadata().jpeg_h_sampling, c.h);
    EXPECT_EQ(bitmap->Metadata().jpeg_v_sampling, c.v);
  }
}

// The length is passed separately because the prefixes contain zero bytes, at which a string
// length would stop short.
Bytes WithPrefix(const char* prefix, std::size_t prefix_bytes, const Bytes& body) {
  Bytes out(prefix, prefix + prefix_bytes);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// An ICC profile split into APP2 chunks of `chunk` bytes, written in the order `order` gives.
std::vector<std::pair<int, Bytes>> IccMarkers(const Bytes& icc, std::size_t chunk, const std::vector<int>& order) {
  std::vector<std::pair<int, Bytes>> markers;
  // Rounds up so that a partial last chunk counts: 150000 bytes in chunks of 60000 give 3. The
  // count comes from the whole profile, not from order, so leaving out a chunk still declares the
  // full number.
  const int count = static_cast<int>((icc.size() + chunk - 1) / chunk);
  for (int seq : order) {
    // Each chunk starts with 14 bytes: the zero-terminated signature, the chunk's number and the
    // total. Chunk plus header must fit the 65533 bytes a marker can carry, and the count must fit
    // one byte.
    Bytes m = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(seq),
               static_cast<std::uint8_t>(count)};
    // Chunk numbers start at 1, so order must stay within 1 to count. Chunk 3 of the 150000-byte
    // profile runs from 120000 to 150000, cut short by the min.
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
  // The 6 bytes are the four letters, the written zero and the literal's own terminator. The 29
  // below likewise takes in the terminator of a 28-character string.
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
  // Both chunks present still declare a total of 3, which is how the gap can be noticed.
  broken.markers = IccMarkers(icc, 60000, {1, 3});
  const Bytes holed = WriteJpeg(broken, {1, 2, 3}, {4, 5, 6});
  ASSERT_STATUS_OK(DecodeJpeg(holed.data(), holed.size(), &bitmap));
  EXPECT_TRUE(bitmap->Metadata().icc.empty());
  // This file has no Exif block, so the orientation is the default 1, and the 6 from the previous
  // decode must not linger.
  EXPECT_EQ(bitmap->Metadata().orientation, 1);
}

TEST(JpegEncode, GradientRoundTripWithDefaults) {
  auto source = Gradient(96, 64, kPixelFormat24bppRGB);
  Status status;
  // Null parameters ask for the encoder's defaults, which the checks below pin down as quality 92
  // with 2x2 luma sampling.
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
  // 45 x 31 is not a multiple of the 8 or 16 pixel block size, so the padding at the right and
  // bottom edges must also agree between layouts.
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
  // Multiplying by 0x010101 copies the index into all three channels, so 0x80 becomes 0x808080. No
  // channel carries into the next because i stays below 256.
  for (std::uint32_t i = 0; i < 256; ++i) palette.Entries[i] = 0xFF000000u | i * 0x010101u;
  source->SetPalette(palette);
  // The largest column is 39, giving 234, so the ramp does not wrap within a byte.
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
  // The second encode sees nothing but the decoded bitmap, so a block lost by either the decoder
  // or the encoder shows up in the comparisons with the source.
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
  // The search starts after the two-byte start marker, and the bound keeps the furthest patched
  // byte, i + 8, inside the file.
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      // High bytes 0xFF and low bytes 0xDC make 65500, the largest side libjpeg accepts, so the
      // refusal has to come from the decoder's own size check. The picture would have
      // 4,290,250,000 pixels, past the range of a signed 32-bit count.
      file[i + 5] = file[i + 7] = 0xFF;
      file[i + 6] = file[i + 8] = 0xDC;
      patched = true;
      break;
    }
  }
  // Without the patch the file would be an ordinary small picture and the test would not exercise
  // the size check.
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
    // Later matches overwrite earlier ones, leaving the last scan. Coded data cannot imitate the
    // marker, because a 0xFF byte there is followed by a stuffed zero.
    if (file[i] == 0xFF && file[i + 1] == 0xDA) last_scan = i;
  }
  ASSERT_GT(last_scan, 0u);
  auto repeated = [&](int copies) {
    // The end marker is dropped here and put back after the copies, otherwise decoding would stop
    // before reaching them. The copied scans can reuse the Huffman table already defined ahead of
    // the original.
    Bytes out(file.begin(), file.end() - 2);
    for (int i = 0; i < copies; ++i) out.insert(out.end(), file.begin() + last_scan, file.end() - 2);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
  };
  std::unique_ptr<Bitmap> bitmap;
  const Bytes some = repeated(20);
  // A moderately long progression must still load, so a scan limit may not be so tight that it
  // rejects 20 extra scans.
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
    // The damage starts a third of the way in and hits every 11th byte. XOR with a nonzero value
    // guarantees that each byte touched really changes.
    for (std::size_t i = corrupt.size() / 3; i < corrupt.size(); i += 11) corrupt[i] ^= 0x5A;
    std::unique_ptr<Bitmap> bitmap;
    const Status status = DecodeJpeg(corrupt.data(), corrupt.size(), &bitmap);
    // Either outcome is acceptable, since libjpeg treats much damage in coded data as a warning
    // and carries on. If a bitmap is returned, it must still have the width from the header.
    if (status == Status::Ok) {
      EXPECT_EQ(bitmap->Width(), 64);
    }
  }
}

}  // namespace
}  // namespace codeclibs_test
