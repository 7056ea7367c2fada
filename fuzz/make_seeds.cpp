// fuzz_make_seeds FOLDER: writes small pictures of every pixel format with every encoder into
// FOLDER/<format>/ (bmp, jpeg, png, gif, tiff, webp, heif, avif, jxl; the last three in their
// other codings and depths too), progressive JPEG files with and without
// restart markers (written with libjpeg, as our encoder writes baseline files only), animated
// GIF and WebP files (changed rectangles, a frame cleared for a transparent hole, lossless and
// lossy WebP frames), and icons wrapping a BMP and a PNG picture into FOLDER/ico/. These seed the fuzzers with files that
// reach deep into each decoder; they are made fresh by scripts/fuzz.sh and never kept.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <libheif/heif.h>

#include "platform/codec/codec.h"
#include "platform/codec/codec_ids.h"

namespace {

struct Encoder {
  const char* folder;
  const char* extension;
  codec::Guid clsid;
};
constexpr Encoder kEncoders[] = {
    {"bmp", "bmp", codec::kClsidBmpEncoder},   {"jpeg", "jpg", codec::kClsidJpegEncoder},
    {"png", "png", codec::kClsidPngEncoder},   {"gif", "gif", codec::kClsidGifEncoder},
    {"tiff", "tif", codec::kClsidTiffEncoder}, {"webp", "webp", codec::kClsidWebpEncoder},
    {"heif", "heic", codec::kClsidHeifEncoder}, {"avif", "avif", codec::kClsidAvifEncoder},
    {"jxl", "jxl", codec::kClsidJxlEncoder},
};

struct Format {
  const char* name;
  codec::PixelFormat format;
};
constexpr Format kFormats[] = {
    {"1bpp", codec::kPixelFormat1bppIndexed},   {"4bpp", codec::kPixelFormat4bppIndexed},
    {"8bpp", codec::kPixelFormat8bppIndexed},   {"565", codec::kPixelFormat16bppRGB565},
    {"555", codec::kPixelFormat16bppRGB555},    {"24bpp", codec::kPixelFormat24bppRGB},
    {"32bpp", codec::kPixelFormat32bppRGB},     {"argb", codec::kPixelFormat32bppARGB},
    {"48bpp", codec::kPixelFormat48bppRGB},     {"64bpp", codec::kPixelFormat64bppARGB},
    {"grey16", codec::kPixelFormat16bppGrayScale},
};

// A 13 x 7 picture (odd sides, so padding and partial bytes are exercised) with varied bytes
// and, for indexed formats, a palette with one transparent entry.
std::unique_ptr<codec::Bitmap> MakePicture(codec::PixelFormat format) {
  std::unique_ptr<codec::Bitmap> bitmap;
  if (codec::Bitmap::Create(13, 7, format, &bitmap) != codec::Status::Ok) return nullptr;
  const int row_bytes = (13 * codec::GetPixelFormatSize(format) + 7) / 8;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < row_bytes; ++x) bitmap->Row(y)[x] = static_cast<std::uint8_t>(x * 37 + y * 91 + 11);
  if (codec::IsIndexedPixelFormat(format)) {
    codec::ColorPalette palette;
    palette.Count = 1u << std::min(codec::GetPixelFormatSize(format), 8);
    for (std::uint32_t i = 0; i < palette.Count; ++i)
      palette.Entries[i] = 0xFF000000u | (i * 0x010307u * 29 & 0xFFFFFFu);
    palette.Entries[1] &= 0x00FFFFFFu;
    palette.Flags = codec::ColorPalette::kHasAlpha;
    bitmap->SetPalette(palette);
  }
  return bitmap;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8 & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An icon file with one entry holding `image` (a PNG file, or a DIB without its file header).
void WriteIcon(const std::string& path, const std::vector<std::uint8_t>& image) {
  std::vector<std::uint8_t> out;
  Put16(out, 0), Put16(out, 1), Put16(out, 1);
  out.push_back(13), out.push_back(7), out.push_back(0), out.push_back(0);
  Put16(out, 1), Put16(out, 32), Put32(out, static_cast<std::uint32_t>(image.size())), Put32(out, 22);
  out.insert(out.end(), image.begin(), image.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

// A 40 x 24 progressive JPEG file (colour or grey) with a restart marker after every
// `restart_blocks` blocks (0: none), written with libjpeg's own progression.
bool WriteProgressiveJpeg(const std::string& path, bool grey, unsigned restart_blocks) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = 40;
  cinfo.image_height = 24;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  cinfo.restart_interval = restart_blocks;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(40u * static_cast<unsigned>(cinfo.input_components));
  while (cinfo.next_scanline < cinfo.image_height) {
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<JSAMPLE>(x * 23 + cinfo.next_scanline * 41);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

// A 10-bit 40 x 24 picture written by libheif itself in `compression` (our encoders write 8 bits
// only), so that the fuzzers start from the decoder's deep path too.
bool WriteDeepHeif(const std::string& path, heif_compression_format compression) {
  heif_image* image = nullptr;
  if (heif_image_create(40, 24, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, &image).code != heif_error_Ok) return false;
  heif_image_add_plane(image, heif_channel_interleaved, 40, 24, 10);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80 * 3; ++x) plane[y * stride + x] = static_cast<std::uint8_t>(x % 2 ? (x * 7 + y) & 3 : x * 29 + y * 13);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  bool ok = heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok;
  // aom (3.6) stops the process on 10-bit 4:2:0; 4:2:2 it codes.
  if (ok && compression == heif_compression_AV1) heif_encoder_set_parameter_string(encoder, "chroma", "422");
  ok = ok && heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok &&
       heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
  if (encoder != nullptr) heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(context);
  return ok;
}

}  // namespace

// A 13 x 7 animation of three frames: MakePicture's pixels, a box of them changed, then a
// transparent corner; three delays, played twice.
std::unique_ptr<codec::Bitmap> MakeAnimation() {
  std::vector<std::unique_ptr<codec::Bitmap>> frames;
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<codec::Bitmap> frame = MakePicture(codec::kPixelFormat32bppARGB);
    if (!frame) return nullptr;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 13; ++x) {
        std::uint8_t* p = frame->Row(y) + 4 * x;
        p[3] = 0xFF;
        if (k >= 1 && x >= 4 && x < 9 && y >= 2 && y < 5) p[0] = p[1] = 0xFF;
        if (k == 2 && x < 3 && y < 3) p[3] = 0;
      }
    }
    frames.push_back(std::move(frame));
  }
  std::unique_ptr<codec::Bitmap> first = std::move(frames.front());
  frames.erase(frames.begin());
  first->Frames() = std::move(frames);
  first->Metadata().frame_delays_ms = {40, 70, 100};
  first->Metadata().loop_count = 2;
  return first;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  int written = 0;
  for (const Encoder& encoder : kEncoders) {
    std::filesystem::create_directories(root + "/" + encoder.folder);
    for (const Format& format : kFormats) {
      std::unique_ptr<codec::Bitmap> picture = MakePicture(format.format);
      if (!picture) continue;
      const std::string path = root + "/" + encoder.folder + "/seed_" + format.name + "." + encoder.extension;
      if (codec::SaveImageToFile(*picture, path.c_str(), encoder.clsid, nullptr) == codec::Status::Ok) ++written;
      else std::filesystem::remove(path);
    }
  }
  // The other codings of the newer formats: lossless HEIC and AVIF, lossy JPEG XL (written
  // lossy for a picture that came from a lossy file), deep HEIC and AVIF.
  for (const char* format : {"argb", "24bpp"}) {
    std::unique_ptr<codec::Bitmap> picture = MakePicture(format[0] == 'a' ? codec::kPixelFormat32bppARGB : codec::kPixelFormat24bppRGB);
    codec::EncoderParameters lossless;
    lossless.lossless = true;
    const std::string name = std::string("/seed_lossless_") + format;
    written += codec::SaveImageToFile(*picture, (root + "/heif" + name + ".heic").c_str(), codec::kClsidHeifEncoder, &lossless) == codec::Status::Ok;
    written += codec::SaveImageToFile(*picture, (root + "/avif" + name + ".avif").c_str(), codec::kClsidAvifEncoder, &lossless) == codec::Status::Ok;
    picture->Metadata().lossy = true;
    written += codec::SaveImageToFile(*picture, (root + "/jxl/seed_lossy_" + format + ".jxl").c_str(), codec::kClsidJxlEncoder, nullptr) == codec::Status::Ok;
  }
  if (std::unique_ptr<codec::Bitmap> animation = MakeAnimation()) {
    codec::EncoderParameters lossy;
    lossy.quality = 80;
    auto save = [&](const std::string& path, const codec::Guid& clsid, const codec::EncoderParameters* parameters) {
      return codec::SaveImageToFile(*animation, (root + path).c_str(), clsid, parameters) == codec::Status::Ok;
    };
    written += save("/gif/seed_animation.gif", codec::kClsidGifEncoder, nullptr);
    written += save("/webp/seed_animation.webp", codec::kClsidWebpEncoder, nullptr);
    written += save("/webp/seed_animation_lossy.webp", codec::kClsidWebpEncoder, &lossy);
  }
  written += WriteDeepHeif(root + "/heif/seed_deep.heic", heif_compression_HEVC);
  written += WriteDeepHeif(root + "/avif/seed_deep.avif", heif_compression_AV1);
  written += WriteProgressiveJpeg(root + "/jpeg/seed_progressive.jpg", false, 0);
  written += WriteProgressiveJpeg(root + "/jpeg/seed_progressive_restarts.jpg", false, 1);
  written += WriteProgressiveJpeg(root + "/jpeg/seed_progressive_grey_restarts.jpg", true, 2);
  // Icons: a 32-bit DIB entry (height doubled for the AND mask, which follows the colour rows)
  // and a PNG entry.
  std::filesystem::create_directories(root + "/ico");
  std::vector<std::uint8_t> dib;
  Put32(dib, 40), Put32(dib, 13), Put32(dib, 14), Put16(dib, 1), Put16(dib, 32);
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  for (int i = 0; i < 13 * 7; ++i) Put32(dib, 0x80000000u | static_cast<std::uint32_t>(i * 0x050301));
  for (int i = 0; i < 7; ++i) Put32(dib, 0x5555AAAAu);
  WriteIcon(root + "/ico/seed_dib.ico", dib);
  WriteIcon(root + "/ico/seed_png.ico", ReadAll(root + "/png/seed_argb.png"));
  std::printf("%d seed pictures written to %s\n", written + 2, root.c_str());
  return written > 0 ? 0 : 1;
}
