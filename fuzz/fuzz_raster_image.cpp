// libFuzzer target: CRasterImage::Load of an arbitrary file, then Save of the picture to every
// encoder (BMP, JPEG, PNG, GIF, TIFF, WebP) by extension; an animation comes back from GIF with
// every frame. The files live in one private folder under $TMPDIR made at start-up; each save
// replaces the last, so the folder stays small.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "image/raster_image.h"
#include "platform/codec/guid.h"

namespace {

// Saving a large picture six times is legitimately slower than the per-input time limit; such a
// picture still goes through the whole load, and the encoders meet large pictures in the tests.
constexpr long long kMaxSavedPixels = 1 << 16;
// Sides past what WebP can hold make only that save fail.
constexpr int kMaxWebpSide = 16383;

const std::string& WorkFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = WorkFolder() + "/input";
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr) ::abort();
  if (size != 0 && std::fwrite(data, 1, size, file) != size) ::abort();
  std::fclose(file);

  CRasterImage image;
  if (FAILED(image.Load(input.c_str()))) return 0;
  if (static_cast<long long>(image.GetWidth()) * image.GetHeight() * image.GetFrameCount() > kMaxSavedPixels) return 0;
  for (const char* extension : {".bmp", ".jpg", ".png", ".gif", ".tif", ".webp"}) {
    const std::string output = WorkFolder() + "/output" + extension;
    const bool gif = std::string(extension) == ".gif", webp = std::string(extension) == ".webp";
    if (webp && (image.GetWidth() > kMaxWebpSide || image.GetHeight() > kMaxWebpSide)) continue;
    // An animation past the decode budget loaded as its first frame, which the formats that
    // hold animations refuse to write in its place.
    if ((gif || webp) && image.GetMetadata().animation_dropped) {
      if (SUCCEEDED(image.Save(output.c_str(), codec::kGuidNull))) ::abort();
      continue;
    }
    // A picture that loaded must save: every encoder takes every format the loader produces.
    if (FAILED(image.Save(output.c_str(), codec::kGuidNull))) ::abort();
    CRasterImage again;
    if (FAILED(again.Load(output.c_str()))) ::abort();
    if (again.GetWidth() != image.GetWidth() || again.GetHeight() != image.GetHeight()) ::abort();
    if (gif && again.GetFrameCount() != image.GetFrameCount()) ::abort();
  }
  return 0;
}
