// PNG encoding at compression level 3 (fast, with a sound size) and libpng's default filter
// choice: libpng writes the signature, the header and the metadata chunks; the image data is
// filtered and deflated here (png_image_data.h), on several threads in bands of rows when cores
// are free. Indexed bitmaps become palette files (tRNS when the palette has transparent
// entries), 16-bit grey stays 16-bit grey, 48/64-bit bitmaps are written at 16 bits per channel,
// bitmaps with alpha as RGBA and the rest as RGB. The ICC profile goes into iCCP, EXIF into eXIf
// and XMP into an uncompressed iTXt "XML:com.adobe.xmp"; the resolution into pHYs.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <png.h>
#include <sched.h>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"
#include "platform/codec/png_image_data.h"

namespace codec {

namespace {

// Level 3: on camera photographs it writes files ~7% smaller than level 1 for 1.5-1.7x its time,
// while level 6 saves a further ~11% at 3x the time of level 3; flat overlay pictures are
// small and quick at every level (bench_png_level).
constexpr int kCompressionLevel = 3;

void WriteToFile(png_structp png, png_bytep data, std::size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, file) != length) png_error(png, "write failed");
}

void FlushFile(png_structp png) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fflush(file) != 0) png_error(png, "write failed");
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

struct PngWriteHandle {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteHandle() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

enum class Layout { kPalette, kGrey16, kRgb8, kRgba8, kRgb16, kRgba16 };

Layout ChooseLayout(const Bitmap& bitmap) {
  const PixelFormat format = bitmap.Format();
  if (IsIndexedPixelFormat(format) && bitmap.Palette().Count > 0) return Layout::kPalette;
  if (format == kPixelFormat16bppGrayScale) return Layout::kGrey16;
  if (format == kPixelFormat48bppRGB) return Layout::kRgb16;
  if (format == kPixelFormat64bppARGB || format == kPixelFormat64bppPARGB) return Layout::kRgba16;
  if (IsAlphaPixelFormat(format)) return Layout::kRgba8;
  return Layout::kRgb8;
}

// Everything with a destructor, outside the frame libpng may jump back to.
struct EncodeState {
  std::string xmp;  // libpng takes text as a terminated string
  std::vector<std::uint8_t> exif;  // the picture's EXIF block with its resolution
  Status status = Status::GenericError;
};

// One row of `bitmap` in the byte layout the file stores for `layout`, to `out`; `argb` is
// the caller's buffer for rows read through ReadRowArgb.
void PackRow(const Bitmap& bitmap, int y, Layout layout, std::uint8_t* out, std::vector<std::uint32_t>* argb) {
  const int width = bitmap.Width();
  const std::uint8_t* in = bitmap.Row(y);
  auto put16 = [&out](std::uint32_t v) {  // PNG samples are big-endian
    *out++ = static_cast<std::uint8_t>(v >> 8);
    *out++ = static_cast<std::uint8_t>(v);
  };
  auto word = [in](int index) { return static_cast<std::uint32_t>(in[2 * index] | in[2 * index + 1] << 8); };
  switch (layout) {
    case Layout::kPalette:
      std::memcpy(out, in, RowBytes(static_cast<std::uint32_t>(width), bitmap.Format()));
      return;
    case Layout::kGrey16:
      for (int x = 0; x < width; ++x) put16(word(x));
      return;
    case Layout::kRgb16:
      for (int x = 0; x < width; ++x) {
        put16(word(3 * x + 2));
        put16(word(3 * x + 1));
        put16(word(3 * x));
      }
      return;
    case Layout::kRgba16: {
      const bool premultiplied = bitmap.Format() == kPixelFormat64bppPARGB;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t a = word(4 * x + 3);
        for (int c : {2, 1, 0}) put16(premultiplied ? Unpremultiply(word(4 * x + c), a, 65535) : word(4 * x + c));
        put16(a);
      }
      return;
    }
    case Layout::kRgb8:
    case Layout::kRgba8:
      if (bitmap.Format() == kPixelFormat24bppRGB) {  // blue, green, red in memory
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
        return;
      }
      argb->resize(static_cast<std::size_t>(width));
      ReadRowArgb(bitmap, y, 0, width, argb->data());
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = (*argb)[static_cast<std::size_t>(x)];
        *out++ = static_cast<std::uint8_t>(c >> 16);
        *out++ = static_cast<std::uint8_t>(c >> 8);
        *out++ = static_cast<std::uint8_t>(c);
        if (layout == Layout::kRgba8) *out++ = static_cast<std::uint8_t>(c >> 24);
      }
      return;
  }
}

// The shape of the image data the file stores for `layout`.
PngImageDataShape ShapeOf(const Bitmap& bitmap, Layout layout, int level) {
  PngImageDataShape shape;
  shape.height = bitmap.Height();
  shape.level = level;
  const auto width = static_cast<std::size_t>(bitmap.Width());
  switch (layout) {
    case Layout::kPalette: {
      const int bits = GetPixelFormatSize(bitmap.Format());
      shape.row_bytes = (width * static_cast<std::size_t>(bits) + 7) / 8;
      shape.adaptive = false;  // libpng leaves palette rows unfiltered
      shape.pixel_bytes = 1;
      break;
    }
    case Layout::kGrey16: shape.pixel_bytes = 2; break;
    case Layout::kRgb8: shape.pixel_bytes = 3; break;
    case Layout::kRgba8: shape.pixel_bytes = 4; break;
    case Layout::kRgb16: shape.pixel_bytes = 6; break;
    case Layout::kRgba16: shape.pixel_bytes = 8; break;
  }
  if (layout != Layout::kPalette) shape.row_bytes = width * shape.pixel_bytes;
  return shape;
}

// PNG files being encoded at this moment in the process, so that the cores the process may run
// on are shared out between them: with as many encodes as cores, each takes one thread.
std::atomic<int> running_encodes{0};

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

struct RunningEncode {
  RunningEncode() { ++running_encodes; }
  ~RunningEncode() { --running_encodes; }
  int Threads() const { return std::max(1, UsableCores() / std::max(1, running_encodes.load())); }
};

void SetHeader(png_structp png, png_infop info, const Bitmap& bitmap, Layout layout) {
  const auto width = static_cast<png_uint_32>(bitmap.Width());
  const auto height = static_cast<png_uint_32>(bitmap.Height());
  int type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  switch (layout) {
    case Layout::kPalette: type = PNG_COLOR_TYPE_PALETTE; depth = GetPixelFormatSize(bitmap.Format()); break;
    case Layout::kGrey16: type = PNG_COLOR_TYPE_GRAY; depth = 16; break;
    case Layout::kRgb8: break;
    case Layout::kRgba8: type = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case Layout::kRgb16: depth = 16; break;
    case Layout::kRgba16: type = PNG_COLOR_TYPE_RGB_ALPHA; depth = 16; break;
  }
  png_set_IHDR(png, info, width, height, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (layout != Layout::kPalette) return;

  const ColorPalette& palette = bitmap.Palette();
  const std::uint32_t count = std::min<std::uint32_t>(palette.Count, 1u << depth);
  png_color entries[256];
  png_byte alpha[256];
  std::uint32_t last_transparent = 0;  // tRNS holds entries up to the last non-opaque one
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t c = palette.Entries[i];
    entries[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
    alpha[i] = (palette.Flags & ColorPalette::kHasAlpha) ? static_cast<png_byte>(c >> 24) : 0xFF;
    if (alpha[i] != 0xFF) last_transparent = i + 1;
  }
  png_set_PLTE(png, info, entries, static_cast<int>(count));
  if (last_transparent > 0) png_set_tRNS(png, info, alpha, static_cast<int>(last_transparent), nullptr);
}

void SetMetadata(png_structp png, png_infop info, const ImageMetadata& metadata, EncodeState* state) {
  if (!metadata.icc.empty()) {
    // libpng checks the profile and leaves out one it finds damaged.
    png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, metadata.icc.data(),
                 static_cast<png_uint_32>(metadata.icc.size()));
  }
  if (!state->exif.empty()) {
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(state->exif.size()), state->exif.data());
  }
  if (metadata.dpi_x > 0 && metadata.dpi_y > 0) {
    auto per_metre = [](double dpi) { return static_cast<png_uint_32>(std::lround(std::min(dpi, 1e6) / 0.0254)); };
    png_set_pHYs(png, info, per_metre(metadata.dpi_x), per_metre(metadata.dpi_y), PNG_RESOLUTION_METER);
  }
  if (!metadata.xmp.empty()) {
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("XML:com.adobe.xmp");
    // An XML packet holds no NUL; libpng measures the text up to the first one.
    state->xmp.assign(metadata.xmp.begin(), metadata.xmp.end());
    text.text = state->xmp.data();
    text.lang = const_cast<png_charp>("");
    text.lang_key = const_cast<png_charp>("");
    png_set_text(png, info, &text, 1);
  }
}

// Runs libpng; holds no object with a destructor, so a jump back from libpng skips nothing.
// Writes the signature, the header and the metadata chunks.
void Encode(png_structp png, png_infop info, const Bitmap& bitmap, std::FILE* file, EncodeState* state) {
  if (setjmp(png_jmpbuf(png))) return;
  png_set_write_fn(png, file, WriteToFile, FlushFile);
  // A colour profile libpng finds damaged is then left out with a warning instead of failing
  // the whole file.
  png_set_benign_errors(png, 1);
  const Layout layout = ChooseLayout(bitmap);
  SetHeader(png, info, bitmap, layout);
  SetMetadata(png, info, bitmap.Metadata(), state);
  png_write_info(png, info);
  state->status = Status::Ok;
}

// The image data and the closing chunk after what libpng wrote.
Status WriteRest(const Bitmap& bitmap, int level, int threads, int cap, std::FILE* file) {
  const Layout layout = ChooseLayout(bitmap);
  const RunningEncode running;
  const PngRowPacker pack = [&bitmap, layout](int y, std::uint8_t* out, std::vector<std::uint32_t>* argb) {
    PackRow(bitmap, y, layout, out, argb);
  };
  // A thread count given is used as it is; otherwise the cores are shared out between the
  // encodes running at once, no more than `cap` (when given) for this one.
  if (threads <= 0) threads = cap > 0 ? std::min(cap, running.Threads()) : running.Threads();
  const Status status = WritePngImageData(ShapeOf(bitmap, layout, level), threads, pack, file);
  if (status != Status::Ok) return status;
  static constexpr std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  if (std::fwrite(kEnd, 1, sizeof kEnd, file) != sizeof kEnd) return Status::Win32Error;
  std::fflush(file);
  return std::ferror(file) ? Status::Win32Error : Status::Ok;
}

// EncodePngWithLevel with a cap on the threads it shares out to itself (0: none).
Status EncodeWithLevel(const Bitmap& bitmap, int level, std::FILE* file, int threads, int cap) {
  if (level < 0 || level > 9 || threads < 0) return Status::InvalidParameter;
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  PngWriteHandle handle;
  handle.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (handle.png == nullptr) return Status::OutOfMemory;
  handle.info = png_create_info_struct(handle.png);
  if (handle.info == nullptr) return Status::OutOfMemory;
  EncodeState state;
  try {
    state.exif = ExifForOutput(bitmap.Metadata(), false);
    Encode(handle.png, handle.info, bitmap, file, &state);
    if (state.status == Status::Ok) state.status = WriteRest(bitmap, level, threads, cap, file);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  if (state.status != Status::Ok && std::ferror(file)) return Status::Win32Error;
  return state.status;
}

}  // namespace

Status EncodePng(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  const int cap = parameters != nullptr && parameters->threads > 0 ? parameters->threads : 0;
  return EncodeWithLevel(bitmap, kCompressionLevel, file, 0, cap);
}

Status EncodePngWithLevel(const Bitmap& bitmap, int level, std::FILE* file, int threads) {
  return EncodeWithLevel(bitmap, level, file, threads, 0);
}

}  // namespace codec
