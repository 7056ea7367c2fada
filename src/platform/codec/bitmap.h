// Bitmap: a picture held by the codec platform, either decoded from a file (it owns its pixels)
// or laid over pixels that a caller owns (CreateBitmapFromScan0), in one of the formats of
// pixel_format.h, with its palette and the metadata the file carried.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codec/pixel_format.h"
#include "platform/codec/status.h"

namespace codec {

struct Rect;
struct BitmapData;

// Largest decoded picture a decoder accepts, checked from the header before any pixel memory is
// taken: each side at most kMaxDimension and the decoded pixels at most kMaxDecodedBytes.
inline constexpr std::uint32_t kMaxDimension = 65535;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing builds (fuzz/) run under a 1 GB memory limit with the sanitizers' overhead on top:
// there the budget is 64 MiB, so a picture the normal budget allows is not taken for a leak.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{1} << 26;
#else
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{1} << 30;
#endif

// True when a width x height picture in `format` fits the budget above (a zero side does not:
// it is no picture at all).
bool FitsDecodeBudget(std::uint64_t width, std::uint64_t height, PixelFormat format);

// An animation is held whole, every frame a canvas of its own: most frames it may have, and what
// each frame costs in the budget beside its pixels (the bitmap and section objects, the
// encoders' per-frame records).
inline constexpr std::uint64_t kMaxFrames = 10000;
inline constexpr std::uint64_t kFrameOverheadBytes = 4096;

// True when `frames` canvases of width x height 32-bit ARGB fit the decode budget together (at
// most kMaxFrames of them, each costing kFrameOverheadBytes more).
bool FitsAnimationBudget(std::uint64_t width, std::uint64_t height, std::uint64_t frames);

// Palette of an indexed bitmap: Count entries of 32-bit ARGB (0xAARRGGBB).
struct ColorPalette {
  enum : std::uint32_t { kHasAlpha = 1, kGrayScale = 2, kHalftone = 4 };
  std::uint32_t Flags = 0;
  std::uint32_t Count = 0;
  std::array<std::uint32_t, 256> Entries{};
};

// What a file carried besides its pixels. Decoders fill it; encoders that can hold it write it.
struct ImageMetadata {
  std::vector<std::uint8_t> exif;  // TIFF-structured EXIF block, without the "Exif\0\0" marker
  std::vector<std::uint8_t> xmp;   // XMP packet (UTF-8 XML)
  std::vector<std::uint8_t> icc;   // ICC colour profile
  int orientation = 1;             // EXIF orientation 1-8 as the file said; 1 when none, and 1 after
                                   // CreateBitmapFrom* (which turns the pixels upright)
  int jpeg_quality = 0;            // estimated quality 1-100 of a JPEG source; 0 when not a JPEG
  int jpeg_h_sampling = 0;         // luma sampling factors of a JPEG source (2,2 = 4:2:0); 0 when none
  int jpeg_v_sampling = 0;
  double dpi_x = 0;                // resolution in dots per inch across and down, as the file gave it
  double dpi_y = 0;                // (converted from its unit); 0 when the file names none
  bool lossy = false;              // the pixels come from a lossy coding (JPEG, lossy WebP, HEIF, ...)
  // An animation (GIF, WebP): each frame's display time in milliseconds, the first frame's
  // included, and how many times the whole is played (0: without end). Empty for a still.
  std::vector<int> frame_delays_ms;
  int loop_count = 0;
  // An animation whose frames together pass the decode budget: only its first frame was decoded.
  // The encoders that write animations refuse such a bitmap (OutOfMemory) rather than write that
  // frame alone as if it were the whole.
  bool animation_dropped = false;
  bool Empty() const { return exif.empty() && xmp.empty() && icc.empty(); }
};

class Bitmap {
 public:
  // A new bitmap that owns zeroed pixels. Fails with OutOfMemory or InvalidParameter (a zero
  // side, or a size past the decode budget).
  static Status Create(int width, int height, PixelFormat format, std::unique_ptr<Bitmap>* out);
  // The same for a decoder that writes every pixel of every row before the bitmap is used: the
  // pixels are left as the heap hands them out (never cleared only to be overwritten), the bytes
  // past each row's pixels (its padding to whole 32-bit words) are zeroed. `bottom_up` lays the
  // rows out last row first in memory (Stride() negative), as a bottom-up DIB section holds
  // them, so that a section can take the pixels over as they are. Same failures as Create.
  static Status CreateForDecoder(int width, int height, PixelFormat format, bool bottom_up,
                                 std::unique_ptr<Bitmap>* out);

  // A bitmap over pixels that the caller owns and keeps alive longer than the bitmap. `stride` is
  // the signed byte distance from one row to the next (negative for a bottom-up buffer whose top
  // row `scan0` is the last in memory). Drawing on the bitmap writes into those pixels.
  static Status FromScan0(int width, int height, int stride, PixelFormat format, std::uint8_t* scan0,
                          std::unique_ptr<Bitmap>* out);

  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int Stride() const { return stride_; }  // signed, bytes from row y to row y + 1
  std::uint8_t* Row(int y) { return scan0_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  const std::uint8_t* Row(int y) const { return scan0_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  std::uint8_t* Scan0() { return scan0_; }
  const std::uint8_t* Scan0() const { return scan0_; }

  // Hands the pixels over when the bitmap owns them and no lock is held: rows in memory order,
  // |Stride()| bytes apart (whole 32-bit words): top row first when Stride() is positive, bottom
  // row first when it is negative (CreateForDecoder's bottom-up rows). The bitmap is left empty (no size, no pixels);
  // its palette and metadata stay. Null when the pixels are the caller's or a lock is held.
  std::unique_ptr<std::uint8_t[]> TakePixels();

  const ColorPalette& Palette() const { return palette_; }
  void SetPalette(const ColorPalette& palette) { palette_ = palette; }

  ImageMetadata& Metadata() { return metadata_; }
  const ImageMetadata& Metadata() const { return metadata_; }

  // An animation's frames after this one, which is the first: whole canvases of this bitmap's
  // size, each composed as a viewer shows it at its time (the file's frame rectangles, disposal
  // and blending applied); their display times are in Metadata(). Empty for a still picture.
  // Encoders that write animations (GIF, WebP) write them all; the others write this bitmap
  // alone.
  std::vector<std::unique_ptr<Bitmap>>& Frames() { return frames_; }
  const std::vector<std::unique_ptr<Bitmap>>& Frames() const { return frames_; }

  // Byte size of the palette record as the platform reports it: the two header words plus Count
  // entries (at least one entry's room, as the platform does for an empty palette).
  std::uint32_t PaletteSize() const;

 private:
  Bitmap() = default;
  // Create and CreateForDecoder: `zeroed` clears the pixels, else only the rows' padding.
  static Status MakeOwned(int width, int height, PixelFormat format, bool zeroed, bool bottom_up,
                          std::unique_ptr<Bitmap>* out);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  PixelFormat format_ = kPixelFormatUndefined;
  std::uint8_t* scan0_ = nullptr;
  std::unique_ptr<std::uint8_t[]> owned_;  // null when the pixels are the caller's
  ColorPalette palette_;
  ImageMetadata metadata_;
  std::vector<std::unique_ptr<Bitmap>> frames_;

  // The one lock that BitmapLockBits may hold: its rectangle, format and mode, and the converted
  // copy of the locked pixels when the lock is in a format other than the bitmap's own.
  friend Status BitmapLockBits(Bitmap&, const Rect*, std::uint32_t, PixelFormat, BitmapData*);
  friend Status BitmapUnlockBits(Bitmap&, BitmapData*);
  struct LockState {
    bool locked = false;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t flags = 0;
    PixelFormat format = kPixelFormatUndefined;
    std::unique_ptr<std::uint8_t[]> copy;  // null when the lock is on the bitmap's own rows
    int copy_stride = 0;
  };
  LockState lock_;
};

}  // namespace codec
