// The ICO decoder on icon files built in the test: the entry it picks, the AND mask and alpha,
// PNG entries, and damaged directories.
#include <png.h>

#include <cstring>

#include "core_test_support.h"
#include "platform/codec/codec.h"

namespace codec_core_test {
namespace {

using codec::Status;

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A DIB entry without file header: the colour rows (from `pixel(x, y)` as 0xAARRGGBB, or as a
// palette index for 8 bits) and an AND mask from `masked(x, y)`, both bottom-up.
std::vector<std::uint8_t> DibEntry(int size, int bits, const std::function<std::uint32_t(int, int)>& pixel,
                                   const std::function<bool(int, int)>& masked, bool with_mask = true) {
  std::vector<std::uint8_t> v;
  const std::uint32_t colours = bits == 8 ? 4 : 0;
  Put32(v, 40);
  Put32(v, size);
  Put32(v, 2 * size);
  Put16(v, 1);
  Put16(v, bits);
  for (int i = 0; i < 4; ++i) Put32(v, 0);
  Put32(v, colours);
  Put32(v, 0);
  const std::uint32_t palette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (std::uint32_t i = 0; i < colours; ++i) Put32(v, palette[i]);
  const int stride = (size * bits + 31) / 32 * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = pixel(x, y);
      if (bits == 8) row[x] = static_cast<std::uint8_t>(p);
      else std::memcpy(row.data() + x * (bits / 8), &p, bits / 8);
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  if (with_mask) {
    const int mask_stride = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
      std::vector<std::uint8_t> row(mask_stride, 0);
      for (int x = 0; x < size; ++x) {
        if (masked(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      v.insert(v.end(), row.begin(), row.end());
    }
  }
  return v;
}

// A PNG of `size` x `size` opaque pixels of one colour, written with libpng.
std::vector<std::uint8_t> PngEntry(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 3);
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
  }
  png_alloc_size_t bytes = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels.data(), 0, nullptr));
  std::vector<std::uint8_t> out(bytes);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels.data(), 0, nullptr));
  out.resize(bytes);
  return out;
}

// An icon file with the given entries; the directory's own size bytes are deliberately left 0
// (meaning 256) so that the decoder must read the entries' real sizes.
std::vector<std::uint8_t> IconFile(const std::vector<std::vector<std::uint8_t>>& entries, std::uint16_t type = 1) {
  std::vector<std::uint8_t> v;
  Put16(v, 0);
  Put16(v, type);
  Put16(v, static_cast<std::uint32_t>(entries.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const auto& e : entries) {
    for (int i = 0; i < 4; ++i) v.push_back(0);
    Put16(v, 1);
    Put16(v, 32);
    Put32(v, static_cast<std::uint32_t>(e.size()));
    Put32(v, offset);
    offset += static_cast<std::uint32_t>(e.size());
  }
  for (const auto& e : entries) v.insert(v.end(), e.begin(), e.end());
  return v;
}

std::unique_ptr<codec::Bitmap> Decode(const std::vector<std::uint8_t>& file, Status expected = Status::Ok) {
  std::unique_ptr<codec::Bitmap> bitmap;
  EXPECT_EQ(codec::CreateBitmapFromMemory(file.data(), file.size(), &bitmap), expected);
  return bitmap;
}

TEST(IcoDecoder, PicksTheLargestEntryAndKeepsItsAlpha) {
  const auto small = DibEntry(16, 8, [](int, int) { return 1u; }, [](int, int) { return false; });
  // 32-bit entry with its own alpha: the mask (all set) must then be ignored.
  const auto large = DibEntry(
      32, 32, [](int x, int y) { return (static_cast<std::uint32_t>(x * 8) << 24) | 0x00FF8000u | y; },
      [](int, int) { return true; });
  const auto bitmap = Decode(IconFile({small, large, small}));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 32);
  EXPECT_EQ(bitmap->Height(), 32);
  EXPECT_EQ(bitmap->Format(), codec::kPixelFormat32bppARGB);
  const ArgbImage image = LockArgb(*bitmap);
  EXPECT_EQ(image.At(0, 0), 0x00FF8000u);
  EXPECT_EQ(image.At(3, 5), 0x18FF8005u);  // top row first
  EXPECT_EQ(image.At(31, 31), 0xF8FF801Fu);
}

TEST(IcoDecoder, TheAndMaskMakesPixelsTransparent) {
  struct MaskCase {
    const char* name;
    int bits;
  };
  for (const MaskCase& c : {MaskCase{"8-bit", 8}, MaskCase{"24-bit", 24}, MaskCase{"32-bit without alpha", 32}}) {
    SCOPED_TRACE(c.name);
    const auto entry = DibEntry(
        8, c.bits, [&](int x, int) { return c.bits == 8 ? static_cast<std::uint32_t>(x % 4) : 0x00123456u; },
        [](int x, int y) { return x == y; });
    const auto bitmap = Decode(IconFile({entry}, c.bits == 24 ? 2 : 1));  // a cursor file too
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Format(), codec::kPixelFormat32bppARGB);
    const ArgbImage image = LockArgb(*bitmap);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image.At(i, i) >> 24, 0u) << i;
    EXPECT_EQ(image.At(1, 0), c.bits == 8 ? 0xFF00FF00u : 0xFF123456u);
    EXPECT_EQ(image.At(2, 5), c.bits == 8 ? 0xFF0000FFu : 0xFF123456u);
  }
}

TEST(IcoDecoder, AnEntryWithoutItsMaskIsOpaque) {
  const auto entry = DibEntry(4, 24, [](int, int) { return 0x00ABCDEFu; }, nullptr, false);
  const auto bitmap = Decode(IconFile({entry}));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(LockArgb(*bitmap).At(3, 3), 0xFFABCDEFu);
}

TEST(IcoDecoder, PngEntriesAreDecodedAsPng) {
  const auto dib = DibEntry(16, 24, [](int, int) { return 0x000000FFu; }, [](int, int) { return false; });
  const auto bitmap = Decode(IconFile({dib, PngEntry(48, 0x10, 0x20, 0x30)}));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 48);
  EXPECT_EQ(LockArgb(*bitmap).At(47, 47), 0xFF102030u);
}

TEST(IcoDecoder, DamagedFilesFail) {
  const auto entry = DibEntry(8, 24, [](int, int) { return 0u; }, [](int, int) { return false; });
  std::vector<std::uint8_t> file = IconFile({entry});
  // The entry reaches past the end of the file.
  std::vector<std::uint8_t> cut(file.begin(), file.end() - 40);
  Decode(cut, Status::GenericError);
  // The entry's offset points outside the file.
  std::vector<std::uint8_t> moved = file;
  moved[18] = 0xFF;
  moved[19] = 0xFF;
  Decode(moved, Status::GenericError);
  // A header whose colour rows do not fit.
  std::vector<std::uint8_t> tall = file;
  tall[22 + 8] = 0x40;  // height 64 of an 8-row entry
  Decode(tall, Status::GenericError);
  // No entries: not an icon at all.
  std::vector<std::uint8_t> none = {0, 0, 1, 0, 0, 0};
  none.resize(22, 0);
  Decode(none, Status::UnknownImageFormat);
  // Every truncation of a good file fails or decodes, never crashes.
  for (std::size_t n = 0; n < file.size(); ++n) {
    std::unique_ptr<codec::Bitmap> bitmap;
    codec::CreateBitmapFromMemory(file.data(), n, &bitmap);
  }
}

TEST(IcoDecoder, NoBytesAreDecodedTwice) {
  const auto good = DibEntry(8, 24, [](int, int) { return 0x00ABCDEFu; }, [](int, int) { return false; });
  // A large PNG whose image data was cut short, listed a thousand times: it is tried once, and
  // the good smaller entry after it still wins.
  std::vector<std::uint8_t> damaged = PngEntry(64, 1, 2, 3);
  damaged.resize(damaged.size() - 20);
  std::vector<std::vector<std::uint8_t>> entries(1000, damaged);
  entries.push_back(good);
  std::vector<std::uint8_t> repeated = IconFile(entries);
  for (std::size_t i = 1; i < 1000; ++i) std::memcpy(&repeated[6 + 16 * i + 12], &repeated[6 + 12], 4);
  const auto bitmap = Decode(repeated);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(LockArgb(*bitmap).At(0, 0), 0xFFABCDEFu);

  // A directory that claims more entries than it holds lies over the picture's bytes: those
  // bytes are not read as a directory and as a picture both.
  std::vector<std::uint8_t> overlapping = IconFile({good});
  overlapping[4] = 3;
  Decode(overlapping, Status::GenericError);
}

}  // namespace
}  // namespace codec_core_test
