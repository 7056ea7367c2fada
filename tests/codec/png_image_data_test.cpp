// The PNG encoder's image data: on one thread the file is byte for byte what libpng writes from
// the same rows at the same level, and in bands on several threads it is one valid zlib stream
// (Adler-32 included) that libpng decodes to the same pixels, within 3 % of the one-thread size.
#include <png.h>
#include <zlib.h>

#include <algorithm>

#include "codec/codeclibs_support.h"
#include "platform/codec/png_image_data.h"

namespace codeclibs_test {
namespace {

using namespace codec;

// Sensor-like rows: smooth shading, texture and noise, so that every filter wins somewhere.
std::unique_ptr<Bitmap> Photo(int width, int height, PixelFormat format) {
  auto bitmap = NewBitmap(width, height, format);
  std::uint32_t seed = 7;
  FillBytes(*bitmap, [&seed](std::size_t x, int y) {
    seed = seed * 1664525u + 1013904223u;
    const int shade = static_cast<int>((x * 3 + static_cast<std::size_t>(y) * 2) % 256);
    const int texture = static_cast<int>((x * x + static_cast<std::size_t>(y) * 7) % 23);
    return static_cast<std::uint8_t>(shade + texture + static_cast<int>(seed >> 29));
  });
  if (IsIndexedPixelFormat(format)) {
    // The bits past a row's last index are zero, as libpng reads them back.
    const std::size_t bits = static_cast<std::size_t>(width) * GetPixelFormatSize(format);
    if (bits % 8 != 0) {
      for (int y = 0; y < height; ++y) bitmap->Row(y)[bits / 8] &= static_cast<std::uint8_t>(0xFF00u >> (bits % 8));
    }
    ColorPalette palette;
    palette.Count = 1u << GetPixelFormatSize(format);
    for (std::uint32_t i = 0; i < palette.Count; ++i) palette.Entries[i] = 0xFF000000u | i * 0x010203u;
    bitmap->SetPalette(palette);
  }
  return bitmap;
}

struct Reader {
  const Bytes* file;
  std::size_t pos;
};

// The file libpng writes from the rows and header chunks of `file` (read back with libpng, no
// transformation) at zlib level 3 with its default filters and zlib `strategy` (libpng's own
// by default); empty when libpng refuses `file`.
Bytes LibpngRewrite(const Bytes& file, int strategy = -1) {
  Reader reader{&file, 0};
  png_structp in = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop in_info = png_create_info_struct(in);
  png_structp out = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop out_info = png_create_info_struct(out);
  Bytes written;
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  const auto done = [&] {
    png_destroy_read_struct(&in, &in_info, nullptr);
    png_destroy_write_struct(&out, &out_info);
  };
  if (setjmp(png_jmpbuf(in))) {
    done();
    return {};
  }
  if (setjmp(png_jmpbuf(out))) {
    done();
    return {};
  }
  png_set_read_fn(in, &reader, [](png_structp p, png_bytep data, std::size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (n > r->file->size() - r->pos) png_error(p, "eof");
    std::memcpy(data, r->file->data() + r->pos, n);
    r->pos += n;
  });
  png_read_info(in, in_info);
  const png_uint_32 width = png_get_image_width(in, in_info), height = png_get_image_height(in, in_info);
  const std::size_t row_bytes = png_get_rowbytes(in, in_info);
  pixels.resize(row_bytes * height);
  for (png_uint_32 y = 0; y < height; ++y) rows.push_back(pixels.data() + row_bytes * y);
  png_read_image(in, rows.data());

  png_set_write_fn(out, &written, [](png_structp p, png_bytep data, std::size_t n) {
    auto* w = static_cast<Bytes*>(png_get_io_ptr(p));
    w->insert(w->end(), data, data + n);
  }, nullptr);
  png_set_compression_level(out, 3);
  if (strategy >= 0) png_set_compression_strategy(out, strategy);
  png_set_IHDR(out, out_info, width, height, png_get_bit_depth(in, in_info), png_get_color_type(in, in_info),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(in, in_info, &palette, &count) == PNG_INFO_PLTE) png_set_PLTE(out, out_info, palette, count);
  png_write_info(out, out_info);
  png_write_image(out, rows.data());
  png_write_end(out, out_info);
  done();
  return written;
}

// The concatenated IDAT data of `file` inflated with zlib: whether it is one whole stream with
// a correct Adler-32 and nothing after it, and how many bytes it holds.
bool InflatesWhole(const Bytes& file, std::uint64_t* inflated) {
  Bytes stream;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = std::uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      stream.insert(stream.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  std::vector<std::uint8_t> sink(1 << 16);
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  *inflated = 0;
  while (result == Z_OK) {
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    result = inflate(&z, Z_NO_FLUSH);
    *inflated += sink.size() - z.avail_out;
  }
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

TEST(PngImageData, OneThreadWritesWhatLibpngWrites) {
  struct Case {
    PixelFormat format;
    int width, height;
  };
  // Every layout; tiny pictures (a narrowed window), one past libpng's 16 KiB narrowing and
  // one of several IDAT chunks.
  constexpr Case kCases[] = {
      {kPixelFormat24bppRGB, 5, 3},        {kPixelFormat24bppRGB, 97, 61},   {kPixelFormat24bppRGB, 400, 300},
      {kPixelFormat32bppARGB, 61, 47},     {kPixelFormat32bppRGB, 33, 20},   {kPixelFormat48bppRGB, 40, 31},
      {kPixelFormat64bppARGB, 29, 23},     {kPixelFormat16bppGrayScale, 71, 9}, {kPixelFormat8bppIndexed, 90, 70},
      {kPixelFormat4bppIndexed, 37, 11},   {kPixelFormat1bppIndexed, 130, 17},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto source = Photo(c.width, c.height, c.format);
    Status status;
    const Bytes file = EncodeToMemory(EncodePng, *source, nullptr, &status);
    ASSERT_EQ(status, Status::Ok);
    const Bytes reference = LibpngRewrite(file);
    ASSERT_FALSE(reference.empty());
    EXPECT_TRUE(file == reference) << file.size() << " bytes against libpng's " << reference.size();
  }
}

// `threads` > 0: exactly that many; < 0: EncodePng itself, told to take at most -threads.
Bytes EncodeWithThreads(const Bitmap& source, int threads) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  EncoderParameters capped;
  capped.threads = -threads;
  EXPECT_EQ(threads > 0 ? EncodePngWithLevel(source, 3, file, threads) : EncodePng(source, &capped, file), Status::Ok);
  std::fclose(file);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST(PngImageData, BandsOnThreadsMakeOneValidStream) {
  struct Case {
    PixelFormat format;
    int width, height, threads;
    std::size_t pixel_bytes;
    int bands;
  };
  // Rows of 5400 bytes (a band's dictionary reaches back over several rows), rows of 36000
  // (over part of one), RGBA, and more bands than threads (three rounds); every band between 2
  // and 4 MiB of filtered rows.
  constexpr Case kCases[] = {
      {kPixelFormat24bppRGB, 1800, 1700, 4, 3, 4},
      {kPixelFormat24bppRGB, 12000, 200, 8, 3, 3},
      {kPixelFormat32bppARGB, 1500, 1000, 15, 4, 2},
      {kPixelFormat24bppRGB, 3000, 2300, 2, 3, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto source = Photo(c.width, c.height, c.format);
    PngImageDataShape shape;
    shape.height = c.height;
    shape.row_bytes = static_cast<std::size_t>(c.width) * c.pixel_bytes;
    shape.pixel_bytes = c.pixel_bytes;
    ASSERT_EQ(PngBandCount(shape, c.threads), c.bands);

    const Bytes one = EncodeWithThreads(*source, 1);
    const Bytes banded = EncodeWithThreads(*source, c.threads);
    EXPECT_NE(one, banded);
    // A run of one job codes its pictures on one thread, whatever the cores.
    EXPECT_EQ(EncodeWithThreads(*source, -1), one);
    for (const Bytes* file : {&one, &banded}) {
      std::uint64_t inflated = 0;
      EXPECT_TRUE(InflatesWhole(*file, &inflated));
      EXPECT_EQ(inflated, static_cast<std::uint64_t>(c.height) * (shape.row_bytes + 1));
      std::unique_ptr<Bitmap> back;
      ASSERT_EQ(DecodePng(file->data(), file->size(), &back), Status::Ok);
      EXPECT_TRUE(SamePixels(*source, *back));
    }
    EXPECT_LE(banded.size(), one.size() * 103 / 100);
    // One thread writes what libpng writes with one of the two strategies.
    EXPECT_TRUE(one == LibpngRewrite(one, Z_FILTERED) || one == LibpngRewrite(one, Z_RLE));
  }
}

// A page of text: words of pseudo-random glyphs (8 x 12 cells of a 26-letter alphabet) in
// lines on white, the kind of picture whose rows repeat far back.
std::unique_ptr<Bitmap> TextPage(int width, int height) {
  auto page = NewBitmap(width, height, kPixelFormat24bppRGB);
  FillBytes(*page, [](std::size_t, int) { return std::uint8_t{255}; });
  std::uint32_t seed = 3;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::uint16_t glyphs[26][12];
  for (auto& glyph : glyphs) {
    for (auto& line : glyph) line = static_cast<std::uint16_t>(next(256));
  }
  for (int top = 10; top + 12 < height; top += 20) {
    for (int left = 10; left + 8 < width;) {
      const std::uint32_t letters = 2 + next(7);
      for (std::uint32_t l = 0; l < letters && left + 8 < width; ++l, left += 9) {
        const auto& glyph = glyphs[next(26)];
        for (int y = 0; y < 12; ++y) {
          for (int x = 0; x < 8; ++x) {
            if ((glyph[y] >> x & 1) == 0) continue;
            std::memset(page->Row(top + y) + 3 * (left + x), 20, 3);
          }
        }
      }
      left += 9;
    }
  }
  return page;
}

TEST(PngImageData, StrategyCodesNoLargerThanTheBetterOfLibpngs) {
  // 1000 x 700 RGB: 2.1 MB of filtered rows, past the size where the strategy is chosen.
  const std::unique_ptr<Bitmap> pictures[] = {Photo(1000, 700, kPixelFormat24bppRGB), TextPage(1000, 700)};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(&picture == &pictures[0] ? "photograph" : "text");
    const Bytes ours = EncodeWithThreads(*picture, 1);
    const std::size_t filtered = LibpngRewrite(ours, Z_FILTERED).size();
    const std::size_t rle = LibpngRewrite(ours, Z_RLE).size();
    EXPECT_LE(ours.size(), std::min(filtered, rle) * 103 / 100) << filtered << " with Z_FILTERED, " << rle << " with Z_RLE";
  }
}

}  // namespace
}  // namespace codeclibs_test
