// CMYK pictures through their colour profile: CMYK and YCCK JPEG files and CMYK TIFF files in
// every layout come out as lcms2 converts them with the file's profile (or the standard SWOP
// profile when the file's is missing or no CMYK profile), carrying sRGB afterwards.
#include <tiffio.h>

#include <lcms2.h>

#include "codec/cmyk_support.h"
#include "codec/codeclibs_support.h"
#include "codec/jpeg_writer.h"

namespace codeclibs_test {
namespace {

using namespace codec;

// Ink patches in Adobe's inverted form (255: no ink): red, cyan under half black, a skin tone,
// a rich grey.
const std::vector<std::vector<std::uint8_t>> kPatches = {
    {255, 0, 0, 255}, {0, 255, 255, 128}, {230, 180, 160, 250}, {140, 150, 150, 110}};

Bytes IccMarker(const Bytes& profile) {
  Bytes marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  marker.insert(marker.end(), profile.begin(), profile.end());
  return marker;
}

// The description lcms2 reads from a profile.
std::string Description(const Bytes& icc) {
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (profile == nullptr) return "";
  char text[256] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  const bool rgb = cmsGetColorSpace(profile) == cmsSigRgbData;
  cmsCloseProfile(profile);
  return rgb ? text : "";
}

TEST(CmykJpeg, ConvertedThroughTheFilesProfileAndCarrySrgb) {
  const Bytes other = OtherCmykProfileBytes(), standard = StandardCmykProfileBytes();
  ASSERT_FALSE(other.empty());
  ASSERT_FALSE(standard.empty());
  struct Case {
    const char* name;
    JpegRecipe recipe;
    Bytes embedded;      // the profile in the file (none, a CMYK one, or an RGB one)
    const Bytes* used;   // the profile the colours must come from
  };
  const Case cases[] = {
      {"CMYK with its profile", kCmyk, other, &other},
      {"YCCK with its profile", kYcck, other, &other},
      {"CMYK without a profile", kCmyk, {}, &standard},
      {"CMYK with an RGB profile", kCmyk, TestIccProfile(300), &standard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JpegRecipe recipe = c.recipe;
    recipe.quality = 100;
    if (!c.embedded.empty()) recipe.markers = {{JPEG_APP0 + 2, IccMarker(c.embedded)}};
    for (std::size_t p = 0; p + 1 < kPatches.size(); p += 2) {
      const Bytes file = WriteJpeg(recipe, kPatches[p], kPatches[p + 1], 32, 16);
      std::unique_ptr<Bitmap> bitmap;
      ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &bitmap));
      EXPECT_EQ(Description(bitmap->Metadata().icc), "sRGB built-in");
      const auto argb = Argb(*bitmap);
      Bytes inks = kPatches[p];
      inks.insert(inks.end(), kPatches[p + 1].begin(), kPatches[p + 1].end());
      const auto expected = ManagedCmyk(*c.used, inks, true);
      ASSERT_EQ(expected.size(), 2u);
      EXPECT_LT(DeltaE(argb[8 * 32 + 4], expected[0]), 1.5);
      EXPECT_LT(DeltaE(argb[8 * 32 + 28], expected[1]), 1.5);
    }
  }
  // The two press profiles really differ where it shows, so the one used is the one expected.
  const Bytes red = kPatches[2];
  EXPECT_GT(DeltaE(ManagedCmyk(other, red, true)[0], ManagedCmyk(standard, red, true)[0]), 3.0);
}

struct TiffLayout {
  const char* name;
  int bits;
  bool tiled, separate, alpha;
};

// A 32 x 16 CMYK TIFF (0 = no ink) of the two patches, left and right, in `layout`, with `icc`.
Bytes WriteCmykTiff(const TempDir& dir, const TiffLayout& layout, const Bytes& left, const Bytes& right, const Bytes& icc) {
  const std::string path = dir.File("cmyk.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  const int samples = layout.alpha ? 5 : 4, bytes = layout.bits / 8;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 32);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (layout.alpha) {
    const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (!icc.empty()) TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
  // Sample s of pixel x, any row, as stored (alpha 200).
  auto sample = [&](int x, int s) -> unsigned {
    const unsigned v = s == 4 ? 200 : (x < 16 ? left : right)[static_cast<std::size_t>(s)];
    return layout.bits == 16 ? v * 257 : v;
  };
  auto put = [&](std::uint8_t* out, unsigned v) {
    if (bytes == 2) {
      const std::uint16_t word = static_cast<std::uint16_t>(v);
      std::memcpy(out, &word, 2);
    } else {
      *out = static_cast<std::uint8_t>(v);
    }
  };
  const int planes = layout.separate ? samples : 1, per_plane = layout.separate ? 1 : samples;
  if (layout.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<std::uint8_t> tile(16 * 16 * per_plane * bytes);
    for (int plane = 0; plane < planes; ++plane) {
      for (int tx = 0; tx < 32; tx += 16) {
        for (int i = 0; i < 16 * 16; ++i)
          for (int s = 0; s < per_plane; ++s) put(&tile[(i * per_plane + s) * bytes], sample(tx + i % 16, plane + s));
        TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx), 0, 0, static_cast<std::uint16_t>(plane));
      }
    }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
    std::vector<std::uint8_t> row(32 * per_plane * bytes);
    for (int plane = 0; plane < planes; ++plane) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x)
          for (int s = 0; s < per_plane; ++s) put(&row[(x * per_plane + s) * bytes], sample(x, plane + s));
        TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane));
      }
    }
  }
  TIFFClose(tif);
  return ReadFileBytes(path);
}

TEST(CmykTiff, EveryLayoutThroughTheFilesProfile) {
  const TiffLayout layouts[] = {
      {"8-bit strips", 8, false, false, false}, {"16-bit strips", 16, false, false, false},
      {"8-bit tiles", 8, true, false, false},   {"8-bit separate planes", 8, false, true, false},
      {"16-bit separate tiles", 16, true, true, false}, {"8-bit with alpha", 8, false, false, true},
  };
  TempDir dir;
  const Bytes other = OtherCmykProfileBytes();
  const Bytes left = {0, 255, 255, 0}, right = {255, 0, 0, 127};  // 0 = no ink: red, cyan under black
  Bytes inks = left;
  inks.insert(inks.end(), right.begin(), right.end());
  for (const Bytes* profile : {&other, static_cast<const Bytes*>(nullptr)}) {
    const auto expected = ManagedCmyk(profile ? *profile : StandardCmykProfileBytes(), inks, false);
    ASSERT_EQ(expected.size(), 2u);
    for (const TiffLayout& layout : layouts) {
      SCOPED_TRACE(std::string(layout.name) + (profile ? " with its profile" : " without a profile"));
      const Bytes file = WriteCmykTiff(dir, layout, left, right, profile ? *profile : Bytes{});
      std::unique_ptr<Bitmap> bitmap;
      ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &bitmap));
      EXPECT_EQ(bitmap->Format(), layout.alpha ? kPixelFormat32bppARGB : kPixelFormat24bppRGB);
      EXPECT_EQ(Description(bitmap->Metadata().icc), "sRGB built-in");
      const auto argb = Argb(*bitmap);
      EXPECT_LT(DeltaE(argb[8 * 32 + 4] & 0xFFFFFF, expected[0]), 1.0);
      EXPECT_LT(DeltaE(argb[8 * 32 + 28] & 0xFFFFFF, expected[1]), 1.0);
      if (layout.alpha) {
        EXPECT_EQ(argb[8 * 32 + 4] >> 24, 200u);
      }
    }
  }
}

}  // namespace
}  // namespace codeclibs_test
