// Helpers for the codec core tests: status assertions, a unique temporary folder, reference PNG
// renderings read with libpng itself (never through the decoders under test), and pixel access
// through BitmapLockBits.
#pragma once

#include "support/corpus.h"
#include "support/run_unprivileged.h"
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codec/codec.h"

#define ASSERT_CODEC_OK(expr)                                                    \
  do {                                                                           \
    const ::codec::Status status_ = (expr);                                      \
    ASSERT_EQ(status_, ::codec::Status::Ok) << #expr << " gave " << ::codec::StatusName(status_); \
  } while (0)

namespace codec_core_test {

inline std::string CorpusPath(const std::string& relative) {
  return pictora_test::CorpusDir() + "/" + relative;
}

// A picture as straight 8-bit ARGB (0xAARRGGBB), top row first.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a PNG with libpng, every colour type expanded to 16-bit RGBA and each channel scaled to
// 8 bits with rounding. False when the file cannot be read.
inline bool LoadReferencePng(const std::string& path, ArgbImage* image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 8);
  std::vector<png_bytep> pointers(height);
  for (int y = 0; y < height; ++y) pointers[y] = rows.data() + static_cast<std::size_t>(y) * width * 8;
  png_read_image(png, pointers.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  image->width = width;
  image->height = height;
  image->pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < image->pixels.size(); ++i) {
    const std::uint8_t* p = rows.data() + i * 8;
    auto channel = [&](int c) { return ((p[2 * c] << 8 | p[2 * c + 1]) * 255u + 32767u) / 65535u; };
    image->pixels[i] = (channel(3) << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
  }
  return true;
}

// The bitmap's pixels read through BitmapLockBits in 32-bit ARGB.
inline ArgbImage LockArgb(codec::Bitmap& bitmap) {
  ArgbImage image;
  codec::BitmapData data;
  const codec::Status status =
      codec::BitmapLockBits(bitmap, nullptr, codec::kImageLockModeRead, codec::kPixelFormat32bppARGB, &data);
  EXPECT_EQ(status, codec::Status::Ok) << codec::StatusName(status);
  if (status != codec::Status::Ok) return image;
  image.width = static_cast<int>(data.Width);
  image.height = static_cast<int>(data.Height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = row + 4 * x;
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
  }
  EXPECT_EQ(codec::BitmapUnlockBits(bitmap, &data), codec::Status::Ok);
  return image;
}

// Largest per-channel difference between two pictures of the same size; pixels transparent in
// both count as equal whatever their colour. Returns 256 when the sizes differ.
inline int MaxChannelDifference(const ArgbImage& a, const ArgbImage& b, int* first_x = nullptr, int* first_y = nullptr) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      if ((p >> 24) == 0 && (q >> 24) == 0) continue;
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
        if (d > worst) {
          worst = d;
          if (first_x) *first_x = x;
          if (first_y) *first_y = y;
        }
      }
    }
  }
  return worst;
}

// A fixture with a unique temporary folder, removed after each test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-codeccore-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

}  // namespace codec_core_test
