// The codec platform: decoding image files into bitmaps, reading their pixels in a chosen format,
// drawing one bitmap onto another with format conversion, the decoder and encoder lists, and
// encoding a bitmap into a file. Decoders are chosen by the file's content, never its name.
//
// Every operation is safe to call from several threads at once on different bitmaps.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/guid.h"
#include "platform/codec/pixel_format.h"
#include "platform/codec/status.h"

namespace codec {

// --- Start-up -------------------------------------------------------------------------------
// Starts the platform and gives a non-zero token; Shutdown with that token ends that start.
// Starting is cheap and may happen many times in one process; the other operations work whether
// or not a start is in force, the token only tells the caller that a start succeeded.
Status GdiplusStartup(std::uintptr_t* token);
void GdiplusShutdown(std::uintptr_t token);

// --- Decoding -------------------------------------------------------------------------------
// Decodes the first frame (page) of the file at `path` (a narrow path, bytes as the file system
// takes them), and every frame of an animated GIF or WebP (see Bitmap::Frames). On Ok, *out holds
// the picture in the format the file really holds (see DecodedFormat below) with its palette and
// metadata. FileNotFound / AccessDenied when the file cannot be opened, UnknownImageFormat when
// no decoder accepts its content, OutOfMemory or ValueOverflow when the picture passes the decode
// budget, GenericError for a damaged file.
// A colour profile in the file is kept in the metadata and never applied. A picture whose EXIF
// (or TIFF) orientation is 2-8 is delivered upright, its width and height those a viewer shows,
// with metadata that says so: orientation 1 in Metadata(), in the EXIF block and in the XMP
// tiff:Orientation, the EXIF thumbnail dropped (see TurnUpright in orient_upright.h).
Status CreateBitmapFromFile(const char* path, std::unique_ptr<Bitmap>* out);

// The same from bytes in memory.
Status CreateBitmapFromMemory(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);

// Whether CreateBitmapFromFile would decode the file, for a search that keeps no picture. For a
// format with a cheaper check (JPEG, PNG, ICO: the picture not built) the status is that check's, with
// *out left empty; for the others the file is decoded in full and *out receives the picture
// exactly as CreateBitmapFromFile gives it. Either way the status is the one
// CreateBitmapFromFile gives, except where that would run out of memory for the picture.
Status CheckBitmapFile(const char* path, std::unique_ptr<Bitmap>* out);
// The same from bytes in memory.
Status CheckBitmapFromMemory(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);

// What a file's header says of the picture CreateBitmapFromFile would give, read without
// decoding (a few small reads of the file), so that memory can be set aside before the decode.
struct ImageHeader {
  std::uint32_t Width = 0;   // as stored: a picture turned upright may have the two exchanged
  std::uint32_t Height = 0;
  PixelFormat Format = kPixelFormatUndefined;  // the decoded picture's format (where the file
                                               // leaves it open, the larger one)
  std::uint32_t BytesPerPixel = 0;  // of Format, whole bytes (an indexed picture: 1)
  // Pictures the decoder gives: more than 1 for an animation whose frames it holds (each a
  // Width x Height canvas in Format), which it may find damaged part of the way and give fewer.
  std::uint32_t Frames = 1;
  int Orientation = 1;              // 2-8 when the picture is turned upright after decoding
  // Memory the decode takes beside the picture, at its largest: the file's bytes where the
  // decoder reads them whole, a progressive JPEG's coefficients, libtiff's raster, a canvas.
  std::uint64_t WorkBytes = 0;
  // Whether CheckBitmapFile answers without the picture (it then takes about WorkBytes, less
  // the file's bytes for a file it reads as it goes).
  bool CheckedWithoutPicture = false;
  // Memory CheckBitmapFile takes at its largest.
  std::uint64_t CheckBytes = 0;
  // A JPEG file's coefficients, all its blocks at 128 bytes each (at most); 0 for other formats.
  std::uint64_t CoefficientBytes = 0;
};

// Reads the header of the file at `path` into *out. FileNotFound / AccessDenied when it cannot be
// opened, UnknownImageFormat when no decoder takes its content, GenericError when its header is
// damaged (the decode would fail too). The answer says nothing of whether the rest decodes.
Status ReadImageHeader(const char* path, ImageHeader* out);

// --- Pixel access -----------------------------------------------------------------------------
struct Rect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

enum ImageLockMode : std::uint32_t { kImageLockModeRead = 1, kImageLockModeWrite = 2 };

struct BitmapData {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::int32_t Stride = 0;  // signed bytes from one locked row to the next
  ::codec::PixelFormat PixelFormat = kPixelFormatUndefined;
  void* Scan0 = nullptr;    // first locked row
  void* Reserved = nullptr;
};

// Locks `rect` of `bitmap` (the whole bitmap when rect is null) for reading in `format`. In the
// bitmap's own format the locked rows are the bitmap's; in another format (24-bit RGB, 32-bit
// RGB, 32-bit ARGB or 32-bit PARGB) they are a converted copy that UnlockBits releases, and
// writes to it reach the bitmap at UnlockBits when the lock has kImageLockModeWrite (only for a
// bitmap in one of those four formats). One lock at a time: a second gives WrongState.
// InvalidParameter for a rectangle outside the bitmap, a packed-pixel rectangle that does not
// start on a byte, or a format the lock cannot convert to.
// Conversion: palettes are applied; 16-bit channels round to 8 bits, (v * 255 + 32767) / 65535;
// premultiplied colours are un-premultiplied with rounding (alpha 0 gives 0); 5- and 6-bit
// channels scale to 8 bits with rounding, so full stays full; 32-bit RGB gets 0xFF in its
// fourth byte and 24-bit RGB drops alpha.
Status BitmapLockBits(Bitmap& bitmap, const Rect* rect, std::uint32_t flags, PixelFormat format,
                      BitmapData* data);
Status BitmapUnlockBits(Bitmap& bitmap, BitmapData* data);

// A drawing surface on a bitmap whose format is 32-bit RGB, 32-bit ARGB, 32-bit PARGB or 24-bit
// RGB. DrawImage converts every pixel of `source` (any format, palettes applied) to the target's
// format and writes it at (x, y), clipped to the target; alpha sources are composited over the
// target's pixels as straight-alpha "source over" (an opaque source replaces them; on a
// transparent target pixel the source lands unchanged). FromImage gives InvalidParameter for a
// target in another format; DrawImage gives InvalidParameter for a bitmap drawn onto itself.
class Graphics {
 public:
  static Status FromImage(Bitmap* target, std::unique_ptr<Graphics>* out);
  Status DrawImage(const Bitmap& source, int x, int y);

 private:
  explicit Graphics(Bitmap* target) : target_(target) {}
  Bitmap* target_;
};

// --- Codec lists ------------------------------------------------------------------------------
// One record per codec, in the platform's layout. The text fields point into the same block
// that holds the records (after the last record), so the block is self-contained.
struct ImageCodecInfo {
  Guid Clsid;
  Guid FormatID;
  const char16_t* CodecName;
  const char16_t* DllName;
  const char16_t* FormatDescription;  // "BMP", "JPEG", "GIF", "TIFF", "PNG", "ICO", "WEBP", "HEIF", ...
  const char16_t* FilenameExtension;  // ";"-separated patterns, e.g. "*.TIF;*.TIFF"
  const char16_t* MimeType;
  std::uint32_t Flags;                // kCodecEncoder, kCodecDecoder, kCodecSupportBitmap, kCodecBuiltin
  std::uint32_t Version;
  std::uint32_t SigCount;
  std::uint32_t SigSize;
  const std::uint8_t* SigPattern;
  const std::uint8_t* SigMask;
};

enum : std::uint32_t {
  kCodecEncoder = 0x1,
  kCodecDecoder = 0x2,
  kCodecSupportBitmap = 0x4,
  kCodecBuiltin = 0x10000,
};

// Number of decoders and the byte size of the block that holds their records and texts.
Status GetImageDecodersSize(std::uint32_t* count, std::uint32_t* size);
// Fills `size` bytes at `decoders` (count records, then texts). InvalidParameter when count or
// size is not what GetImageDecodersSize gave.
Status GetImageDecoders(std::uint32_t count, std::uint32_t size, ImageCodecInfo* decoders);
Status GetImageEncodersSize(std::uint32_t* count, std::uint32_t* size);
Status GetImageEncoders(std::uint32_t count, std::uint32_t size, ImageCodecInfo* encoders);

// The class id of the encoder whose FormatDescription is `description` ("JPEG", "PNG", ...).
// False when no encoder has it.
bool FindEncoderByDescription(const char16_t* description, Guid* clsid);

// --- Encoding ---------------------------------------------------------------------------------
// Encoder parameters: the quality (0-100) of the lossy encoders (JPEG, WebP, HEIC, AVIF, JPEG XL)
// and lossless coding for the encoders that have it (WebP, HEIC, AVIF, JPEG XL).
struct EncoderParameters {
  int quality = -1;       // -1: the encoder's default (see the encoders in format_codecs.h)
  bool lossless = false;  // true: every pixel kept exactly; the quality is then not used
  // Threads one picture's coding may use at most (the PNG writer deflates large pictures in
  // bands on free cores); 0: as many as the cores the process may run on allow.
  int threads = 0;
};

// Encodes `bitmap` with the encoder whose class id is `clsid` into the file at `path` (created or
// truncated, mode 0666 less the umask), synced before Ok is given. The bitmap's metadata is written
// where the format can hold it. On failure what was written is removed when `path` names a regular
// file. The path is opened like any other: callers that write into a folder others can change use
// SaveImageToDescriptor on a file they made themselves (CRasterImage::Save does).
Status SaveImageToFile(const Bitmap& bitmap, const char* path, const Guid& clsid,
                       const EncoderParameters* parameters);

// Encodes `bitmap` with encoder `clsid` into the file open for writing at `fd`, from its current
// position, through a stream of its own over that descriptor: no name is opened, so what the
// bytes reach is the file the caller holds, whatever happens to its name meanwhile. The
// descriptor stays the caller's: it is neither synced nor closed. Ok once every byte was handed
// to the system; Win32Error when a write failed, with the system's error number of the first
// failed write (ENOSPC, EFBIG, EIO ...) in *write_error when given (0 for every other status).
Status SaveImageToDescriptor(const Bitmap& bitmap, int fd, const Guid& clsid, const EncoderParameters* parameters,
                             int* write_error);

}  // namespace codec
