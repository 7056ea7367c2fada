// HEIF decoding with libheif, for HEIC (HEVC-coded) and AVIF (AV1-coded) files alike: the primary
// image, with libheif's own turning, mirroring and cropping (irot, imir, clap) applied, as 24-bit
// RGB or 32-bit ARGB (PARGB when the file says its alpha is premultiplied). Sources of 10 and 12
// bits per sample are reduced to 8 bits with rounding to the nearest value. The EXIF block, the
// XMP packet and the ICC profile are kept; since the picture comes out as it is shown, the
// metadata is made to say so (orientation 1; see DescribeUpright), and the resolution comes from
// EXIF, the only place HEIF has for it.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/heif_header.h"
#include "platform/codec/heif_support.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/metadata_xmp.h"
#include "platform/codec/orient_upright.h"

namespace codec {

namespace {

// A metadata item larger than this is left out: no camera writes one, and the item is copied.
constexpr std::size_t kMaxMetadataBytes = std::size_t{16} << 20;

// The deepest samples libheif hands over here.
constexpr int kMaxBits = 16;

// Values of `bits` bits to 8 bits, to the nearest value: every 8-bit level is reached and
// neighbouring values never skip one, so a smooth gradient shows no bands.
inline std::uint8_t To8Bits(std::uint32_t v, std::uint32_t max) {
  return static_cast<std::uint8_t>((std::min(v, max) * 255u + max / 2) / max);
}

// Copies the interleaved RGB(A) plane into the bitmap's B, G, R(, A) rows.
void CopyPixels(const std::uint8_t* plane, int stride, int bits, bool alpha, Bitmap* bitmap) {
  const int channels = alpha ? 4 : 3;
  const std::uint32_t max = (1u << bits) - 1;
  for (int y = 0; y < bitmap->Height(); ++y) {
    const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = bitmap->Row(y);
    for (int x = 0; x < bitmap->Width(); ++x, out += channels) {
      std::uint8_t rgba[4];
      for (int c = 0; c < channels; ++c) {
        if (bits == 8) {
          rgba[c] = in[c];
        } else {  // 16-bit little-endian words holding `bits` bits
          rgba[c] = To8Bits(static_cast<std::uint32_t>(in[2 * c] | in[2 * c + 1] << 8), max);
        }
      }
      in += bits == 8 ? channels : 2 * channels;
      out[0] = rgba[2], out[1] = rgba[1], out[2] = rgba[0];
      if (alpha) out[3] = rgba[3];
    }
  }
}

// The bytes of the first metadata item of `type` (and `content_type`, when given).
std::vector<std::uint8_t> MetadataItem(const heif_image_handle* handle, const char* type, const char* content_type) {
  std::vector<std::uint8_t> bytes;
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  if (count <= 0) return bytes;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
  for (heif_item_id id : ids) {
    const char* content = heif_image_handle_get_metadata_content_type(handle, id);
    if (content_type != nullptr && (content == nullptr || std::strcmp(content, content_type) != 0)) continue;
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > kMaxMetadataBytes) continue;
    bytes.resize(size);
    if (heif_image_handle_get_metadata(handle, id, bytes.data()).code == heif_error_Ok) return bytes;
    bytes.clear();
  }
  return bytes;
}

void ReadMetadata(const heif_image_handle* handle, ImageMetadata* metadata) {
  // An EXIF item starts with the offset of the TIFF header from its fifth byte.
  std::vector<std::uint8_t> exif = MetadataItem(handle, "Exif", nullptr);
  if (exif.size() > 4) {
    const std::size_t offset = std::size_t{exif[0]} << 24 | std::size_t{exif[1]} << 16 | std::size_t{exif[2]} << 8 | exif[3];
    if (offset < exif.size() - 4) metadata->exif.assign(exif.begin() + 4 + static_cast<std::ptrdiff_t>(offset), exif.end());
    if (metadata->exif.size() >= 6 && std::memcmp(metadata->exif.data(), "Exif\0\0", 6) == 0) {
      metadata->exif.erase(metadata->exif.begin(), metadata->exif.begin() + 6);
    }
  }
  metadata->xmp = MetadataItem(handle, "mime", "application/rdf+xml");
  const std::size_t icc = heif_image_handle_get_raw_color_profile_size(handle);
  if (icc > 0 && icc <= kMaxMetadataBytes) {
    metadata->icc.resize(icc);
    if (heif_image_handle_get_raw_color_profile(handle, metadata->icc.data()).code != heif_error_Ok) metadata->icc.clear();
  }
  metadata->lossy = true;
  FillResolutionFromExif(metadata);
}

// The picture libheif turned is shown as it comes; its EXIF orientation (which HEIF readers
// ignore, iPhones writing the turn both ways) and XMP must then say 1.
void DescribeAsShown(const heif_image_handle* handle, ImageMetadata* metadata) {
  const int stored_width = heif_image_handle_get_ispe_width(handle);
  const int stored_height = heif_image_handle_get_ispe_height(handle);
  const int width = heif_image_handle_get_width(handle), height = heif_image_handle_get_height(handle);
  const bool exchanged = width != height && stored_width != stored_height && (width < height) != (stored_width < stored_height);
  const int said = metadata->exif.empty() ? 1 : ExifOrientation(metadata->exif.data(), metadata->exif.size());
  if (said != 1 || exchanged) {
    DescribeUpright(metadata, exchanged);
  } else if (!metadata->xmp.empty()) {
    SetXmpOrientation(&metadata->xmp, 1);
  }
}

Status Decode(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (!HeifHeaderFits(data, size)) return Status::ValueOverflow;
  HeifContext context = NewHeifContext();
  if (!context) return Status::OutOfMemory;
  heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(kMaxDimension));
  // Pictures are decoded on the caller's threads already; libheif starts none of its own.
  heif_context_set_max_decoding_threads(context.get(), 0);
  Status status = HeifStatus(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
  if (status != Status::Ok) return status;
  heif_image_handle* raw_handle = nullptr;
  status = HeifStatus(heif_context_get_primary_image_handle(context.get(), &raw_handle));
  HeifHandle handle(raw_handle);
  if (status != Status::Ok || !handle) return status == Status::Ok ? Status::GenericError : status;

  // The header's sizes bound the work: the picture as shown and as coded, at the depth libheif
  // hands its samples over in.
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  const int coded_width = heif_image_handle_get_ispe_width(handle.get());
  const int coded_height = heif_image_handle_get_ispe_height(handle.get());
  const int luma_bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const bool deep = luma_bits > 8;
  if (width <= 0 || height <= 0 || luma_bits > kMaxBits) return Status::GenericError;
  const PixelFormat format = alpha ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
  const PixelFormat working = deep ? (alpha ? kPixelFormat64bppARGB : kPixelFormat48bppRGB) : format;
  if (!FitsDecodeBudget(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), working) ||
      (coded_width > 0 && coded_height > 0 &&
       !FitsDecodeBudget(static_cast<std::uint64_t>(coded_width), static_cast<std::uint64_t>(coded_height), working))) {
    return Status::ValueOverflow;
  }

  const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* raw_image = nullptr;
  status = HeifStatus(heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, chroma, nullptr));
  HeifImage image(raw_image);
  if (status != Status::Ok || !image) return status == Status::Ok ? Status::GenericError : status;
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  // The decoded picture must be what the header promised.
  if (plane == nullptr || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height || (deep ? bits <= 8 || bits > kMaxBits : bits != 8) ||
      stride < width * (alpha ? 4 : 3) * (deep ? 2 : 1)) {
    return Status::GenericError;
  }

  const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get());
  std::unique_ptr<Bitmap> bitmap;
  status = Bitmap::Create(width, height, premultiplied ? kPixelFormat32bppPARGB : format, &bitmap);
  if (status != Status::Ok) return status;
  CopyPixels(plane, stride, deep ? bits : 8, alpha, bitmap.get());
  ReadMetadata(handle.get(), &bitmap->Metadata());
  DescribeAsShown(handle.get(), &bitmap->Metadata());
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace

Status DecodeHeif(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  try {
    return Decode(data, size, out);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
