// BitmapLockBits / BitmapUnlockBits: the bitmap's own rows, or a converted copy of them.
#include <new>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

// Hands out a pointer into the bitmap's own rows when the formats match, otherwise a buffer
// holding the converted area, and records area, flags and format in lock_ for BitmapUnlockBits.
// One lock can be held at a time. Each error return comes before data or lock_ is changed.
Status BitmapLockBits(Bitmap& bitmap, const Rect* rect, std::uint32_t flags, PixelFormat format,
                      BitmapData* data) {
  if (data == nullptr || (flags & (kImageLockModeRead | kImageLockModeWrite)) == 0) {
    return Status::InvalidParameter;
  }
  if (bitmap.lock_.locked) return Status::WrongState;
  const Rect area = rect ? *rect : Rect{0, 0, bitmap.Width(), bitmap.Height()};
  // Subtracting instead of adding X and Width keeps huge values from overflowing: in a bitmap 100
  // wide, an area 30 wide may start at 70 at most.
  if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 || area.X > bitmap.Width() - area.Width ||
      area.Y > bitmap.Height() - area.Height) {
    return Status::InvalidParameter;
  }

  Bitmap::LockState& lock = bitmap.lock_;
  if (format == bitmap.Format()) {
    const int bits = GetPixelFormatSize(format);
    // Packed pixels can only be handed out from a whole byte.
    if ((static_cast<std::int64_t>(area.X) * bits) % 8 != 0) return Status::InvalidParameter;
    data->Scan0 = bitmap.Row(area.Y) + static_cast<std::int64_t>(area.X) * bits / 8;
    data->Stride = bitmap.Stride();
    // No copy tells BitmapUnlockBits that edits already went into the bitmap.
    lock.copy.reset();
  } else {
    if (!IsWritablePixelFormat(format)) return Status::InvalidParameter;
    // Writing through a converted copy needs a way back into the bitmap's own format.
    if ((flags & kImageLockModeWrite) && !IsWritablePixelFormat(bitmap.Format())) return Status::InvalidParameter;
    // Rounds a row up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, giving a stride
    // of 16.
    const int stride = static_cast<int>((static_cast<std::int64_t>(area.Width) * GetPixelFormatSize(format) / 8 + 3) / 4 * 4);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(area.Height);
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[bytes]());
    std::vector<std::uint32_t> argb;
    try {
      argb.resize(static_cast<std::size_t>(area.Width));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    if (!copy) return Status::OutOfMemory;
    // Filled for write-only locks too, because unlocking writes the whole area back and pixels the
    // caller leaves alone must keep their values.
    for (int y = 0; y < area.Height; ++y) {
      ReadRowArgb(bitmap, area.Y + y, area.X, area.Width, argb.data());
      WriteRowArgb(argb.data(), area.Width, format, copy.get() + static_cast<std::size_t>(y) * stride);
    }
    data->Scan0 = copy.get();
    data->Stride = stride;
    lock.copy = std::move(copy);
    lock.copy_stride = stride;
  }
  data->Width = static_cast<std::uint32_t>(area.Width);
  data->Height = static_cast<std::uint32_t>(area.Height);
  data->PixelFormat = format;
  data->Reserved = nullptr;
  lock.locked = true;
  lock.x = area.X;
  lock.y = area.Y;
  lock.width = area.Width;
  lock.height = area.Height;
  lock.flags = flags;
  lock.format = format;
  return Status::Ok;
}

// Converts a writable copy back row by row through ARGB, then releases the lock. Position and
// layout come from lock_, so changes the caller made to data's fields have no effect. If the row
// buffer cannot be allocated, the edits are dropped but the lock still ends.
Status BitmapUnlockBits(Bitmap& bitmap, BitmapData* data) {
  Bitmap::LockState& lock = bitmap.lock_;
  if (data == nullptr) return Status::InvalidParameter;
  if (!lock.locked) return Status::WrongState;
  Status status = Status::Ok;
  if (lock.copy && (lock.flags & kImageLockModeWrite)) {
    std::vector<std::uint32_t> argb;
    try {
      argb.resize(static_cast<std::size_t>(lock.width));
    } catch (const std::bad_alloc&) {
      status = Status::OutOfMemory;
    }
    if (status == Status::Ok) {
      const int bytes_per_pixel = GetPixelFormatSize(bitmap.Format()) / 8;
      for (int y = 0; y < lock.height; ++y) {
        ReadWritableRowArgb(lock.copy.get() + static_cast<std::size_t>(y) * lock.copy_stride, lock.width, lock.format,
                            argb.data());
        WriteRowArgb(argb.data(), lock.width, bitmap.Format(),
                     bitmap.Row(lock.y + y) + static_cast<std::ptrdiff_t>(lock.x) * bytes_per_pixel);
      }
    }
  }
  lock.copy.reset();
  lock.locked = false;
  // The pointer may have led into the copy just freed.
  data->Scan0 = nullptr;
  return status;
}

}  // namespace codec
