// The GIF decoder on files written here with giflib (offset, interlaced and transparent first
// frames) and the GIF encoder through a decode of its output.
#include <gif_lib.h>

#include "codec/codeclibs_support.h"

namespace codeclibs_test {
namespace {

using namespace codec;

// Filled by position in the tests: {10, 8, 2, 3, 5, 4, true, 5} is a 10 x 8 screen with a 5 x 4
// frame at (2,3), interlaced, with index 5 transparent.
struct FrameRecipe {
  int screen_width, screen_height;
  int left, top, width, height;
  bool interlaced;
  int transparent;  // -1: no control block
};

// A GIF with one frame whose pixel (x, y) has index (x + 2 * y) % 8, written in stored order (the
// interlace passes, when interlaced). Palette entry i has the bytes i * 0x10, i * 0x20, i * 0x30.
Bytes WriteGif(const FrameRecipe& recipe) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // The stream grows a malloc'd buffer. The pointer and size are dependable only after a flush or
  // close, so the bytes are copied out after fclose, and the buffer is then released with free.
  std::FILE* file = open_memstream(&buffer, &size);
  int error = 0;
  GifFileType* gif = EGifOpen(file, [](GifFileType* g, const GifByteType* data, int n) {
    return static_cast<int>(std::fwrite(data, 1, n, static_cast<std::FILE*>(g->UserData)));
  }, &error);
  GifColorType colours[8];
  // The cast to a byte wraps large products: entry 7 has blue 7 * 0x30 = 0x150, stored as 0x50.
  // Expected colours have to be masked in the same way.
  for (int i = 0; i < 8; ++i) colours[i] = {GifByteType(i * 0x10), GifByteType(i * 0x20), GifByteType(i * 0x30)};
  ColorMapObject* map = GifMakeMapObject(8, colours);
  // Control blocks belong to GIF89, and the version goes out with the screen descriptor, so this
  // call must come before it.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, recipe.screen_width, recipe.screen_height, 3, 0, map);
  // A control block applies to the image that follows it, so it has to be written before the image
  // descriptor.
  if (recipe.transparent >= 0) {
    GraphicsControlBlock control{};
    control.TransparentColor = recipe.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  }
  EGifPutImageDesc(gif, recipe.left, recipe.top, recipe.width, recipe.height, recipe.interlaced, nullptr);
  std::vector<int> order;
  // The interlace argument only sets a flag in the file; giflib writes lines in the order it is
  // given them. The passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2, so a frame of
  // 4 rows is stored as 0, 2, 1, 3.
  if (recipe.interlaced) {
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = (int[]){0, 4, 2, 1}[pass]; y < recipe.height; y += (int[]){8, 8, 4, 2}[pass]) order.push_back(y);
    }
  } else {
    for (int y = 0; y < recipe.height; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(recipe.width);
  for (int y : order) {
    for (int x = 0; x < recipe.width; ++x) line[x] = static_cast<GifPixelType>((x + 2 * y) % 8);
    EGifPutLine(gif, line.data(), recipe.width);
  }
  // Closing the GIF writes its trailer through the callback, so the stream must still be open
  // here. The colour map is freed separately because the screen descriptor took its own copy.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  std::fclose(file);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST(GifDecode, CoveringFrameStaysIndexedAndDeinterlaced) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    // The frame has the size of the screen and no transparent index, so nothing needs alpha and
    // the indexes can be kept. Nineteen rows give all four interlace passes several rows to put
    // back in place.
    const Bytes file = WriteGif({7, 19, 0, 0, 7, 19, interlaced, -1});
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &bitmap));
    ASSERT_EQ(bitmap->Format(), kPixelFormat8bppIndexed);
    EXPECT_EQ(bitmap->Palette().Count, 8u);
    EXPECT_EQ(bitmap->Palette().Entries[3], 0xFF306090u);
    for (int y = 0; y < 19; ++y) {
      for (int x = 0; x < 7; ++x) ASSERT_EQ(bitmap->Row(y)[x], (x + 2 * y) % 8) << x << "," << y;
    }
  }
}

TEST(GifDecode, OffsetOrTransparentFrameBecomesArgb) {
  const Bytes file = WriteGif({10, 8, 2, 3, 5, 4, true, 5});
  std::unique_ptr<Bitmap> bitmap;
  ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &bitmap));
  ASSERT_EQ(bitmap->Format(), kPixelFormat32bppARGB);
  ASSERT_EQ(bitmap->Width(), 10);
  ASSERT_EQ(bitmap->Height(), 8);
  const auto argb = Argb(*bitmap);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
      // Indexes count from the frame's corner, not the screen's: (3,5) is frame pixel (1,2), so 1
      // + 2 * 2 = 5, the transparent index. Outside the frame the -1 yields a meaningless colour,
      // which the expected value then discards.
      const int index = inside ? (x - 2 + 2 * (y - 3)) % 8 : -1;
      const std::uint32_t colour = std::uint32_t(index * 0x10 & 0xFF) << 16 | std::uint32_t(index * 0x20 & 0xFF) << 8 |
                                   std::uint32_t(index * 0x30 & 0xFF);
      const std::uint32_t expected = (!inside || index == 5) ? 0u : 0xFF000000u | colour;
      ASSERT_EQ(argb[y * 10 + x], expected) << x << "," << y;
    }
  }
}

TEST(GifEncode, IndexedBitmapsKeepIndexesAndPalette) {
  for (PixelFormat format : {kPixelFormat8bppIndexed, kPixelFormat4bppIndexed, kPixelFormat1bppIndexed}) {
    SCOPED_TRACE(format);
    const int bits = GetPixelFormatSize(format);
    auto source = NewBitmap(11, 6, format);
    ColorPalette palette;
    palette.Count = 1u << bits;
    // The multiplier is four times an odd number, so even 256 entries stay distinct modulo 2^24
    // and a swapped index would show up as a wrong colour.
    for (std::uint32_t i = 0; i < palette.Count; ++i) palette.Entries[i] = 0xFF000000u | (i * 0x0A0B0Cu & 0xFFFFFF);
    source->SetPalette(palette);
    FillBytes(*source, [](std::size_t x, int y) { return static_cast<std::uint8_t>(x * 29 + y * 53); });
    Status status;
    const Bytes file = EncodeToMemory(EncodeGif, *source, nullptr, &status);
    ASSERT_STATUS_OK(status);
    std::unique_ptr<Bitmap> back;
    ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &back));
    ASSERT_EQ(back->Format(), kPixelFormat8bppIndexed);
    EXPECT_EQ(back->Palette().Count, palette.Count < 2 ? 2 : palette.Count);
    // The decoder returns 8bpp whatever depth went in, so the rows cannot be compared byte by
    // byte; the resolved colours can.
    EXPECT_EQ(Argb(*back), Argb(*source));
  }
}

TEST(GifEncode, FewColoursAreExactAndAlphaGetsOneIndex) {
  auto source = NewBitmap(16, 16, kPixelFormat32bppARGB);
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(source->Row(y));
    // The opaque pixels number 204, each with its own colour since the multiplier is odd. One
    // index for the 52 faint pixels makes 205, which fits a 256-entry palette, so no colour may
    // change.
    for (int x = 0; x < 16; ++x) row[x] = (x + y) % 5 == 0 ? 0x10FFFFFFu : 0xFF000000u | ((x * 16 + y) * 0x010307u & 0xFFFFFF);
  }
  Status status;
  const Bytes file = EncodeToMemory(EncodeGif, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &back));
  ASSERT_EQ(back->Format(), kPixelFormat32bppARGB);
  const auto before = Argb(*source), after = Argb(*back);
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The faint pixels have alpha 0x10 and come back as plain zero, their white lost, because GIF
    // transparency is all or nothing.
    ASSERT_EQ(after[i], (before[i] >> 24) < 128 ? 0u : before[i]) << i;
  }
}

TEST(GifEncode, ManyColoursAreQuantisedClosely) {
  const auto source = Gradient(120, 80, kPixelFormat24bppRGB);
  Status status;
  const Bytes file = EncodeToMemory(EncodeGif, *source, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &back));
  EXPECT_EQ(back->Format(), kPixelFormat8bppIndexed);
  // A GIF palette holds at most 256 colours, so the result is held to error bounds and not to
  // equality.
  const ErrorStats error = ColourError(*source, *back);
  EXPECT_LT(error.mean, 5.0);
  EXPECT_LT(error.max, 48);
}

TEST(GifHostile, HugeScreenIsRefusedAndTruncationsAreSafe) {
  // Screen and frame of 65535 x 65535 with a two-colour map and a few bytes of image data.
  const Bytes file = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                      0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
  std::unique_ptr<Bitmap> bitmap;
  // These 35 bytes declare over four billion pixels. The refusal must come as an overflow status,
  // with the output pointer still null.
  EXPECT_STATUS(Status::ValueOverflow, DecodeGif(file.data(), file.size(), &bitmap));
  EXPECT_EQ(bitmap, nullptr);
  // An offset, interlaced frame with a transparent index takes the cut files through the ARGB path
  // as well as the control block.
  ExpectTruncationsSafe(DecodeGif, WriteGif({12, 9, 1, 1, 10, 7, true, 2}), 3);
}

}  // namespace
}  // namespace codeclibs_test
