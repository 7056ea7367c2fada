// A fixture with a unique temporary folder (removed after each test) and helpers that write
// generated images with the codec layer's encoders and read files back as 32-bit ARGB pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "platform/codec/codec.h"

// Pixels top row first, each 0xAARRGGBB.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  // Index is y * width + x, so with width 4 the pixel (1, 2) is argb[9]. The cast comes before the
  // multiplication to keep a large product out of int; x and y must lie inside the picture.
  std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t& At(int x, int y) { return argb[static_cast<std::size_t>(y) * width + x]; }
  static Pixels Filled(int width, int height, std::uint32_t argb) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<std::size_t>(width) * height, argb);
    return p;
  }
};

// These four split a 0xAARRGGBB value: 0xFF203040 gives red 0x20, green 0x30, blue 0x40 and alpha
// 0xFF.
inline int Red(std::uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(std::uint32_t c) { return c & 0xFF; }
inline int AlphaOf(std::uint32_t c) { return (c >> 24) & 0xFF; }

// The class id of the encoder for `format` (kImageFormatPNG, ...).
inline codec::Guid EncoderFor(const codec::Guid& format) {
  // The list is fetched in two calls: the first reports the entry count and the size in bytes, the
  // second fills a block of that size. A failed call or an unknown format yields a
  // value-initialised Guid.
  std::uint32_t count = 0, size = 0;
  if (codec::GetImageEncodersSize(&count, &size) != codec::Status::Ok) return {};
  // The extra entry keeps the block non-empty even when the reported size is 0, so data() points
  // at real storage.
  std::vector<std::uint8_t> block(size + sizeof(codec::ImageCodecInfo));
  auto* list = reinterpret_cast<codec::ImageCodecInfo*>(block.data());
  if (codec::GetImageEncoders(count, size, list) != codec::Status::Ok) return {};
  for (std::uint32_t i = 0; i < count; ++i)
    if (list[i].FormatID == format) return list[i].Clsid;
  return {};
}

// Writes `pixels` to `path` in `format`: 24-bit RGB, or 32-bit ARGB when `with_alpha`.
inline bool WriteImage(const std::string& path, const Pixels& pixels, const codec::Guid& format,
                       bool with_alpha = false, int quality = -1) {
  std::unique_ptr<codec::Bitmap> bitmap;
  const codec::PixelFormat pf = with_alpha ? codec::kPixelFormat32bppARGB : codec::kPixelFormat24bppRGB;
  if (codec::Bitmap::Create(pixels.width, pixels.height, pf, &bitmap) != codec::Status::Ok) return false;
  for (int y = 0; y < pixels.height; ++y) {
    std::uint8_t* row = bitmap->Row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t c = pixels.At(x, y);
      if (with_alpha) {
        // Bytes are stored blue first, so 0xFF203040 becomes 40 30 20 FF. ReadImage puts them
        // together in the same order, and the two must stay in step.
        row[4 * x] = Blue(c), row[4 * x + 1] = Green(c), row[4 * x + 2] = Red(c), row[4 * x + 3] = AlphaOf(c);
      } else {
        // Three bytes per pixel leave no room for alpha, so the pixel's top byte is dropped in
        // this format.
        row[3 * x] = Blue(c), row[3 * x + 1] = Green(c), row[3 * x + 2] = Red(c);
      }
    }
  }
  codec::EncoderParameters parameters;
  parameters.quality = quality;
  return codec::SaveImageToFile(*bitmap, path.c_str(), EncoderFor(format), &parameters) == codec::Status::Ok;
}

// Decodes `path` as 32-bit ARGB; width 0 when it does not decode.
inline Pixels ReadImage(const std::string& path) {
  // Stays at width 0 through both early returns, which is how callers recognise a picture that
  // could not be read.
  Pixels out;
  std::unique_ptr<codec::Bitmap> bitmap;
  if (codec::CreateBitmapFromFile(path.c_str(), &bitmap) != codec::Status::Ok) return out;
  codec::BitmapData data;
  if (codec::BitmapLockBits(*bitmap, nullptr, codec::kImageLockModeRead, codec::kPixelFormat32bppARGB, &data) !=
      codec::Status::Ok)
    return out;
  out.width = static_cast<int>(data.Width);
  out.height = static_cast<int>(data.Height);
  out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // Rows are found through Stride, not 4 * width, because a row may occupy more bytes than its
    // pixels need. The cast makes the offset a wide signed product.
    const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < out.width; ++x)
      out.At(x, y) = static_cast<std::uint32_t>(row[4 * x]) | static_cast<std::uint32_t>(row[4 * x + 1]) << 8 |
                     static_cast<std::uint32_t>(row[4 * x + 2]) << 16 | static_cast<std::uint32_t>(row[4 * x + 3]) << 24;
  }
  // Scan0 belongs to the lock, so the pixels have to be copied out before this call.
  codec::BitmapUnlockBits(*bitmap, &data);
  return out;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and its final content is the folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-engine-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Neither path ends in a separator. Tests append "/name" to them and compare the settings with
    // them as text.
    source_ = root_ + "/in";
    target_ = root_ + "/out";
    std::filesystem::create_directory(source_);
    std::filesystem::create_directory(target_);
    settings_.SourceFolder = source_;
    settings_.TargetFolder = target_;
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing,
    // so leftovers in the folder do not fail a test.
    std::filesystem::remove_all(root_, ignored);
  }

  // A PNG in the source folder.
  void AddImage(const std::string& name, const Pixels& pixels) {
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(WriteImage(source_ + "/" + name, pixels, codec::kImageFormatPNG)) << name;
  }
  // Lists the source folder's names as the scan would, for renderer tests that skip the scan.
  void ListFiles(const std::vector<std::string>& names) {
    ReleaseFileList(state_);
    // The head is a nameless node in front of the real ones: the names a and b give head, a, b.
    // Code that walks the list has to start at the head's Next.
    state_.FileListHead = std::make_unique<FileNode>();
    FileNode* tail = state_.FileListHead.get();
    for (const std::string& name : names) {
      tail->Next = std::make_unique<FileNode>();
      tail = tail->Next.get();
      tail->Name = name;
    }
    // Counts the names without the head node, so it is 0 for an empty list although FileListHead
    // is set.
    state_.FoundCount = static_cast<int>(names.size());
  }

  std::string root_, source_, target_;
  StampSettings settings_;
  RunState state_;
};

// A picture whose every pixel differs from its neighbours, so misplaced copies show.
inline Pixels Gradient(int width, int height, int seed = 0) {
  // With seed 0 the pixel (0, 0) is 0xFF000000 and (1, 0) is 0xFF070001: red grows by 7 per
  // column, green by 5 per row and blue by 1 for either. The masks wrap each channel inside its
  // own byte, and alpha stays 0xFF.
  Pixels p = Pixels::Filled(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.At(x, y) = 0xFF000000u | static_cast<std::uint32_t>((x * 7 + seed) & 0xFF) << 16 |
                   static_cast<std::uint32_t>((y * 5 + seed * 3) & 0xFF) << 8 |
                   static_cast<std::uint32_t>((x + y + seed) & 0x7F);
  return p;
}

// The largest channel difference between two colours.
inline int ColourDistance(std::uint32_t a, std::uint32_t b) {
  // Alpha is not compared. The channels become int before the subtraction, as an unsigned
  // difference would wrap. 0xFF102030 against 0xFF132010 differs by 3, 0 and 32, so the distance
  // is 32.
  int d = 0;
  for (int shift : {0, 8, 16}) {
    const int diff = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    d = std::max(d, diff < 0 ? -diff : diff);
  }
  return d;
}
