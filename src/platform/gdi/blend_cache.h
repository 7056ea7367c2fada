// Resampled overlays kept for reuse: blending the same source rectangle through the same matrix,
// fractional offset and weights again (the copies of a tiled grid, the same picture on the next
// image) costs only the mixing. One cache per thread, bounded in bytes. Internal to the drawing
// layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/blend_sampler.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/pixel_rows.h"

namespace gdi::blend {

// A resampled overlay: premultiplied pixels over `box` (device pixels relative to the whole-pixel
// part of the placement), with the span of non-zero weight of each row.
struct Overlay {
  Box box;
  std::unique_ptr<pixel::Premul[]> pixels;  // box width × height, row after row
  std::vector<int> first, last;  // per row, columns relative to box.left; first == last: empty
  std::size_t Bytes() const {
    return static_cast<std::size_t>(box.Area()) * sizeof(pixel::Premul) + 2 * first.size() * sizeof(int);
  }
};

// What decides an overlay's pixels. `map` holds the matrix and only the fractional offset.
struct OverlayKey {
  const DibSection* source = nullptr;
  std::uint64_t generation = 0;
  RECT area;
  Affine map;
  std::uint8_t alpha = 0;
  bool source_alpha = false;
};

// Largest overlay worth keeping, and the most the cache of one thread holds.
inline constexpr std::size_t kMaxCachedOverlayBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxCacheBytes = std::size_t{64} << 20;

// The overlay stored for `key` when `source` is still the same live bitmap, else null.
std::shared_ptr<const Overlay> FindOverlay(const OverlayKey& key, const HBITMAP& source);
// Keeps `overlay` for `key`, dropping the least recently used ones past the byte bound.
void StoreOverlay(const OverlayKey& key, const HBITMAP& source, std::shared_ptr<const Overlay> overlay);

}  // namespace gdi::blend
