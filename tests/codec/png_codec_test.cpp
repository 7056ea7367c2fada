// The PNG encoder through the PNG decoder: every bitmap layout comes back identical, metadata
// chunks survive byte for byte, and hostile headers and truncated files are refused cleanly.
#include <algorithm>

#include "codec/codeclibs_support.h"
#include "platform/codec/codec_ids.h"

namespace codeclibs_test {
namespace {

using namespace codec;

ColorPalette TestPalette(std::uint32_t count) {
  ColorPalette palette;
  palette.Count = count;
  // Every entry is opaque, and the product is masked to 24 bits so it cannot spill into alpha:
  // entry 1 is 0xFF3B1F07, and entry 5 is 0x1279B23 cut to 0xFF279B23. The odd multiplier keeps
  // the colours of different indexes distinct, so a wrong index shows up as a wrong colour.
  for (std::uint32_t i = 0; i < count; ++i) palette.Entries[i] = 0xFF000000u | (i * 0x3B1F07u & 0xFFFFFFu);
  return palette;
}

// A bitmap of `format` whose bytes follow a pattern that touches every bit; indexed ones get a
// palette as large as their indexes.
std::unique_ptr<Bitmap> Patterned(PixelFormat format, int width = 13, int height = 7) {
  // The default width of 13 makes rows end inside a byte at low depths: 13 pixels take one byte
  // and five bits at 1 bit per pixel, and six and a half bytes at 4.
  auto bitmap = NewBitmap(width, height, format);
  FillBytes(*bitmap, [](std::size_t x, int y) { return static_cast<std::uint8_t>(x * 37 + y * 91 + (x * y) % 7); });
  // A palette of two to the power of the depth (2, 16 or 256 entries) gives every index the
  // pattern can produce a colour, so no pixel points past the palette.
  if (IsIndexedPixelFormat(format)) bitmap->SetPalette(TestPalette(1u << GetPixelFormatSize(format)));
  return bitmap;
}

// Failures are recorded with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value. Callers therefore check the result for null before they use it.
std::unique_ptr<Bitmap> RoundTrip(Encoder encode, Decoder decode, const Bitmap& source,
                                  const EncoderParameters* parameters = nullptr) {
  Status status;
  const Bytes file = EncodeToMemory(encode, source, parameters, &status);
  EXPECT_EQ(status, Status::Ok) << StatusName(status);
  std::unique_ptr<Bitmap> back;
  EXPECT_EQ(decode(file.data(), file.size(), &back), Status::Ok);
  return back;
}

TEST(PngCodec, LosslessRoundTripKeepsFormatAndPixels) {
  // These layouts have a direct PNG counterpart, so the test can demand the same format and bytes
  // back and not merely equal colours.
  constexpr PixelFormat kFormats[] = {kPixelFormat1bppIndexed, kPixelFormat4bppIndexed, kPixelFormat8bppIndexed,
                                      kPixelFormat16bppGrayScale, kPixelFormat24bppRGB, kPixelFormat32bppARGB,
                                      kPixelFormat48bppRGB, kPixelFormat64bppARGB};
  for (PixelFormat format : kFormats) {
    SCOPED_TRACE(std::to_string(format));
    const auto source = Patterned(format);
    const auto back = RoundTrip(EncodePng, DecodePng, *source);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(*source, *back));
    if (IsIndexedPixelFormat(format)) {
      EXPECT_EQ(back->Palette().Count, source->Palette().Count);
      EXPECT_EQ(back->Palette().Entries, source->Palette().Entries);
    }
  }
}

TEST(PngCodec, OtherFormatsWriteTheirColours) {
  // 32-bit RGB drops its fourth byte; premultiplied ARGB comes back straight.
  auto rgb = Patterned(kPixelFormat32bppRGB);
  auto back = RoundTrip(EncodePng, DecodePng, *rgb);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Format(), kPixelFormat24bppRGB);
  // The two bitmaps differ in layout, so they are compared as colours rather than byte by byte.
  EXPECT_EQ(Argb(*back), Argb(*rgb));

  auto premultiplied = NewBitmap(4, 1, kPixelFormat32bppPARGB);
  // Four pixels with alpha 128, 0, 255 and 64, none with a colour value above its alpha, as
  // premultiplied data requires. Going straight divides by alpha: 40 at alpha 128 becomes 40 * 255
  // / 128, about 80.
  const std::uint8_t pixels[] = {40, 60, 80, 128, 0, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30, 64};
  std::memcpy(premultiplied->Row(0), pixels, sizeof(pixels));
  back = RoundTrip(EncodePng, DecodePng, *premultiplied);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Format(), kPixelFormat32bppARGB);
  EXPECT_EQ(Argb(*back), Argb(*premultiplied));
}

TEST(PngCodec, TransparentPaletteDecodesAsArgb) {
  auto source = Patterned(kPixelFormat4bppIndexed);
  ColorPalette palette = source->Palette();
  // The flag is set together with the entries that need it: entry 3 becomes fully transparent and
  // entry 5 half transparent, while the others stay opaque.
  palette.Flags = ColorPalette::kHasAlpha;
  palette.Entries[3] = 0x00123456;
  palette.Entries[5] = 0x80FF0000;
  source->SetPalette(palette);
  const auto back = RoundTrip(EncodePng, DecodePng, *source);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Format(), kPixelFormat32bppARGB);
  EXPECT_EQ(Argb(*back), Argb(*source));
}

TEST(PngCodec, MetadataSurvivesPngToPng) {
  auto source = Patterned(kPixelFormat24bppRGB);
  AttachMetadata(*source, 3000);
  const auto first = RoundTrip(EncodePng, DecodePng, *source);
  ASSERT_NE(first, nullptr);
  // The second trip encodes what the first one decoded, so metadata that the decoder delivers in a
  // form the encoder cannot write again would be lost here.
  const auto second = RoundTrip(EncodePng, DecodePng, *first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Metadata().icc, source->Metadata().icc);
  EXPECT_EQ(second->Metadata().exif, source->Metadata().exif);
  EXPECT_EQ(second->Metadata().xmp, source->Metadata().xmp);
  EXPECT_EQ(second->Metadata().orientation, 6);
}

TEST(PngCodec, SavesThroughTheEncoderList) {
  TempDir dir;
  const auto source = Patterned(kPixelFormat32bppARGB);
  const std::string path = dir.File("out.png");
  ASSERT_STATUS_OK(SaveImageToFile(*source, path.c_str(), kClsidPngEncoder, nullptr));
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(CreateBitmapFromFile(path.c_str(), &back));
  EXPECT_TRUE(SamePixels(*source, *back));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Handles one bit per turn. `0u - (crc & 1u)` is all ones when the low bit is set and zero
    // otherwise, so the polynomial is mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(PngHostile, HugeHeaderIsRefusedQuickly) {
  // A valid file of 1x1 whose IHDR (with a correct CRC) then claims 100000 x 100000.
  Status status;
  Bytes file = EncodeToMemory(EncodePng, *Patterned(kPixelFormat24bppRGB, 1, 1), nullptr, &status);
  ASSERT_STATUS_OK(status);
  // Eight signature bytes, a four-byte length and a four-byte type put the width at 16 and the
  // height at 20. The bytes 00 01 86 A0 are 100000, most significant first.
  for (int at : {16, 20}) {
    file[at] = 0; file[at + 1] = 0x01; file[at + 2] = 0x86; file[at + 3] = 0xA0;
  }
  // A chunk's CRC covers its type and data, here 4 + 13 = 17 bytes from offset 12, and is stored
  // behind them at 29. With a stale CRC the file could be refused for its checksum and the size
  // would never be tested.
  const std::uint32_t crc = Crc32(&file[12], 17);
  for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_STATUS(Status::ValueOverflow, DecodePng(file.data(), file.size(), &bitmap));
  EXPECT_EQ(bitmap, nullptr);
}

TEST(PngHostile, ChunkClaimingMoreThanTheFileHolds) {
  auto source = Patterned(kPixelFormat24bppRGB);
  AttachMetadata(*source, 400);
  Status status;
  const Bytes file = EncodeToMemory(EncodePng, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  // 0x7FFFFFF0 is still below PNG's limit of 2^31 - 1 for a chunk length, so only the end of the
  // file contradicts it.
  const Bytes huge_length = {0x7F, 0xFF, 0xFF, 0xF0};

  // Before the image data: the file is damaged.
  Bytes before = file;
  // The `- 1` leaves the literal's terminating zero out of the search. The length field is the
  // four bytes before the type, hence the copy to `itxt - 4`.
  const auto itxt = std::search(before.begin(), before.end(), std::begin("iTXt"), std::end("iTXt") - 1);
  ASSERT_NE(itxt, before.end());
  std::copy(huge_length.begin(), huge_length.end(), itxt - 4);
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_NE(DecodePng(before.data(), before.size(), &bitmap), Status::Ok);

  // After the image data: the pixels are whole and kept.
  Bytes after(file.begin(), file.end() - 12);  // without IEND
  after.insert(after.end(), huge_length.begin(), huge_length.end());
  after.insert(after.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});
  // The 12 bytes of IEND (length, type and CRC, with no data) are put back, but they fall within
  // what the tEXt chunk claims as its own, so a reader that goes by that length finds no end
  // chunk.
  after.insert(after.end(), file.end() - 12, file.end());
  ASSERT_STATUS_OK(DecodePng(after.data(), after.size(), &bitmap));
  EXPECT_TRUE(SamePixels(*source, *bitmap));
}

TEST(PngHostile, TruncatedFilesFailOrDecodeWhole) {
  PICTORA_NEEDS_CORPUS();
  // By PngSuite's naming these are an RGBA image that is not interlaced, an interlaced palette
  // image and an RGB image with an eXIf chunk, so the cuts fall into differently built files.
  for (const char* name : {"basn6a08.png", "basi3p08.png", "exif2c08.png"}) {
    SCOPED_TRACE(name);
    ExpectTruncationsSafe(DecodePng, ReadFileBytes(CorpusPath(std::string("pngsuite/") + name)), 5);
  }
}

}  // namespace
}  // namespace codeclibs_test
