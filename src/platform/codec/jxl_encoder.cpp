// JPEG XL encoding with libjxl. Lossless when the parameters ask for it, or by default when the
// source was coded losslessly (Metadata().lossy false: PNG, BMP, GIF, TIFF ...); otherwise lossy
// at the parameters' quality, or at distance 1 (visually lossless, as libjxl's own default).
// Bitmaps of 16 bits per channel are written at 16 bits, the rest at 8; alpha only for bitmaps
// that have it. The ICC profile is written as the file's colour profile (sRGB without a usable one); EXIF
// with the resolution and XMP go into their boxes; the EXIF orientation becomes the
// codestream's, so readers turn the picture as the EXIF block said.
#include <jxl/encode.h>
#include <lcms2.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

namespace {

constexpr float kDefaultDistance = 1.0f;
// Effort 7 (libjxl's default) for lossy files; lossless ones take several times longer at the
// same effort for a few percent, so they are written at 5.
constexpr int kLossyEffort = 7;
constexpr int kLosslessEffort = 5;
constexpr std::size_t kOutputChunk = 1 << 16;

struct EncoderDeleter {
  void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};

// libjxl's distance for a quality 0-99: 1 at 90, growing by 0.09 per step down to 30, faster
// below (the mapping libjxl's own tools use).
float DistanceOf(int quality) {
  if (quality >= 30) return 0.1f + static_cast<float>(100 - quality) * 0.09f;
  const float q = static_cast<float>(quality);
  return 53.0f / 3000.0f * q * q - 23.0f / 20.0f * q + 25.0f;
}

bool ProfileReads(const std::vector<std::uint8_t>& icc) {
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (profile == nullptr) return false;
  cmsCloseProfile(profile);
  return true;
}

bool HasAlpha(const Bitmap& bitmap) {
  if (IsAlphaPixelFormat(bitmap.Format())) return true;
  return IsIndexedPixelFormat(bitmap.Format()) && (bitmap.Palette().Flags & ColorPalette::kHasAlpha);
}

bool IsDeep(const Bitmap& bitmap) {
  const PixelFormat f = bitmap.Format();
  return f == kPixelFormat48bppRGB || f == kPixelFormat64bppARGB || f == kPixelFormat64bppPARGB ||
         f == kPixelFormat16bppGrayScale;
}

// The bitmap's pixels as R, G, B(, A) samples, 8 or 16 bits each (16 little-endian).
std::vector<std::uint8_t> Samples(const Bitmap& bitmap, bool alpha, bool deep) {
  const std::size_t width = static_cast<std::size_t>(bitmap.Width());
  const std::size_t channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> samples(width * bitmap.Height() * channels * (deep ? 2 : 1));
  std::uint8_t* out = samples.data();
  std::vector<std::uint32_t> argb(deep ? 0 : width);
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (!deep) {
      ReadRowArgb(bitmap, y, 0, bitmap.Width(), argb.data());
      for (std::uint32_t c : argb) {
        *out++ = static_cast<std::uint8_t>(c >> 16), *out++ = static_cast<std::uint8_t>(c >> 8);
        *out++ = static_cast<std::uint8_t>(c);
        if (alpha) *out++ = static_cast<std::uint8_t>(c >> 24);
      }
      continue;
    }
    const std::uint8_t* in = bitmap.Row(y);
    auto word = [in](std::size_t i) { return static_cast<std::uint32_t>(in[2 * i] | in[2 * i + 1] << 8); };
    auto put = [&out](std::uint32_t v) { *out++ = static_cast<std::uint8_t>(v), *out++ = static_cast<std::uint8_t>(v >> 8); };
    const bool premultiplied = bitmap.Format() == kPixelFormat64bppPARGB;
    for (std::size_t x = 0; x < width; ++x) {
      if (bitmap.Format() == kPixelFormat16bppGrayScale) {
        put(word(x)), put(word(x)), put(word(x));
        continue;
      }
      const std::size_t n = alpha ? 4 : 3;
      const std::uint32_t a = alpha ? word(n * x + 3) : 65535;
      for (std::size_t c : {2, 1, 0}) put(premultiplied ? Unpremultiply(word(n * x + c), a, 65535) : word(n * x + c));
      if (alpha) put(a);
    }
  }
  return samples;
}

Status Encode(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  const ImageMetadata& metadata = bitmap.Metadata();
  const bool asked = parameters != nullptr && parameters->quality >= 0;
  const bool lossless = (parameters != nullptr && parameters->lossless) || (!asked && !metadata.lossy);
  const bool alpha = HasAlpha(bitmap);
  const bool deep = IsDeep(bitmap);

  std::unique_ptr<JxlEncoder, EncoderDeleter> encoder(JxlEncoderCreate(nullptr));
  if (!encoder) return Status::OutOfMemory;
  JxlEncoder* e = encoder.get();
  const std::vector<std::uint8_t> exif = ExifForOutput(metadata, true);
  const bool boxes = !exif.empty() || !metadata.xmp.empty();

  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(bitmap.Width());
  info.ysize = static_cast<std::uint32_t>(bitmap.Height());
  info.bits_per_sample = deep ? 16 : 8;
  info.num_color_channels = 3;
  info.num_extra_channels = alpha ? 1 : 0;
  info.alpha_bits = alpha ? info.bits_per_sample : 0;
  info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
  const int orientation = metadata.exif.empty() ? 1 : ExifOrientation(metadata.exif.data(), metadata.exif.size());
  info.orientation = static_cast<JxlOrientation>(orientation);
  bool ok = (!boxes || JxlEncoderUseContainer(e, JXL_TRUE) == JXL_ENC_SUCCESS) &&
            JxlEncoderSetBasicInfo(e, &info) == JXL_ENC_SUCCESS;
  if (ok && alpha) {
    JxlExtraChannelInfo channel;
    JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &channel);
    channel.bits_per_sample = info.bits_per_sample;
    ok = JxlEncoderSetExtraChannelInfo(e, 0, &channel) == JXL_ENC_SUCCESS;
  }
  // A profile that cannot be read (damaged) is left out: the picture is then written as sRGB.
  // lcms2 is asked first, as libjxl reads profiles with it too but prints its refusals.
  const bool profile = ok && !metadata.icc.empty() && ProfileReads(metadata.icc) &&
                       JxlEncoderSetICCProfile(e, metadata.icc.data(), metadata.icc.size()) == JXL_ENC_SUCCESS;
  if (ok && !profile) {
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    ok = JxlEncoderSetColorEncoding(e, &srgb) == JXL_ENC_SUCCESS;
  }
  if (!ok) return Status::GenericError;

  if (boxes) {
    ok = JxlEncoderUseBoxes(e) == JXL_ENC_SUCCESS;
    if (ok && !exif.empty()) {
      // The box starts with the offset of the TIFF header from its fifth byte: 0.
      std::vector<std::uint8_t> contents(4, 0);
      contents.insert(contents.end(), exif.begin(), exif.end());
      ok = JxlEncoderAddBox(e, "Exif", contents.data(), contents.size(), JXL_FALSE) == JXL_ENC_SUCCESS;
    }
    if (ok && !metadata.xmp.empty()) {
      ok = JxlEncoderAddBox(e, "xml ", metadata.xmp.data(), metadata.xmp.size(), JXL_FALSE) == JXL_ENC_SUCCESS;
    }
    JxlEncoderCloseBoxes(e);
    if (!ok) return Status::GenericError;
  }

  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(e, nullptr);
  if (settings == nullptr) return Status::OutOfMemory;
  ok = JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT,
                                        lossless ? kLosslessEffort : kLossyEffort) == JXL_ENC_SUCCESS;
  if (ok && lossless) ok = JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS;
  if (ok && !lossless) {
    const float distance = asked ? DistanceOf(std::min(parameters->quality, 99)) : kDefaultDistance;
    ok = JxlEncoderSetFrameDistance(settings, distance) == JXL_ENC_SUCCESS;
  }
  const std::vector<std::uint8_t> samples = Samples(bitmap, alpha, deep);
  const JxlPixelFormat format{alpha ? 4u : 3u, deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
  ok = ok && JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()) == JXL_ENC_SUCCESS;
  if (!ok) return Status::GenericError;
  JxlEncoderCloseInput(e);

  std::vector<std::uint8_t> chunk(kOutputChunk);
  while (true) {
    std::uint8_t* next = chunk.data();
    std::size_t available = chunk.size();
    const JxlEncoderStatus status = JxlEncoderProcessOutput(e, &next, &available);
    const std::size_t produced = chunk.size() - available;
    if (produced > 0 && std::fwrite(chunk.data(), 1, produced, file) != produced) return Status::Win32Error;
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) {
      return JxlEncoderGetError(e) == JXL_ENC_ERR_OOM ? Status::OutOfMemory : Status::GenericError;
    }
  }
  return std::fflush(file) == 0 ? Status::Ok : Status::Win32Error;
}

}  // namespace

Status EncodeJxl(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  try {
    return Encode(bitmap, parameters, file);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
