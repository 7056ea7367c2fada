// Animations for the tests: a codec bitmap with further frames made from straight-ARGB pixels,
// and every frame of a decoded one read back as straight ARGB.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/codec/pixel_convert.h"

namespace pictora_test {

// One frame: width * height pixels 0xAARRGGBB, row after row.
using FramePixels = std::vector<std::uint32_t>;

// An animation of width x height 32-bit ARGB frames with these delays (milliseconds) and loop
// count (plays; 0 without end). `lossy` says whether the frames come from a lossy coding.
inline std::unique_ptr<codec::Bitmap> MakeAnimation(int width, int height, const std::vector<FramePixels>& frames,
                                                    const std::vector<int>& delays_ms, int loop_count,
                                                    bool lossy = false) {
  std::vector<std::unique_ptr<codec::Bitmap>> bitmaps;
  for (const FramePixels& pixels : frames) {
    std::unique_ptr<codec::Bitmap> bitmap;
    if (codec::Bitmap::Create(width, height, codec::kPixelFormat32bppARGB, &bitmap) != codec::Status::Ok) return nullptr;
    for (int y = 0; y < height; ++y)
      codec::WriteRowArgb(pixels.data() + static_cast<std::size_t>(y) * width, width, codec::kPixelFormat32bppARGB,
                          bitmap->Row(y));
    bitmaps.push_back(std::move(bitmap));
  }
  if (bitmaps.empty()) return nullptr;
  std::unique_ptr<codec::Bitmap> first = std::move(bitmaps.front());
  bitmaps.erase(bitmaps.begin());
  first->Frames() = std::move(bitmaps);
  first->Metadata().frame_delays_ms = delays_ms;
  first->Metadata().loop_count = loop_count;
  first->Metadata().lossy = lossy;
  return first;
}

// Every frame of `first` (itself, then its Frames()) as straight ARGB.
inline std::vector<FramePixels> FramesOf(const codec::Bitmap& first) {
  std::vector<FramePixels> frames;
  for (std::size_t k = 0; k <= first.Frames().size(); ++k) {
    const codec::Bitmap& frame = k == 0 ? first : *first.Frames()[k - 1];
    FramePixels pixels(static_cast<std::size_t>(frame.Width()) * frame.Height());
    for (int y = 0; y < frame.Height(); ++y)
      codec::ReadRowArgb(frame, y, 0, frame.Width(), pixels.data() + static_cast<std::size_t>(y) * frame.Width());
    frames.push_back(std::move(pixels));
  }
  return frames;
}

// A pixel as GIF can show it: transparent (0) below alpha 128, opaque otherwise.
inline std::uint32_t AsGifShows(std::uint32_t argb) { return (argb >> 24) < 128 ? 0 : argb | 0xFF000000u; }

}  // namespace pictora_test
