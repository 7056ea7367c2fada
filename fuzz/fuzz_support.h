// Shared body of the decoder fuzz targets: decode the input, then read every pixel of every
// frame back in 32-bit ARGB (the conversion every caller takes) so that rows a decoder left short
// or a palette index past the palette show up under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codec/codec.h"

namespace fuzz {

using DecodeFunction = codec::Status (*)(const std::uint8_t*, std::size_t, std::unique_ptr<codec::Bitmap>*);
using SniffFunction = bool (*)(const std::uint8_t*, std::size_t);

// Pictures larger than this are decoded but not read back: converting them costs more time per
// input than the fuzzers allow, and the conversion itself meets large pictures in the tests.
constexpr std::uint64_t kMaxTouchedPixels = std::uint64_t{1} << 20;

// Reads the whole bitmap through a conversion lock and folds it into a value the optimiser
// cannot drop. A failed lock is fine (some formats cannot be converted); a crash is not.
inline void TouchPixels(codec::Bitmap& bitmap) {
  if (static_cast<std::uint64_t>(bitmap.Width()) * static_cast<std::uint64_t>(bitmap.Height()) > kMaxTouchedPixels) return;
  codec::BitmapData data;
  if (codec::BitmapLockBits(bitmap, nullptr, codec::kImageLockModeRead, codec::kPixelFormat32bppARGB, &data) !=
      codec::Status::Ok)
    return;
  std::uint32_t fold = 0;
  for (std::uint32_t y = 0; y < data.Height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (std::uint32_t x = 0; x < data.Width * 4; ++x) fold = fold * 31 + row[x];
  }
  codec::BitmapUnlockBits(bitmap, &data);
  volatile std::uint32_t sink = fold;
  (void)sink;
}

// The decoders are handed only what the dispatcher would hand them: content with their magic.
inline int DecodeOne(SniffFunction sniff, DecodeFunction decode, const std::uint8_t* data, std::size_t size) {
  if (!sniff(data, size)) return 0;
  std::unique_ptr<codec::Bitmap> bitmap;
  if (decode(data, size, &bitmap) != codec::Status::Ok || !bitmap) return 0;
  TouchPixels(*bitmap);
  // An animation's frames are whole canvases of the first one's size.
  for (const std::unique_ptr<codec::Bitmap>& frame : bitmap->Frames()) {
    if (!frame || frame->Width() != bitmap->Width() || frame->Height() != bitmap->Height()) __builtin_trap();
    TouchPixels(*frame);
  }
  return 0;
}

}  // namespace fuzz
