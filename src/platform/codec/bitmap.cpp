#include "platform/codec/bitmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/codec/pixel_convert.h"

namespace codec {

bool FitsDecodeBudget(std::uint64_t width, std::uint64_t height, PixelFormat format) {
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return false;
  const int bits = GetPixelFormatSize(format);
  if (bits == 0) return false;
  // Rows are held in whole 32-bit words, as Create lays them out.
  const std::uint64_t row = (width * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
  return row * height <= kMaxDecodedBytes;
}

bool FitsAnimationBudget(std::uint64_t width, std::uint64_t height, std::uint64_t frames) {
  if (frames == 0 || frames > kMaxFrames || !FitsDecodeBudget(width, height, kPixelFormat32bppARGB)) return false;
  const std::uint64_t frame = width * height * 4 + kFrameOverheadBytes;
  return frame * frames <= kMaxDecodedBytes;
}

namespace {

// Zeroes `bytes` of new pixel memory without making more of it resident. A file may claim a
// picture as large as the budget in a few bytes and end before its first row; writing zeroes
// over the whole picture would take all of that memory only to throw it away. Pages that are
// not resident are given back instead: private anonymous memory (the heap, and the mappings
// large blocks come from) reads as zeroes after MADV_DONTNEED and takes memory again only
// where a decoder writes. Pages that are resident already (a block the heap hands out again
// after an earlier picture) are cleared by hand: they cost no new memory, and giving them back
// would only make every next picture fault its memory in afresh. The partial pages at either
// end are zeroed by hand.
void ZeroPixels(std::uint8_t* pixels, std::size_t bytes) {
  constexpr std::size_t kGiveBackFrom = std::size_t{1} << 20;
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (bytes < kGiveBackFrom || page_size <= 0) {
    std::memset(pixels, 0, bytes);
    return;
  }
  const std::size_t page = static_cast<std::size_t>(page_size);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(pixels);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + bytes) / page * page;
  std::memset(pixels, 0, first - start);
  std::memset(reinterpret_cast<std::uint8_t*>(last), 0, start + bytes - last);
  const std::size_t pages = (last - first) / page;
  std::unique_ptr<unsigned char[]> resident(new (std::nothrow) unsigned char[pages]);
  if (!resident || ::mincore(reinterpret_cast<void*>(first), last - first, resident.get()) != 0) {
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
      std::memset(reinterpret_cast<std::uint8_t*>(first), 0, last - first);
    return;
  }
  for (std::size_t i = 0; i < pages;) {
    const bool in = resident[i] & 1;
    std::size_t j = i + 1;
    while (j < pages && ((resident[j] & 1) != 0) == in) ++j;
    std::uint8_t* run = reinterpret_cast<std::uint8_t*>(first + i * page);
    const std::size_t run_bytes = (j - i) * page;
    if (in || ::madvise(run, run_bytes, MADV_DONTNEED) != 0) std::memset(run, 0, run_bytes);
    i = j;
  }
}

}  // namespace

Bitmap::~Bitmap() = default;

std::unique_ptr<std::uint8_t[]> Bitmap::TakePixels() {
  if (!owned_ || lock_.locked) return nullptr;
  width_ = 0;
  height_ = 0;
  stride_ = 0;
  scan0_ = nullptr;
  return std::move(owned_);
}

Status Bitmap::Create(int width, int height, PixelFormat format, std::unique_ptr<Bitmap>* out) {
  return MakeOwned(width, height, format, true, false, out);
}

Status Bitmap::CreateForDecoder(int width, int height, PixelFormat format, bool bottom_up,
                                std::unique_ptr<Bitmap>* out) {
  return MakeOwned(width, height, format, false, bottom_up, out);
}

Status Bitmap::MakeOwned(int width, int height, PixelFormat format, bool zeroed, bool bottom_up,
                         std::unique_ptr<Bitmap>* out) {
  if (out == nullptr || width <= 0 || height <= 0 || !IsKnownPixelFormat(format)) {
    return Status::InvalidParameter;
  }
  if (!FitsDecodeBudget(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), format)) {
    return Status::InvalidParameter;
  }
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * GetPixelFormatSize(format) + 31) / 32 * 4;
  const std::uint64_t bytes = stride * static_cast<std::uint64_t>(height);
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[bytes]);
  if (!pixels) return Status::OutOfMemory;
  if (zeroed) {
    ZeroPixels(pixels.get(), bytes);
  } else {
    // The padding is no decoder's to write, and an encoder or a blend over whole words may read it.
    const std::uint64_t used = RowBytes(static_cast<std::uint32_t>(width), format);
    if (used < stride) {
      for (std::uint64_t y = 0; y < static_cast<std::uint64_t>(height); ++y)
        std::memset(pixels.get() + y * stride + used, 0, stride - used);
    }
  }
  std::unique_ptr<Bitmap> bitmap(new (std::nothrow) Bitmap());
  if (!bitmap) return Status::OutOfMemory;
  bitmap->width_ = width;
  bitmap->height_ = height;
  bitmap->stride_ = bottom_up ? -static_cast<int>(stride) : static_cast<int>(stride);
  bitmap->format_ = format;
  bitmap->scan0_ = bottom_up ? pixels.get() + (bytes - stride) : pixels.get();
  bitmap->owned_ = std::move(pixels);
  *out = std::move(bitmap);
  return Status::Ok;
}

Status Bitmap::FromScan0(int width, int height, int stride, PixelFormat format, std::uint8_t* scan0,
                         std::unique_ptr<Bitmap>* out) {
  if (out == nullptr || scan0 == nullptr || width <= 0 || height <= 0 || !IsKnownPixelFormat(format)) {
    return Status::InvalidParameter;
  }
  // A row must hold its pixels; the caller's buffer is trusted beyond that.
  const std::uint64_t magnitude = stride < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(stride))
                                             : static_cast<std::uint64_t>(stride);
  if (magnitude < RowBytes(static_cast<std::uint32_t>(width), format)) return Status::InvalidParameter;
  std::unique_ptr<Bitmap> bitmap(new (std::nothrow) Bitmap());
  if (!bitmap) return Status::OutOfMemory;
  bitmap->width_ = width;
  bitmap->height_ = height;
  bitmap->stride_ = stride;
  bitmap->format_ = format;
  bitmap->scan0_ = scan0;
  *out = std::move(bitmap);
  return Status::Ok;
}

std::uint32_t Bitmap::PaletteSize() const {
  const std::uint32_t entries = palette_.Count == 0 ? 1 : palette_.Count;
  return 8 + 4 * entries;
}

}  // namespace codec
