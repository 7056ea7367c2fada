// Pixel conversion through BitmapLockBits, and drawing with Graphics::DrawImage.
#include <cstring>

#include "core_test_support.h"
#include "platform/codec/codec.h"

namespace codec_core_test {
namespace {

using codec::Bitmap;
using codec::BitmapData;
using codec::PixelFormat;
using codec::Status;

// Shared by the tests here that only need a zeroed bitmap. It uses EXPECT, not ASSERT, because
// gtest's fatal assertions can only return from void functions; a failed creation is therefore
// reported but does not stop the caller, which goes on with whatever pointer it got.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, PixelFormat format) {
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_EQ(Bitmap::Create(width, height, format, &bitmap), Status::Ok);
  return bitmap;
}

// Two pixels of each source format in its raw bytes, and what they are in straight ARGB.
struct SourceCase {
  // Sixteen bytes hold two pixels of the widest formats in the table, 64 bits each. Narrower
  // formats fill only the front and leave the rest zero.
  const char* name;
  PixelFormat format;
  std::uint8_t bytes[16];
  std::uint32_t argb[2];
};

constexpr std::uint32_t kPalette[] = {0xFF112233, 0xFF445566, 0xFF8899AA, 0xFFCCDDEE};

// Each row pairs an ordinary value with an edge case. In 0x40 the leftmost pixel is the top bit,
// giving indexes 0 and 1; in 0x23 it is the high nibble, giving 2 and 3. The 555 word 0x4210 has
// 16 in each channel, and 16 * 255 / 31 rounds to 132, 0x84. In 565, green 32 of 63 becomes 130,
// 0x82. For 64bpp PARGB, blue 0x4000 under alpha 0x8000 is one half and comes out as 0x80.
constexpr SourceCase kSources[] = {
    {"1bpp", codec::kPixelFormat1bppIndexed, {0x40}, {0xFF112233, 0xFF445566}},
    {"4bpp", codec::kPixelFormat4bppIndexed, {0x23}, {0xFF8899AA, 0xFFCCDDEE}},
    {"8bpp index past the palette", codec::kPixelFormat8bppIndexed, {2, 200}, {0xFF8899AA, 0xFF000000}},
    {"16bpp grey", codec::kPixelFormat16bppGrayScale, {0xFF, 0xFF, 0x80, 0x80}, {0xFFFFFFFF, 0xFF808080}},
    {"16bpp 555", codec::kPixelFormat16bppRGB555, {0x00, 0x7C, 0x10, 0x42}, {0xFFFF0000, 0xFF848484}},
    {"16bpp 565", codec::kPixelFormat16bppRGB565, {0xE0, 0x07, 0x00, 0x04}, {0xFF00FF00, 0xFF008200}},
    {"16bpp 1555", codec::kPixelFormat16bppARGB1555, {0x1F, 0x80, 0x00, 0x7C}, {0xFF0000FF, 0x00FF0000}},
    {"24bpp", codec::kPixelFormat24bppRGB, {0x01, 0x02, 0x03, 0xFD, 0xFE, 0xFF}, {0xFF030201, 0xFFFFFEFD}},
    {"32bpp RGB ignores its fourth byte", codec::kPixelFormat32bppRGB, {1, 2, 3, 0, 4, 5, 6, 0x7F},
     {0xFF030201, 0xFF060504}},
    {"32bpp ARGB", codec::kPixelFormat32bppARGB, {1, 2, 3, 0x80, 4, 5, 6, 0}, {0x80030201, 0x00060504}},
    // Un-premultiplied with rounding; a colour above its alpha is clamped; alpha 0 is black.
    {"32bpp PARGB", codec::kPixelFormat32bppPARGB, {0x20, 0x40, 0x90, 0x80, 9, 9, 9, 0}, {0x80FF8040, 0x00000000}},
    {"48bpp", codec::kPixelFormat48bppRGB, {0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x01, 0x01, 0x00, 0x00},
     {0xFFFF8000, 0xFF000100}},
    {"64bpp ARGB", codec::kPixelFormat64bppARGB,
     {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
     {0x808000FF, 0xFF000000}},
    {"64bpp PARGB", codec::kPixelFormat64bppPARGB,
     {0x00, 0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
     {0x80FF0080, 0x00000000}},
};

// The palette is set for direct-colour formats too, so one path builds all the cases; only the
// indexed formats depend on it. It has four entries, which is what puts index 200 of the 8bpp case
// past its end.
std::unique_ptr<Bitmap> SourceBitmap(const SourceCase& c) {
  std::unique_ptr<Bitmap> bitmap = MakeBitmap(2, 1, c.format);
  std::memcpy(bitmap->Row(0), c.bytes, codec::RowBytes(2, c.format));
  codec::ColorPalette palette;
  palette.Count = 4;
  std::memcpy(palette.Entries.data(), kPalette, sizeof kPalette);
  bitmap->SetPalette(palette);
  return bitmap;
}

// Computes the expected value independently of the converter. Adding 127 before dividing by 255
// rounds to nearest, and the division binds tighter than the shift, so each channel is reduced
// before it moves into place. For 0x80FF8040 the alpha is 128: red gives 32767 / 255 = 128, green
// 16511 / 255 = 64 and blue 8319 / 255 = 32, so the result is 0x80804020.
std::uint32_t Premultiplied(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  auto p = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return (a << 24) | p(16) | p(8) | p(0);
}

TEST(Convert, EverySourceFormatToEveryLockFormat) {
  for (const SourceCase& c : kSources) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Bitmap> bitmap = SourceBitmap(c);
    // The same bitmap is locked once per target, so each pass must end with its unlock; a lock
    // still held would make the next one fail with WrongState.
    for (PixelFormat target : {codec::kPixelFormat32bppARGB, codec::kPixelFormat32bppRGB,
                               codec::kPixelFormat32bppPARGB, codec::kPixelFormat24bppRGB}) {
      SCOPED_TRACE(std::to_string(target));
      BitmapData data;
      ASSERT_CODEC_OK(codec::BitmapLockBits(*bitmap, nullptr, codec::kImageLockModeRead, target, &data));
      EXPECT_EQ(data.PixelFormat, target);
      EXPECT_EQ(data.Width, 2u);
      const std::uint8_t* p = static_cast<const std::uint8_t*>(data.Scan0);
      // Raw bytes are compared here because an own-format lock need not match the argb column. The
      // 32bpp RGB case keeps its fourth bytes 0 and 0x7F, whereas the column lists both pixels as
      // opaque. The loop below is skipped through its condition in this case.
      if (target == c.format) {
        // The bitmap's own format: its rows as they are, nothing converted.
        EXPECT_EQ(std::memcmp(p, c.bytes, codec::RowBytes(2, target)), 0);
      }
      for (int i = 0; i < 2 && target != c.format; ++i) {
        const std::uint32_t argb = c.argb[i];
        std::uint32_t got = 0, want = 0;
        // Going to 24 bits drops alpha without blending: 0x80030201 is expected as 0x030201. The
        // bytes lie blue, green, red in memory, so they are assembled from the low end up.
        if (target == codec::kPixelFormat24bppRGB) {
          got = p[3 * i] | p[3 * i + 1] << 8 | p[3 * i + 2] << 16;
          want = argb & 0xFFFFFF;
        } else {
          std::memcpy(&got, p + 4 * i, 4);
          // For 32bpp RGB the colour stays straight and only the top byte is forced to 0xFF, so
          // the fully transparent 0x00060504 becomes 0xFF060504 and not black.
          want = target == codec::kPixelFormat32bppARGB  ? argb
                 : target == codec::kPixelFormat32bppRGB ? (argb | 0xFF000000)
                                                         : Premultiplied(argb);
        }
        EXPECT_EQ(got, want) << std::hex << "pixel " << i << " got " << got << " want " << want;
      }
      ASSERT_CODEC_OK(codec::BitmapUnlockBits(*bitmap, &data));
    }
  }
}

TEST(Convert, SixteenBitChannelsRoundToEightBits) {
  std::unique_ptr<Bitmap> bitmap = MakeBitmap(256, 1, codec::kPixelFormat16bppGrayScale);
  for (int v = 0; v < 256; ++v) {
    // Multiplying by 257 repeats the byte in both halves of the word, 0x80 becoming 0x8080, and
    // 255 * 257 = 65535 still fits. Each such word is the exact 16-bit equivalent of an 8-bit
    // level, so all 256 levels must come back unchanged.
    const std::uint16_t word = static_cast<std::uint16_t>(v * 257);
    std::memcpy(bitmap->Row(0) + 2 * v, &word, 2);
  }
  const ArgbImage image = LockArgb(*bitmap);
  // Only the low byte, blue, is checked; the grey row of the source table covers the other
  // channels.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(image.At(v, 0) & 0xFF, static_cast<std::uint32_t>(v));
}

TEST(Convert, OwnFormatLockHandsOutTheBitmapsRows) {
  std::unique_ptr<Bitmap> bitmap = MakeBitmap(5, 4, codec::kPixelFormat24bppRGB);
  BitmapData data;
  // The members are x, y, width and height: three pixels by two rows, starting at column 1 of row
  // 2.
  const codec::Rect rect{1, 2, 3, 2};
  ASSERT_CODEC_OK(codec::BitmapLockBits(*bitmap, &rect, codec::kImageLockModeRead | codec::kImageLockModeWrite,
                                        codec::kPixelFormat24bppRGB, &data));
  // Pointer equality proves that no copy was made. Column 1 at three bytes per pixel gives the
  // offset of 3, and the stride must be the bitmap's own so that the caller can step to the next
  // row.
  EXPECT_EQ(data.Scan0, bitmap->Row(2) + 3);
  EXPECT_EQ(data.Stride, bitmap->Stride());
  EXPECT_EQ(data.Width, 3u);
  EXPECT_EQ(data.Height, 2u);
  // One lock at a time.
  BitmapData second;
  EXPECT_EQ(codec::BitmapLockBits(*bitmap, nullptr, codec::kImageLockModeRead, codec::kPixelFormat24bppRGB, &second),
            Status::WrongState);
  // The refused second lock must leave the first one intact, so this unlock still succeeds. The
  // one after it finds nothing locked.
  ASSERT_CODEC_OK(codec::BitmapUnlockBits(*bitmap, &data));
  EXPECT_EQ(codec::BitmapUnlockBits(*bitmap, &data), Status::WrongState);
}

TEST(Convert, LockRejectsBadRequests) {
  std::unique_ptr<Bitmap> bitmap = MakeBitmap(10, 3, codec::kPixelFormat1bppIndexed);
  BitmapData data;
  // The first rectangle ends at 5 + 6 = 11 in a bitmap 10 wide, and the second has no width. The
  // third lies inside, but its first pixel is bit 3 of a byte, and an own-format lock hands out a
  // byte address, which cannot express that.
  const codec::Rect outside{5, 0, 6, 3}, empty{0, 0, 0, 1}, mid_byte{3, 0, 2, 1};
  for (const codec::Rect& rect : {outside, empty, mid_byte}) {
    EXPECT_EQ(codec::BitmapLockBits(*bitmap, &rect, codec::kImageLockModeRead, codec::kPixelFormat1bppIndexed, &data),
              Status::InvalidParameter);
  }
  // Neither read nor write, and a format a lock cannot convert to.
  EXPECT_EQ(codec::BitmapLockBits(*bitmap, nullptr, 0, codec::kPixelFormat32bppARGB, &data), Status::InvalidParameter);
  EXPECT_EQ(codec::BitmapLockBits(*bitmap, nullptr, codec::kImageLockModeRead, codec::kPixelFormat48bppRGB, &data),
            Status::InvalidParameter);
  // A converted lock of part of the bitmap starts at the rectangle.
  codec::ColorPalette palette;
  palette.Count = 2;
  palette.Entries[0] = 0xFF000000;
  palette.Entries[1] = 0xFFFFFFFF;
  bitmap->SetPalette(palette);
  bitmap->Row(1)[0] = 0x10;  // x = 3 of row 1 is white
  const codec::Rect part{3, 1, 2, 1};
  // Column 3 was refused above in the bitmap's own 1bpp format, but is fine here because the
  // pixels are converted into whole 32-bit values. The lock also shows that none of the rejected
  // requests left the bitmap locked.
  ASSERT_CODEC_OK(codec::BitmapLockBits(*bitmap, &part, codec::kImageLockModeRead, codec::kPixelFormat32bppARGB, &data));
  std::uint32_t pixels[2];
  std::memcpy(pixels, data.Scan0, sizeof pixels);
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[1], 0xFF000000u);
  ASSERT_CODEC_OK(codec::BitmapUnlockBits(*bitmap, &data));
}

TEST(Convert, WritingThroughAConvertedLockReachesTheBitmap) {
  std::unique_ptr<Bitmap> bitmap = MakeBitmap(2, 2, codec::kPixelFormat32bppARGB);
  BitmapData data;
  const codec::Rect rect{1, 1, 1, 1};
  // The lock is write-only and in another format than the bitmap, so what is stored through Scan0
  // has to be converted back. The test looks at the bitmap only after the unlock, when the change
  // must have arrived.
  ASSERT_CODEC_OK(codec::BitmapLockBits(*bitmap, &rect, codec::kImageLockModeWrite, codec::kPixelFormat32bppPARGB, &data));
  const std::uint8_t premultiplied[4] = {0x00, 0x00, 0x40, 0x80};  // half-transparent, straight red 0x80
  std::memcpy(data.Scan0, premultiplied, 4);
  ASSERT_CODEC_OK(codec::BitmapUnlockBits(*bitmap, &data));
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, bitmap->Row(1) + 4, 4);
  // Red 0x40 under alpha 0x80 is 64 * 255 / 128 = 127.5, rounded up to 0x80. The pixel at (0,0)
  // lies outside the locked rectangle and must keep its zero.
  EXPECT_EQ(pixel, 0x80800000u);
  std::memcpy(&pixel, bitmap->Row(0), 4);
  EXPECT_EQ(pixel, 0u);
}

struct DrawCase {
  const char* name;
  PixelFormat target_format;
  std::uint32_t target_pixel;  // raw little-endian value of the target pixel before drawing
  PixelFormat source_format;
  std::uint32_t source_pixel;  // raw value of the source pixel
  std::uint32_t expected;      // raw value of the target pixel after drawing
};

// The mixing cases use alpha 0x80, which is 128 of 255. Red over opaque blue leaves 128 red and
// 127 blue, hence 0x80007F. With both sides at 128, the alpha is 128 + 128 * 127 / 255 = 191.75,
// or 0xC0; red's share of it is 128 / 191.75 of 255, or 0xAA, and blue's is the remaining 0x55.
constexpr DrawCase kDraws[] = {
    {"opaque source replaces", codec::kPixelFormat32bppARGB, 0x80FFFFFF, codec::kPixelFormat32bppRGB, 0x00123456,
     0xFF123456},
    {"alpha over an opaque target", codec::kPixelFormat24bppRGB, 0x0000FF, codec::kPixelFormat32bppARGB, 0x80FF0000,
     0x80007F},
    {"alpha over 32-bit RGB", codec::kPixelFormat32bppRGB, 0xFF0000FF, codec::kPixelFormat32bppARGB, 0x80FF0000,
     0xFF80007F},
    {"alpha over transparent keeps the source", codec::kPixelFormat32bppARGB, 0, codec::kPixelFormat32bppPARGB,
     0x40200000, 0x40800000},
    {"alpha over alpha", codec::kPixelFormat32bppARGB, 0x800000FF, codec::kPixelFormat32bppARGB, 0x80FF0000,
     0xC0AA0055},
    {"transparent source leaves the target", codec::kPixelFormat32bppARGB, 0x11223344, codec::kPixelFormat32bppARGB,
     0x00FFFFFF, 0x11223344},
    {"premultiplied target mixes premultiplied", codec::kPixelFormat32bppPARGB, 0xFF0000FF,
     codec::kPixelFormat32bppARGB, 0x80FF0000, 0xFF80007F},
};

TEST(Convert, DrawImageCompositesStraightAlphaSourceOver) {
  for (const DrawCase& c : kDraws) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Bitmap> target = MakeBitmap(1, 1, c.target_format);
    // Copying RowBytes of the integer takes its low bytes first on a little-endian machine, so a
    // 24-bit target receives just the lower three.
    std::memcpy(target->Row(0), &c.target_pixel, codec::RowBytes(1, c.target_format));
    std::unique_ptr<Bitmap> source = MakeBitmap(1, 1, c.source_format);
    std::memcpy(source->Row(0), &c.source_pixel, codec::RowBytes(1, c.source_format));
    std::unique_ptr<codec::Graphics> graphics;
    ASSERT_CODEC_OK(codec::Graphics::FromImage(target.get(), &graphics));
    ASSERT_CODEC_OK(graphics->DrawImage(*source, 0, 0));
    // Starting from zero matters for the 24-bit target, where only three bytes are read back and
    // the top one must compare as 0.
    std::uint32_t got = 0;
    std::memcpy(&got, target->Row(0), codec::RowBytes(1, c.target_format));
    EXPECT_EQ(got, c.expected) << std::hex << got;
  }
}

TEST(Convert, DrawImageConvertsIndexedAndSixteenBitSourcesOntoABottomUpBuffer) {
  // A caller's bottom-up buffer: the top row is the last in memory and the stride is negative.
  std::uint8_t pixels[2 * 8] = {};
  std::unique_ptr<Bitmap> target;
  // Scan0 addresses the top row, so it points at the second half of the buffer, and the stride of
  // -8 leads from there back to the start for row 1.
  ASSERT_CODEC_OK(Bitmap::FromScan0(2, 2, -8, codec::kPixelFormat32bppARGB, pixels + 8, &target));
  std::unique_ptr<Bitmap> source = MakeBitmap(3, 3, codec::kPixelFormat4bppIndexed);
  codec::ColorPalette palette;
  palette.Count = 4;
  std::memcpy(palette.Entries.data(), kPalette, sizeof kPalette);
  source->SetPalette(palette);
  source->Row(1)[0] = 0x01;  // (1,1) index 1
  source->Row(1)[1] = 0x20;  // (2,1) index 2
  source->Row(2)[0] = 0x03;  // (1,2) index 3
  std::unique_ptr<codec::Graphics> graphics;
  ASSERT_CODEC_OK(codec::Graphics::FromImage(target.get(), &graphics));
  ASSERT_CODEC_OK(graphics->DrawImage(*source, -1, -1));  // clipped: source (1,1) lands on (0,0)
  std::uint32_t got[4];
  std::memcpy(got, pixels, sizeof got);
  EXPECT_EQ(got[2], kPalette[1]);  // top row, last in memory
  EXPECT_EQ(got[3], kPalette[2]);
  EXPECT_EQ(got[0], kPalette[3]);
  // Target (1,1) takes source (2,2), which was never written; a new bitmap is zeroed, so it has
  // index 0.
  EXPECT_EQ(got[1], kPalette[0]);
  // Entirely outside: nothing drawn, still Ok.
  EXPECT_EQ(graphics->DrawImage(*source, 5, 0), Status::Ok);
}

TEST(Convert, GraphicsOnlyOnDrawableFormats) {
  std::unique_ptr<codec::Graphics> graphics;
  for (PixelFormat format : {codec::kPixelFormat8bppIndexed, codec::kPixelFormat16bppRGB565, codec::kPixelFormat48bppRGB}) {
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(1, 1, format);
    EXPECT_EQ(codec::Graphics::FromImage(bitmap.get(), &graphics), Status::InvalidParameter);
  }
  EXPECT_EQ(codec::Graphics::FromImage(nullptr, &graphics), Status::InvalidParameter);
  std::unique_ptr<Bitmap> target = MakeBitmap(2, 2, codec::kPixelFormat32bppARGB);
  ASSERT_CODEC_OK(codec::Graphics::FromImage(target.get(), &graphics));
  // The source is the very bitmap the graphics draws on. Drawing a bitmap onto itself is refused,
  // even in a drawable format.
  EXPECT_EQ(graphics->DrawImage(*target, 1, 1), Status::InvalidParameter);
}

TEST(Convert, BitmapCreationChecksItsArguments) {
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_EQ(Bitmap::Create(0, 1, codec::kPixelFormat24bppRGB, &bitmap), Status::InvalidParameter);
  EXPECT_EQ(Bitmap::Create(1, 1, 0x12345, &bitmap), Status::InvalidParameter);
  EXPECT_EQ(Bitmap::Create(65536, 1, codec::kPixelFormat8bppIndexed, &bitmap), Status::InvalidParameter);
  // Each side alone would be accepted, but the product is 14.4 billion bytes.
  EXPECT_EQ(Bitmap::Create(60000, 60000, codec::kPixelFormat32bppARGB, &bitmap), Status::InvalidParameter);
  ASSERT_CODEC_OK(Bitmap::Create(3, 2, codec::kPixelFormat24bppRGB, &bitmap));
  // Three pixels take 9 bytes, rounded up to 12. The loop below also reads the 3 padding bytes,
  // which must be zero as well.
  EXPECT_EQ(bitmap->Stride(), 12);  // rows in whole 32-bit words
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bitmap->Row(y)[i], 0);
  }
  std::uint8_t buffer[8];
  // A stride of 8 is a whole number of words but shorter than the 9 bytes a row needs.
  EXPECT_EQ(Bitmap::FromScan0(3, 1, 8, codec::kPixelFormat24bppRGB, buffer, &bitmap), Status::InvalidParameter);
  // At four bytes a pixel, 4096 rows come to 1,073,725,440 bytes, just under 2^30, and one more
  // row goes over it. The two calls pin the limit to within a row.
  EXPECT_TRUE(codec::FitsDecodeBudget(65535, 4096, codec::kPixelFormat32bppARGB));
  EXPECT_FALSE(codec::FitsDecodeBudget(65535, 4097, codec::kPixelFormat32bppARGB));
  EXPECT_FALSE(codec::FitsDecodeBudget(0, 1, codec::kPixelFormat1bppIndexed));
}

}  // namespace
// A new picture reads as zeroes also where its memory held an earlier picture: a freed large
// block comes back from the heap with its old pixels resident, and those must be cleared like
// the pages that are handed out fresh.
TEST(Convert, NewBitmapsAreZeroWhereMemoryIsReused) {
  {
    // Freeing one larger mapped block lets the allocator serve the smaller ones from its heap.
    std::unique_ptr<Bitmap> large;
    // This block is 4 MiB, and the bitmaps below take 1,400,000 bytes each, so they stay under its
    // size. It has to be freed before the loop, hence the inner scope.
    ASSERT_CODEC_OK(Bitmap::Create(1024, 1024, codec::kPixelFormat32bppRGB, &large));
  }
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_CODEC_OK(Bitmap::Create(700, 500, codec::kPixelFormat32bppRGB, &bitmap));
    std::size_t nonzero = 0;
    for (int y = 0; y < bitmap->Height(); ++y) {
      const std::uint8_t* row = bitmap->Row(y);
      for (int i = 0; i < bitmap->Stride(); ++i) nonzero += row[i] != 0;
      // Each row is dirtied only after it has been counted, so the next round finds 0xAB wherever
      // its memory is reused and not cleared. The fill spans the full stride, padding included.
      std::memset(bitmap->Row(y), 0xAB, static_cast<std::size_t>(bitmap->Stride()));
    }
    EXPECT_EQ(nonzero, 0u);
  }
}

}  // namespace codec_core_test
