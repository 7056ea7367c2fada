// HEIC (HEVC through x265) and AVIF (AV1 through aom) encoding with libheif, one still image.
// Quality: the parameters', or else one that keeps photographs visually lossless (HEIC 70, which
// x265 codes at CRF 15; AVIF 80, aom's cq-level 13), 4:2:0; lossless on request, 4:4:4 with RGB
// kept as it is. Alpha is written for bitmaps that have it. The ICC profile goes into the colour
// box, beside the colour description (sRGB, full range, and the coefficients that turn the coded
// colours back into RGB); EXIF with the resolution and XMP go into their items. The pixels are
// stored as they are held, which for every decoded picture is upright.
#include <algorithm>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/heif_support.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

namespace {

constexpr int kDefaultHeicQuality = 70;
constexpr int kDefaultAvifQuality = 80;

struct EncodingOptionsDeleter {
  void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
struct NclxDeleter {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

heif_error WriteToFile(heif_context*, const void* data, size_t size, void* file) {
  if (std::fwrite(data, 1, size, static_cast<std::FILE*>(file)) != size) {
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
  }
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool HasAlpha(const Bitmap& bitmap) {
  if (IsAlphaPixelFormat(bitmap.Format())) return true;
  return IsIndexedPixelFormat(bitmap.Format()) && (bitmap.Palette().Flags & ColorPalette::kHasAlpha);
}

// The bitmap as a libheif image of interleaved 8-bit R, G, B(, A).
Status MakeImage(const Bitmap& bitmap, bool alpha, HeifImage* out) {
  heif_image* raw = nullptr;
  Status status = HeifStatus(heif_image_create(bitmap.Width(), bitmap.Height(), heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw));
  HeifImage image(raw);
  if (status != Status::Ok) return status;
  status = HeifStatus(heif_image_add_plane(image.get(), heif_channel_interleaved, bitmap.Width(), bitmap.Height(), 8));
  if (status != Status::Ok) return status;
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr) return Status::OutOfMemory;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(bitmap.Width()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    ReadRowArgb(bitmap, y, 0, bitmap.Width(), argb.data());
    std::uint8_t* p = plane + static_cast<std::ptrdiff_t>(y) * stride;
    for (std::uint32_t c : argb) {
      *p++ = static_cast<std::uint8_t>(c >> 16);
      *p++ = static_cast<std::uint8_t>(c >> 8);
      *p++ = static_cast<std::uint8_t>(c);
      if (alpha) *p++ = static_cast<std::uint8_t>(c >> 24);
    }
  }
  const std::vector<std::uint8_t>& icc = bitmap.Metadata().icc;
  if (!icc.empty()) {
    status = HeifStatus(heif_image_set_raw_color_profile(image.get(), "prof", icc.data(), icc.size()));
    if (status != Status::Ok) return status;
  }
  *out = std::move(image);
  return Status::Ok;
}

Status Encode(const Bitmap& bitmap, const EncoderParameters* parameters, heif_compression_format compression,
              int default_quality, std::FILE* file) {
  HeifContext context = NewHeifContext();
  if (!context) return Status::OutOfMemory;
  heif_encoder* raw_encoder = nullptr;
  Status status = HeifStatus(heif_context_get_encoder_for_format(context.get(), compression, &raw_encoder));
  HeifEncoder encoder(raw_encoder);
  if (status != Status::Ok || !encoder) return status == Status::Ok ? Status::NotImplemented : status;
  heif_encoder_set_logging_level(encoder.get(), 0);
  // x265's "medium" codes a picture in well under half the time of libheif's "slow" for a file
  // about 1% larger (a noisy 2000x1500 picture: 0.9 s against 2.5 s, same PSNR).
  if (compression == heif_compression_HEVC) heif_encoder_set_parameter_string(encoder.get(), "preset", "medium");

  const bool lossless = parameters != nullptr && parameters->lossless;
  const int quality = parameters != nullptr && parameters->quality >= 0 ? std::min(parameters->quality, 100) : default_quality;
  std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter> options(heif_encoding_options_alloc());
  std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(heif_nclx_color_profile_alloc());
  if (!options || !nclx) return Status::OutOfMemory;
  // sRGB colours, coded full range; BT.601 coefficients, as libheif uses by default.
  nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
  nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
  nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
  nclx->full_range_flag = 1;
  if (lossless) {
    status = HeifStatus(heif_encoder_set_lossless(encoder.get(), 1));
    if (status == Status::Ok) status = HeifStatus(heif_encoder_set_parameter_string(encoder.get(), "chroma", "444"));
    // Coded as R, G, B planes, so no conversion to luma and chroma loses anything.
    nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
  } else {
    status = HeifStatus(heif_encoder_set_lossy_quality(encoder.get(), quality));
  }
  if (status != Status::Ok) return status;
  options->output_nclx_profile = nclx.get();
  options->save_two_colr_boxes_when_ICC_and_nclx_available = 1;

  const bool alpha = HasAlpha(bitmap);
  HeifImage image;
  status = MakeImage(bitmap, alpha, &image);
  if (status == Status::Ok) status = HeifStatus(heif_image_set_nclx_color_profile(image.get(), nclx.get()));
  if (status != Status::Ok) return status;
  heif_image_handle* raw_handle = nullptr;
  status = HeifStatus(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &raw_handle));
  HeifHandle handle(raw_handle);
  if (status != Status::Ok) return status;

  const std::vector<std::uint8_t> exif = ExifForOutput(bitmap.Metadata(), true);
  if (!exif.empty()) {
    status = HeifStatus(heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), static_cast<int>(exif.size())));
    if (status != Status::Ok) return status;
  }
  const std::vector<std::uint8_t>& xmp = bitmap.Metadata().xmp;
  if (!xmp.empty()) {
    status = HeifStatus(heif_context_add_XMP_metadata(context.get(), handle.get(), xmp.data(), static_cast<int>(xmp.size())));
    if (status != Status::Ok) return status;
  }
  heif_writer writer{1, WriteToFile};
  status = HeifStatus(heif_context_write(context.get(), &writer, file));
  if (status != Status::Ok) return std::ferror(file) ? Status::Win32Error : status;
  return std::fflush(file) == 0 ? Status::Ok : Status::Win32Error;
}

Status EncodeAs(const Bitmap& bitmap, const EncoderParameters* parameters, heif_compression_format compression,
                int default_quality, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  // libheif stores a side of up to 65535 pixels as one image.
  if (bitmap.Width() > 65535 || bitmap.Height() > 65535) return Status::ValueOverflow;
  try {
    return Encode(bitmap, parameters, compression, default_quality, file);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace

Status EncodeHeic(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  return EncodeAs(bitmap, parameters, heif_compression_HEVC, kDefaultHeicQuality, file);
}

Status EncodeAvif(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  return EncodeAs(bitmap, parameters, heif_compression_AV1, kDefaultAvifQuality, file);
}

}  // namespace codec
