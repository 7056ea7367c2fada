// JPEG XL decoding with libjxl: the first displayed frame (layers composed), as 24-bit RGB or
// 32-bit ARGB (PARGB when the file says its alpha is premultiplied). Sources of more than 8 bits
// per sample are reduced to 8 bits with rounding to the nearest value. The codestream's
// orientation is reported (CreateBitmapFromFile turns the picture upright); the EXIF and XMP
// boxes are kept, and the colour profile unless the pixels are plain sRGB; the resolution comes
// from EXIF, the only place JPEG XL has for it.
#include <jxl/decode.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"

namespace codec {

namespace {

// libjxl's working memory (kJxlWorkBytesPerPixel) may take up to twice the decode budget:
// libjxl allocates it through its own allocator, so the picture's size is the only bound there is.
constexpr std::uint64_t kMaxWorkBytes = kMaxDecodedBytes * 2;
// A metadata box larger than this is left out.
constexpr std::size_t kMaxBoxBytes = std::size_t{16} << 20;

struct DecoderDeleter {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

// The box being read into `bytes`, and where its contents end up.
struct BoxReader {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t>* target = nullptr;  // null: no box is being read

  void Start(JxlDecoder* decoder, std::vector<std::uint8_t>* into) {
    target = into;
    bytes.resize(4096);
    JxlDecoderSetBoxBuffer(decoder, bytes.data(), bytes.size());
  }
  // The box needs more room: twice as much, up to the limit. False past it.
  bool Grow(JxlDecoder* decoder) {
    const std::size_t used = bytes.size() - JxlDecoderReleaseBoxBuffer(decoder);
    if (bytes.size() * 2 > kMaxBoxBytes) {
      target = nullptr;
      return false;
    }
    bytes.resize(bytes.size() * 2);
    JxlDecoderSetBoxBuffer(decoder, bytes.data() + used, bytes.size() - used);
    return true;
  }
  // The box is complete: its contents go to the target.
  void Finish(JxlDecoder* decoder) {
    if (target == nullptr) return;
    bytes.resize(bytes.size() - JxlDecoderReleaseBoxBuffer(decoder));
    if (target->empty()) *target = std::move(bytes);
    bytes.clear();
    target = nullptr;
  }
};

// An EXIF box starts with the offset of the TIFF header from its fifth byte.
void TakeExif(std::vector<std::uint8_t>* exif) {
  if (exif->size() <= 4) {
    exif->clear();
    return;
  }
  const std::size_t offset = std::size_t{(*exif)[0]} << 24 | std::size_t{(*exif)[1]} << 16 | std::size_t{(*exif)[2]} << 8 | (*exif)[3];
  if (offset >= exif->size() - 4) {
    exif->clear();
    return;
  }
  exif->erase(exif->begin(), exif->begin() + 4 + static_cast<std::ptrdiff_t>(offset));
}

bool IsPlainSrgb(const JxlColorEncoding& c) {
  return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
         c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colour profile of the decoded pixels, unless they are plain sRGB (which needs none).
void ReadProfile(JxlDecoder* decoder, ImageMetadata* metadata) {
  JxlColorEncoding encoding;
  if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) == JXL_DEC_SUCCESS &&
      IsPlainSrgb(encoding)) {
    return;
  }
  std::size_t size = 0;
  if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS ||
      size == 0 || size > kMaxBoxBytes) {
    return;
  }
  metadata->icc.resize(size);
  if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, metadata->icc.data(), size) !=
      JXL_DEC_SUCCESS) {
    metadata->icc.clear();
  }
}

// 16-bit samples to 8 bits, to the nearest value.
inline std::uint8_t To8Bits(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }

Status Decode(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) return Status::OutOfMemory;
  JxlDecoder* d = decoder.get();
  if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(d, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(d, data, size) != JXL_DEC_SUCCESS) {
    return Status::GenericError;
  }
  JxlDecoderSetDecompressBoxes(d, JXL_TRUE);
  // The input is not closed: libjxl then reports a file that ends early as needing more input,
  // where a closed input would have it print an error of its own on the standard error.

  JxlBasicInfo info{};
  JxlPixelFormat pixels{};
  ImageMetadata metadata;
  BoxReader box;
  std::vector<std::uint8_t> deep;  // 16-bit output, reduced into the bitmap afterwards
  std::unique_ptr<Bitmap> bitmap;
  bool have_image = false;
  while (true) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(d);
    if (status == JXL_DEC_BOX || status == JXL_DEC_SUCCESS) box.Finish(d);
    switch (status) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) return Status::GenericError;
        const bool alpha = info.alpha_bits > 0;
        const PixelFormat format = !alpha ? kPixelFormat24bppRGB
                                   : info.alpha_premultiplied ? kPixelFormat32bppPARGB : kPixelFormat32bppARGB;
        if (!FitsDecodeBudget(info.xsize, info.ysize, format) ||
            std::uint64_t{info.xsize} * info.ysize * kJxlWorkBytesPerPixel > kMaxWorkBytes) {
          return Status::ValueOverflow;
        }
        const Status made = Bitmap::Create(static_cast<int>(info.xsize), static_cast<int>(info.ysize), format, &bitmap);
        if (made != Status::Ok) return made;
        const bool wide = info.bits_per_sample > 8 || info.exponent_bits_per_sample > 0;
        pixels = {alpha ? 4u : 3u, wide ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
        metadata.orientation = info.orientation >= 1 && info.orientation <= 8 ? static_cast<int>(info.orientation) : 1;
        // Lossless files code their pixels in the original colour space; lossy ones in XYB.
        metadata.lossy = !info.uses_original_profile;
        break;
      }
      case JXL_DEC_COLOR_ENCODING:
        ReadProfile(d, &metadata);
        break;
      case JXL_DEC_BOX: {
        JxlBoxType type;
        if (JxlDecoderGetBoxType(d, type, JXL_TRUE) != JXL_DEC_SUCCESS) break;
        if (std::memcmp(type, "Exif", 4) == 0) box.Start(d, &metadata.exif);
        if (std::memcmp(type, "xml ", 4) == 0) box.Start(d, &metadata.xmp);
        break;
      }
      case JXL_DEC_BOX_NEED_MORE_OUTPUT:
        if (!box.Grow(d)) return Status::GenericError;
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        if (!bitmap) return Status::GenericError;
        std::size_t needed = 0;
        if (pixels.data_type == JXL_TYPE_UINT8) {
          // Rows straight into the bitmap, as long as its rows are.
          pixels.align = static_cast<std::size_t>(bitmap->Stride());
          const std::size_t bytes = static_cast<std::size_t>(bitmap->Stride()) * bitmap->Height();
          if (JxlDecoderImageOutBufferSize(d, &pixels, &needed) != JXL_DEC_SUCCESS || needed > bytes) return Status::GenericError;
          if (JxlDecoderSetImageOutBuffer(d, &pixels, bitmap->Scan0(), bytes) != JXL_DEC_SUCCESS) return Status::GenericError;
        } else {
          if (JxlDecoderImageOutBufferSize(d, &pixels, &needed) != JXL_DEC_SUCCESS ||
              needed != std::size_t{info.xsize} * info.ysize * pixels.num_channels * 2) {
            return Status::GenericError;
          }
          deep.resize(needed);
          if (JxlDecoderSetImageOutBuffer(d, &pixels, deep.data(), deep.size()) != JXL_DEC_SUCCESS) return Status::GenericError;
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        have_image = true;
        // An animation's later frames are not wanted; a still's boxes may follow its codestream.
        if (info.have_animation) goto done;
        break;
      case JXL_DEC_SUCCESS:
        goto done;
      case JXL_DEC_NEED_MORE_INPUT:  // the file ends: early, unless the picture is complete
        box.Finish(d);
        if (have_image) goto done;
        return Status::GenericError;
      case JXL_DEC_ERROR:
      default:
        return Status::GenericError;
    }
  }
done:
  if (!have_image || !bitmap) return Status::GenericError;
  const int channels = static_cast<int>(pixels.num_channels);
  for (int y = 0; y < bitmap->Height(); ++y) {
    std::uint8_t* row = bitmap->Row(y);
    if (pixels.data_type == JXL_TYPE_UINT8) {
      for (int x = 0; x < bitmap->Width(); ++x) std::swap(row[x * channels], row[x * channels + 2]);  // R, G, B to B, G, R
      continue;
    }
    const std::uint8_t* in = deep.data() + static_cast<std::size_t>(y) * bitmap->Width() * channels * 2;
    for (int x = 0; x < bitmap->Width(); ++x, in += channels * 2, row += channels) {
      auto sample = [in](int c) { return static_cast<std::uint16_t>(in[2 * c] | in[2 * c + 1] << 8); };
      row[0] = To8Bits(sample(2)), row[1] = To8Bits(sample(1)), row[2] = To8Bits(sample(0));
      if (channels == 4) row[3] = To8Bits(sample(3));
    }
  }
  TakeExif(&metadata.exif);
  FillResolutionFromExif(&metadata);
  bitmap->Metadata() = std::move(metadata);
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace

Status DecodeJxl(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  try {
    return Decode(data, size, out);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
