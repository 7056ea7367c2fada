// The HEIC and AVIF encoders through the HEIF decoder (libheif both ways): lossy output close at
// the default quality and smaller at a lower one, lossless output identical, alpha kept, EXIF,
// XMP and ICC carried, a picture stored on its side with HEIF's own turn (as phones write it)
// delivered upright, and deep (10- and 12-bit) sources reduced to 8 bits without banding.
#include <libheif/heif.h>

#include <set>

#include "codec/codeclibs_support.h"
#include "codec/heif_turn.h"
#include "photos/photo_fixture.h"
#include "platform/codec/codec_ids.h"

namespace codeclibs_test {
namespace {

using namespace codec;

struct Format {
  const char* name;
  Encoder encode;
  bool (*sniff)(const std::uint8_t*, std::size_t);
  heif_compression_format compression;
};
const Format kFormats[] = {
    {"HEIC", EncodeHeic, IsHeif, heif_compression_HEVC},
    {"AVIF", EncodeAvif, IsAvif, heif_compression_AV1},
};

Bytes Encode(const Format& format, const Bitmap& source, const EncoderParameters* parameters) {
  Status status;
  Bytes file = EncodeToMemory(format.encode, source, parameters, &status);
  EXPECT_STATUS(Status::Ok, status);
  return file;
}

std::unique_ptr<Bitmap> Decode(const Bytes& file) {
  std::unique_ptr<Bitmap> back;
  EXPECT_STATUS(Status::Ok, CreateBitmapFromMemory(file.data(), file.size(), &back));
  return back;
}

TEST(HeifCodec, LossyCloseAndQualityCounts) {
  for (const Format& format : kFormats) {
    for (PixelFormat pixels : {kPixelFormat24bppRGB, kPixelFormat32bppARGB}) {
      SCOPED_TRACE(std::string(format.name) + (pixels == kPixelFormat24bppRGB ? " RGB" : " ARGB"));
      const auto source = Gradient(96, 64, pixels);
      const Bytes file = Encode(format, *source, nullptr);
      EXPECT_TRUE(format.sniff(file.data(), file.size()));
      const auto back = Decode(file);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->Format(), pixels);  // alpha only where the source has it
      const ErrorStats error = ColourError(*source, *back);
      EXPECT_LT(error.mean, 2.0);
      EXPECT_LT(error.max, 24);
      if (pixels == kPixelFormat32bppARGB) {
        const auto a = Argb(*source), b = Argb(*back);
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i] >> 24) - int(b[i] >> 24)));
        EXPECT_LT(worst, 12);
      }
      EncoderParameters low;
      low.quality = 20;
      EXPECT_LT(Encode(format, *source, &low).size(), file.size());
    }
  }
}

TEST(HeifCodec, LosslessKeepsEveryPixel) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    auto source = NewBitmap(37, 21, kPixelFormat32bppARGB);
    FillBytes(*source, [](std::size_t x, int y) { return static_cast<std::uint8_t>(x * 13 + y * 71 + x * y); });
    EncoderParameters parameters;
    parameters.lossless = true;
    const auto back = Decode(Encode(format, *source, &parameters));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(*source, *back));
  }
}

TEST(HeifCodec, MetadataTravelsAndTheFileSaysUpright) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    auto source = Gradient(40, 24, kPixelFormat24bppRGB);
    source->Metadata().icc = photos_test::DisplayP3Profile();
    source->Metadata().exif = TestExif(1);
    source->Metadata().xmp = photos_test::XmpPacket(1);
    const auto back = Decode(Encode(format, *source, nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Metadata().icc, source->Metadata().icc);
    EXPECT_EQ(back->Metadata().exif, source->Metadata().exif);
    EXPECT_EQ(back->Metadata().xmp, source->Metadata().xmp);
    EXPECT_TRUE(back->Metadata().lossy);
  }
}

// A phone's photograph: the sensor's rows stored as they came (landscape), HEIF's irot saying to
// turn them a quarter clockwise, and an EXIF block and XMP packet saying orientation 6 as well
// (which HEIF readers do not apply a second time).
TEST(HeifCodec, PhonePictureStoredOnItsSideComesOutUpright) {
  constexpr int kWidth = 48, kHeight = 32;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    auto stored = NewBitmap(kWidth, kHeight, kPixelFormat24bppRGB);
    // Red in the stored first column, blue elsewhere: turned clockwise it is the top row.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = stored->Row(y) + 3 * x;
        const bool red = x < 8;
        p[0] = red ? 20 : 220, p[1] = 20, p[2] = red ? 220 : 20;
      }
    }
    const photos_test::ExifBlock exif = photos_test::MakeExif({6, false, true, kWidth, kHeight});
    stored->Metadata().exif = exif.bytes;
    stored->Metadata().xmp = photos_test::XmpPacket(6);
    const Bytes file = WithIrot(Encode(format, *stored, nullptr), 3);  // three quarters anticlockwise

    // libheif itself sees the turn in the file: the shown picture stands upright.
    heif_context* context = heif_context_alloc();
    ASSERT_EQ(heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code, heif_error_Ok);
    heif_image_handle* handle = nullptr;
    ASSERT_EQ(heif_context_get_primary_image_handle(context, &handle).code, heif_error_Ok);
    EXPECT_EQ(heif_image_handle_get_ispe_width(handle), kWidth);
    EXPECT_EQ(heif_image_handle_get_width(handle), kHeight);
    heif_image_handle_release(handle);
    heif_context_free(context);

    const auto upright = Decode(file);
    ASSERT_NE(upright, nullptr);
    ASSERT_EQ(upright->Width(), kHeight);
    ASSERT_EQ(upright->Height(), kWidth);
    const auto argb = Argb(*upright);
    EXPECT_GT((argb[2 * kHeight + kHeight / 2] >> 16) & 0xFF, 150u) << "the top row is the stored first column";
    EXPECT_LT((argb[(kWidth - 3) * kHeight + kHeight / 2] >> 16) & 0xFF, 100u);
    EXPECT_EQ(upright->Metadata().orientation, 1);
    EXPECT_EQ(upright->Metadata().exif, exif.Upright(true));
    EXPECT_EQ(upright->Metadata().xmp, photos_test::XmpPacket(1));
  }
}

// A 10- or 12-bit grey ramp written by libheif itself at a high quality.
Bytes DeepRamp(heif_compression_format compression, int bits, int width) {
  heif_image* image = nullptr;
  heif_image_create(width, 16, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, &image);
  heif_image_add_plane(image, heif_channel_interleaved, width, 16, bits);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v = x * ((1 << bits) - 1) / (width - 1);
      for (int c = 0; c < 3; ++c) {
        plane[y * stride + 6 * x + 2 * c] = static_cast<std::uint8_t>(v);
        plane[y * stride + 6 * x + 2 * c + 1] = static_cast<std::uint8_t>(v >> 8);
      }
    }
  }
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, compression, &encoder);
  heif_encoder_set_lossy_quality(encoder, 90);
  // aom 3.6 (through libheif 1.15) stops the process on a 10-bit picture at 4:2:0 or 4:4:4.
  if (compression == heif_compression_AV1) heif_encoder_set_parameter_string(encoder, "chroma", "422");
  Bytes file;
  if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                         auto* bytes = static_cast<Bytes*>(out);
                         bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                                       static_cast<const std::uint8_t*>(data) + size);
                         return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &file);
  }
  heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(context);
  return file;
}

// The grey of row 8 as libheif decodes it at the file's own depth.
std::vector<int> DeepRow(const Bytes& file, int* bits) {
  std::vector<int> row;
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  if (heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, nullptr).code == heif_error_Ok) {
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    *bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
    for (int x = 0; x < heif_image_get_width(image, heif_channel_interleaved); ++x) {
      row.push_back(plane[8 * stride + 6 * x] | plane[8 * stride + 6 * x + 1] << 8);
    }
  }
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  return row;
}

TEST(HeifCodec, DeepSourcesAreRoundedWithoutBanding) {
  constexpr int kWidth = 1024;
  for (const Format& format : kFormats) {
    for (int bits : {10, 12}) {
      SCOPED_TRACE(std::string(format.name) + " " + std::to_string(bits) + " bits");
      const Bytes file = DeepRamp(format.compression, bits, kWidth);
      ASSERT_FALSE(file.empty());
      int decoded_bits = 0;
      const std::vector<int> deep = DeepRow(file, &decoded_bits);
      ASSERT_EQ(deep.size(), static_cast<std::size_t>(kWidth));
      EXPECT_EQ(decoded_bits, bits);
      const auto back = Decode(file);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->Format(), kPixelFormat24bppRGB);
      const auto argb = Argb(*back);
      const double max = (1 << bits) - 1;
      std::set<int> levels;
      for (int x = 0; x < kWidth; ++x) {
        const int v = static_cast<int>(argb[8 * kWidth + x] & 0xFF);
        // The nearest 8-bit value of what the file holds, never a truncation.
        ASSERT_LE(std::abs(v - deep[x] * 255.0 / max), 0.5 + 1e-9) << "column " << x;
        levels.insert(v);
      }
      // A ramp over the whole range reaches every 8-bit level: no band of two levels merged.
      EXPECT_GE(levels.size(), 250u);
    }
  }
}

}  // namespace
}  // namespace codeclibs_test
