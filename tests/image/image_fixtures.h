// Fixtures of the image-layer tests: a unique temporary folder, BMP files written byte by byte,
// and a CRasterImage that opens its inner operations to the test.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/raster_image.h"

#define EXPECT_HR(expected, expr)                                                        \
  do {                                                                                   \
    const HRESULT hr_ = (expr);                                                          \
    EXPECT_EQ(hr_, expected) << #expr << " gave 0x" << std::hex << static_cast<std::uint32_t>(hr_); \
  } while (0)
#define ASSERT_HR_OK(expr)                                                               \
  do {                                                                                   \
    const HRESULT hr_ = (expr);                                                          \
    ASSERT_EQ(hr_, S_OK) << #expr << " gave 0x" << std::hex << static_cast<std::uint32_t>(hr_); \
  } while (0)

namespace image_test {

using Bytes = std::vector<std::uint8_t>;

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-image-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  // Names in `folder`, sorted.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP file: `header_size` 40 (with three masks after it for BI_BITFIELDS) or 108 (v4, masks
// and alpha mask inside the header), `palette` as B,G,R,reserved quads, and `rows` bottom row
// first, each already padded to whole 32-bit words.
struct BmpRecipe {
  int width = 0, height = 0, bit_count = 24;
  std::uint32_t compression = 0;
  std::uint32_t header_size = 40;
  std::uint32_t masks[4] = {};
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB plus the reserved byte on top
  std::vector<Bytes> rows_bottom_up;
};

inline Bytes MakeBmp(const BmpRecipe& recipe) {
  Bytes pixels;
  for (const Bytes& row : recipe.rows_bottom_up) pixels.insert(pixels.end(), row.begin(), row.end());
  const bool masks_after = recipe.header_size == 40 && recipe.compression == 3;
  const std::uint32_t offset =
      14 + recipe.header_size + (masks_after ? 12 : 0) + static_cast<std::uint32_t>(recipe.palette.size()) * 4;
  Bytes b = {'B', 'M'};
  Put32(b, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, recipe.header_size);
  Put32(b, static_cast<std::uint32_t>(recipe.width));
  Put32(b, static_cast<std::uint32_t>(recipe.height));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(recipe.bit_count));
  Put32(b, recipe.compression);
  Put32(b, static_cast<std::uint32_t>(pixels.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, static_cast<std::uint32_t>(recipe.palette.size()));
  Put32(b, 0);
  if (recipe.header_size == 108) {
    for (std::uint32_t m : recipe.masks) Put32(b, m);
    Put32(b, 0x73524742);  // 'sRGB'
    for (int i = 0; i < 12; ++i) Put32(b, 0);  // endpoints and gamma
  } else if (masks_after) {
    for (int i = 0; i < 3; ++i) Put32(b, recipe.masks[i]);
  }
  for (std::uint32_t entry : recipe.palette) Put32(b, entry);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}
inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rows of a picture as the image object holds them, top row first, `bytes` of each.
inline std::vector<Bytes> TopRows(const CRasterImage& image, std::size_t bytes) {
  std::vector<Bytes> rows;
  for (int y = 0; y < image.GetHeight(); ++y) {
    const std::uint8_t* row = image.GetBits() + static_cast<std::ptrdiff_t>(y) * image.GetPitch();
    rows.emplace_back(row, row + bytes);
  }
  return rows;
}

// CRasterImage with its inner operations open to the test.
class TestImage : public CRasterImage {
 public:
  using CRasterImage::AcquireDC;
  using CRasterImage::CopyFromDecoded;
  using CRasterImage::CreateDib;
  using CRasterImage::ReturnDC;
  using CRasterImage::SetColorTable;
  gdi::Dc* HeldDc() const { return Dc.get(); }
  int HeldDcCount() const { return DcRefCount; }
  codec::ImageMetadata& MutableMetadata() { return Metadata; }
};

}  // namespace image_test
