// Graphics: drawing one bitmap onto another, converting formats and compositing alpha.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/pixel_convert.h"

namespace codec {
namespace {

// Straight-alpha "source over" of one pixel onto a straight destination pixel.
std::uint32_t SourceOver(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t sa = src >> 24;
  if (sa == 0xFF) return src;
  // From here on the source alpha is above zero, so `fa` cannot be zero when it divides below.
  if (sa == 0) return dst;
  const std::uint32_t da = dst >> 24;
  // A fully transparent destination contributes no colour, whatever its RGB bytes hold.
  if (da == 0) return src;
  const double fs = sa / 255.0;
  // The destination counts for what the source lets through. With source alpha 128 over an opaque
  // pixel, fs is about 0.502 and fd about 0.498, so channels 200 and 100 mix to 150.
  const double fd = da / 255.0 * (1.0 - fs);
  const double fa = fs + fd;
  std::uint32_t result = static_cast<std::uint32_t>(std::lround(fa * 255.0)) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double c = (((src >> shift) & 0xFF) * fs + ((dst >> shift) & 0xFF) * fd) / fa;
    result |= static_cast<std::uint32_t>(std::clamp<long>(std::lround(c), 0, 255)) << shift;
  }
  return result;
}

// The same for a premultiplied destination pixel, mixed premultiplied so that nothing is lost by
// un-premultiplying the destination.
void SourceOverPremultiplied(std::uint32_t src, std::uint8_t* dst) {
  const std::uint32_t sa = src >> 24;
  if (sa == 0) return;
  // The share of the destination that stays, in 255ths. Adding 127 before each division rounds to
  // nearest: 100 with a keep of 127 gives 12827 / 255 = 50.
  const std::uint32_t keep = 255 - sa;
  const std::uint32_t sb = Premultiply(src & 0xFF, sa), sg = Premultiply((src >> 8) & 0xFF, sa),
                      sr = Premultiply((src >> 16) & 0xFF, sa);
  dst[0] = static_cast<std::uint8_t>(sb + (dst[0] * keep + 127) / 255);
  dst[1] = static_cast<std::uint8_t>(sg + (dst[1] * keep + 127) / 255);
  dst[2] = static_cast<std::uint8_t>(sr + (dst[2] * keep + 127) / 255);
  // An opaque destination stays opaque, since 255 * keep / 255 gives back exactly what `sa` lacks
  // to 255.
  dst[3] = static_cast<std::uint8_t>(sa + (dst[3] * keep + 127) / 255);
}

}  // namespace

Status Graphics::FromImage(Bitmap* target, std::unique_ptr<Graphics>* out) {
  // The null tests come first because the format is read through `target`.
  if (target == nullptr || out == nullptr || !IsWritablePixelFormat(target->Format())) {
    return Status::InvalidParameter;
  }
  // The non-throwing new turns a failed allocation into a status, and `out` is left as it was.
  std::unique_ptr<Graphics> graphics(new (std::nothrow) Graphics(target));
  if (!graphics) return Status::OutOfMemory;
  *out = std::move(graphics);
  return Status::Ok;
}

Status Graphics::DrawImage(const Bitmap& source, int x, int y) {
  Bitmap& target = *target_;
  // Rows read and written in one pass would overlap.
  if (&source == target_) return Status::InvalidParameter;
  // Clip the source rectangle to the target, in 64 bits so that far positions cannot overflow.
  const std::int64_t left = std::max<std::int64_t>(0, x), top = std::max<std::int64_t>(0, y);
  // A source 50 wide at x = -10 on a target 30 wide gives left 0 and right min(30, 40) = 30, so 30
  // pixels are drawn starting from source column 10.
  const std::int64_t right = std::min<std::int64_t>(target.Width(), static_cast<std::int64_t>(x) + source.Width());
  const std::int64_t bottom = std::min<std::int64_t>(target.Height(), static_cast<std::int64_t>(y) + source.Height());
  // A source wholly outside the target is not an error; there is just nothing to draw.
  if (left >= right || top >= bottom) return Status::Ok;
  const int count = static_cast<int>(right - left);
  const int source_x = static_cast<int>(left - x);

  std::vector<std::uint32_t> src, dst;
  try {
    // Both row buffers are allocated before any row is touched, so running out of memory here
    // leaves the target unchanged.
    src.resize(static_cast<std::size_t>(count));
    dst.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  const PixelFormat format = target.Format();
  const int bytes_per_pixel = GetPixelFormatSize(format) / 8;
  for (std::int64_t ty = top; ty < bottom; ++ty) {
    ReadRowArgb(source, static_cast<int>(ty - y), source_x, count, src.data());
    std::uint8_t* row = target.Row(static_cast<int>(ty)) + left * bytes_per_pixel;
    // Premultiplied rows are blended in place, four bytes per pixel, without the `dst` buffer.
    if (format == kPixelFormat32bppPARGB) {
      for (int i = 0; i < count; ++i) SourceOverPremultiplied(src[i], row + 4 * i);
      continue;
    }
    // Other formats go through straight ARGB: the row is unpacked, blended and packed back into
    // the same place.
    ReadWritableRowArgb(row, count, format, dst.data());
    for (int i = 0; i < count; ++i) dst[i] = SourceOver(src[i], dst[i]);
    WriteRowArgb(dst.data(), count, format, row);
  }
  return Status::Ok;
}

}  // namespace codec
