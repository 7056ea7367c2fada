// Decoding turns pictures upright: a 3x2 picture with six different pixels, stored with each of
// the eight orientations, in every pixel format and every container that can say how it is turned.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "photo_fixture.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"

namespace photos_test {
namespace {

using codec::Bitmap;
using codec::PixelFormat;

// The stored picture is
//   A B C
//   D E F
// and `layout` is what a viewer shows for the orientation, row by row.
struct OrientationCase {
  int orientation;
  int width, height;
  const char* layout;
};
constexpr OrientationCase kOrientations[] = {
    {1, 3, 2, "ABCDEF"}, {2, 3, 2, "CBAFED"}, {3, 3, 2, "FEDCBA"}, {4, 3, 2, "DEFABC"},
    {5, 2, 3, "ADBECF"}, {6, 2, 3, "DAEBFC"}, {7, 2, 3, "FCEBDA"}, {8, 2, 3, "CFBEAD"},
};
// The same picture stored as 2x3 (A B / C D / E F): an odd number of rows, an even row length.
constexpr OrientationCase kTallOrientations[] = {
    {1, 2, 3, "ABCDEF"}, {2, 2, 3, "BADCFE"}, {3, 2, 3, "FEDCBA"}, {4, 2, 3, "EFCDAB"},
    {5, 3, 2, "ACEBDF"}, {6, 3, 2, "ECAFDB"}, {7, 3, 2, "FDBECA"}, {8, 3, 2, "BDFACE"},
};

struct FormatCase {
  PixelFormat format;
  int channels;
  int channel_bits;
  const char* name;
};
constexpr FormatCase kFormats[] = {
    {codec::kPixelFormat1bppIndexed, 1, 1, "1-bit indexed"},  {codec::kPixelFormat4bppIndexed, 1, 4, "4-bit indexed"},
    {codec::kPixelFormat8bppIndexed, 1, 8, "8-bit indexed"},  {codec::kPixelFormat16bppGrayScale, 1, 16, "16-bit grey"},
    {codec::kPixelFormat24bppRGB, 3, 8, "24-bit RGB"},        {codec::kPixelFormat32bppARGB, 4, 8, "32-bit ARGB"},
    {codec::kPixelFormat48bppRGB, 3, 16, "48-bit RGB"},       {codec::kPixelFormat64bppARGB, 4, 16, "64-bit ARGB"},
};

// Channel `c` of the pixel labelled `label` (0 for A ... 5 for F). One-bit pictures can hold two
// values only: A, B and F are set, which still tells every orientation apart.
unsigned Sample(const FormatCase& f, int label, int c) {
  if (f.channel_bits == 1) return label == 0 || label == 1 || label == 5 ? 1 : 0;
  if (f.channel_bits == 4) return static_cast<unsigned>(label + 3);
  const unsigned v = static_cast<unsigned>(label * 40 + c * 7 + 5);  // 5 ... 229
  return f.channel_bits == 16 ? v * 257 + 3 : v;
}

unsigned ReadSample(const Bitmap& b, const FormatCase& f, int x, int y, int c) {
  const std::uint8_t* row = b.Row(y);
  if (f.channel_bits < 8) {
    const int per_byte = 8 / f.channel_bits;
    return (row[x / per_byte] >> (8 - f.channel_bits * (x % per_byte + 1))) & ((1u << f.channel_bits) - 1);
  }
  const std::size_t bytes = static_cast<std::size_t>(f.channel_bits / 8);
  const std::uint8_t* p = row + (static_cast<std::size_t>(x) * f.channels + c) * bytes;
  return bytes == 1 ? p[0] : static_cast<unsigned>(p[0] | p[1] << 8);
}

void WriteSample(Bitmap& b, const FormatCase& f, int x, int y, int c, unsigned v) {
  std::uint8_t* row = b.Row(y);
  if (f.channel_bits < 8) {
    const int per_byte = 8 / f.channel_bits;
    row[x / per_byte] |= static_cast<std::uint8_t>(v << (8 - f.channel_bits * (x % per_byte + 1)));
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(f.channel_bits / 8);
  std::uint8_t* p = row + (static_cast<std::size_t>(x) * f.channels + c) * bytes;
  p[0] = static_cast<std::uint8_t>(v);
  if (bytes == 2) p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The stored picture, `width` pixels a row (3, or 2 for the tall one), labels in reading order.
std::unique_ptr<Bitmap> Labelled(const FormatCase& f, int width = 3) {
  const int height = 6 / width;
  std::unique_ptr<Bitmap> b;
  EXPECT_EQ(Bitmap::Create(width, height, f.format, &b), codec::Status::Ok);
  if (codec::IsIndexedPixelFormat(f.format)) {
    codec::ColorPalette palette;
    palette.Count = 1u << f.channel_bits;
    for (std::uint32_t i = 0; i < palette.Count; ++i) palette.Entries[i] = 0xFF000000u | (i * 0x3A1F07u & 0xFFFFFF);
    b->SetPalette(palette);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < f.channels; ++c) WriteSample(*b, f, x, y, c, Sample(f, y * width + x, c));
  return b;
}

Bytes Encode(codec::Status (*encode)(const Bitmap&, const codec::EncoderParameters*, std::FILE*), const Bitmap& b,
             int quality) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  codec::EncoderParameters parameters;
  parameters.quality = quality;
  EXPECT_EQ(encode(b, &parameters, file), codec::Status::Ok);
  std::fclose(file);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Checks that `file` decodes to the upright layout of `oc`, each channel within `tolerance`, and
// that its metadata now says it is upright.
void ExpectUpright(const Bytes& file, const FormatCase& f, const OrientationCase& oc, unsigned tolerance) {
  std::unique_ptr<Bitmap> b;
  ASSERT_EQ(codec::CreateBitmapFromMemory(file.data(), file.size(), &b), codec::Status::Ok);
  ASSERT_EQ(b->Format(), f.format);
  ASSERT_EQ(b->Width(), oc.width);
  ASSERT_EQ(b->Height(), oc.height);
  for (int y = 0; y < oc.height; ++y) {
    for (int x = 0; x < oc.width; ++x) {
      const int label = oc.layout[y * oc.width + x] - 'A';
      for (int c = 0; c < f.channels; ++c) {
        const unsigned want = Sample(f, label, c), got = ReadSample(*b, f, x, y, c);
        EXPECT_LE(want > got ? want - got : got - want, tolerance)
            << "pixel " << x << "," << y << " channel " << c << " should show " << char('A' + label);
      }
    }
  }
  EXPECT_EQ(b->Metadata().orientation, 1);
  if (!b->Metadata().exif.empty()) {
    EXPECT_EQ(codec::ExifOrientation(b->Metadata().exif.data(), b->Metadata().exif.size()), 1);
  }
}

TEST(PhotoOrientation, EveryPixelFormatIsTurnedUpright) {
  for (const FormatCase& f : kFormats) {
    for (int width : {3, 2}) {
      for (const OrientationCase& oc : width == 3 ? kOrientations : kTallOrientations) {
        SCOPED_TRACE(std::string(f.name) + ", stored " + std::to_string(width) + " wide, orientation " +
                     std::to_string(oc.orientation));
        auto source = Labelled(f, width);
        // Both byte orders of EXIF block occur in the wild.
        source->Metadata().exif = MakeExif({oc.orientation, oc.orientation % 2 == 0, false}).bytes;
        ExpectUpright(Encode(codec::EncodePng, *source, -1), f, oc, 0);
      }
    }
  }
}

TEST(PhotoOrientation, EveryContainerThatCarriesAnOrientation) {
  TempFolder folder;
  const FormatCase& rgb = kFormats[4];
  for (const OrientationCase& oc : kOrientations) {
    SCOPED_TRACE("orientation " + std::to_string(oc.orientation));
    auto source = Labelled(rgb);
    source->Metadata().exif = MakeExif({oc.orientation, oc.orientation % 2 == 1, true}).bytes;
    {
      SCOPED_TRACE("JPEG, EXIF in APP1");
      source->Metadata().jpeg_h_sampling = source->Metadata().jpeg_v_sampling = 1;  // 4:4:4 keeps the pixels apart
      ExpectUpright(Encode(codec::EncodeJpeg, *source, 100), rgb, oc, 8);
    }
    {
      SCOPED_TRACE("WebP, EXIF chunk");
      ExpectUpright(Encode(codec::EncodeWebp, *source, 100), rgb, oc, 0);
    }
    {
      SCOPED_TRACE("TIFF, orientation tag");
      TiffExtras extras;
      extras.orientation = oc.orientation;
      ASSERT_TRUE(WriteTiff(folder.File("oriented.tif"), *source, extras));
      ExpectUpright(ReadFileBytes(folder.File("oriented.tif")), rgb, oc, 0);
    }
    {
      SCOPED_TRACE("tiled TIFF, orientation tag");
      TiffExtras extras;
      extras.orientation = oc.orientation;
      extras.tiled = true;
      ASSERT_TRUE(WriteTiff(folder.File("tiled.tif"), *source, extras));
      ExpectUpright(ReadFileBytes(folder.File("tiled.tif")), rgb, oc, 0);
    }
  }
}

TEST(PhotoOrientation, DecodersThemselvesReportTheStoredPicture) {
  // The per-format decoders keep the stored rows and the orientation as the file says; only the
  // public entry points turn the picture, so it happens once.
  auto source = Labelled(kFormats[4]);
  source->Metadata().exif = MakeExif({6, false, true}).bytes;
  const Bytes file = Encode(codec::EncodePng, *source, -1);
  std::unique_ptr<Bitmap> stored;
  ASSERT_EQ(codec::DecodePng(file.data(), file.size(), &stored), codec::Status::Ok);
  EXPECT_EQ(stored->Width(), 3);
  EXPECT_EQ(stored->Metadata().orientation, 6);
  EXPECT_EQ(stored->Metadata().exif, source->Metadata().exif);

  TempFolder folder;
  const std::string path = folder.File("turned.png");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
  std::fclose(out);
  std::unique_ptr<Bitmap> upright;
  ASSERT_EQ(codec::CreateBitmapFromFile(path.c_str(), &upright), codec::Status::Ok);
  EXPECT_EQ(upright->Width(), 2);
  EXPECT_EQ(upright->Height(), 3);
}

}  // namespace
}  // namespace photos_test
