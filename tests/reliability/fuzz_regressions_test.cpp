// Cases the fuzzers found, kept so they stay fixed. Decoder inputs that crashed, hung or took
// too much memory live in hostile_files_test.cpp's tables; this file holds the load-and-save
// findings.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "image/raster_image.h"
#include "platform/codec/codec.h"
#include "platform/codec/codec_ids.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityFuzzRegressions = ReliabilityTest;

void Put16(std::string& out, unsigned v) { out += char(v & 0xFF), out += char(v >> 8 & 0xFF); }
void Put32(std::string& out, std::uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }

// A 5 x 3 24-bit BMP with a v5 header whose embedded colour profile is `profile`.
std::string BmpWithProfile(const std::string& profile) {
  constexpr std::uint32_t kInfoSize = 124, kRowBytes = 16, kPixels = kRowBytes * 3;
  std::string out = "BM";
  Put32(out, 14 + kInfoSize + kPixels + static_cast<std::uint32_t>(profile.size()));
  Put32(out, 0), Put32(out, 14 + kInfoSize);
  Put32(out, kInfoSize), Put32(out, 5), Put32(out, 3), Put16(out, 1), Put16(out, 24);
  Put32(out, 0), Put32(out, kPixels), Put32(out, 2835), Put32(out, 2835), Put32(out, 0), Put32(out, 0);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // masks
  Put32(out, 0x4D424544);                     // 'MBED': the profile is in the file
  for (int i = 0; i < 9 + 3; ++i) Put32(out, 0);  // end points, gamma
  Put32(out, 4);                               // intent
  Put32(out, kInfoSize + kPixels), Put32(out, static_cast<std::uint32_t>(profile.size()));
  Put32(out, 0);
  for (std::uint32_t i = 0; i < kPixels; ++i) out += char(i * 7);
  return out + profile;
}

// A profile whose own length field and signature are wrong: damaged, as the fuzzer made it.
std::string DamagedProfile() {
  std::string profile(200, '\x5A');
  profile.replace(0, 4, std::string("\x00\x00\x04\x00", 4));
  return profile;
}

TEST_F(ReliabilityFuzzRegressions, DamagedColourProfileDoesNotStopAnyCopy) {
  const std::string bmp = root_ + "/profile.bmp";
  std::ofstream(bmp, std::ios::binary) << BmpWithProfile(DamagedProfile());
  // The same profile carried by the other formats that keep one.
  std::vector<std::string> sources = {bmp};
  {
    std::unique_ptr<codec::Bitmap> picture;
    ASSERT_EQ(codec::Bitmap::Create(5, 3, codec::kPixelFormat24bppRGB, &picture), codec::Status::Ok);
    const std::string profile = DamagedProfile();
    picture->Metadata().icc.assign(profile.begin(), profile.end());
    for (const auto& [name, clsid] : {std::pair{"profile.jpg", codec::kClsidJpegEncoder}, std::pair{"profile.tif", codec::kClsidTiffEncoder}}) {
      const std::string path = root_ + "/" + name;
      ASSERT_EQ(codec::SaveImageToFile(*picture, path.c_str(), clsid, nullptr), codec::Status::Ok) << name;
      sources.push_back(path);
    }
  }
  for (const std::string& source : sources) {
    CRasterImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(source.c_str()))) << source;
    for (const char* extension : {".bmp", ".jpg", ".png", ".gif", ".tif", ".webp", ".heic", ".avif", ".jxl"}) {
      SCOPED_TRACE(source + " to " + extension);
      const std::string copy = target_ + "/copy" + extension;
      EXPECT_TRUE(SUCCEEDED(image.Save(copy.c_str(), codec::kGuidNull)));
      EXPECT_EQ(ReadImage(copy).width, 5);
    }
  }
}

}  // namespace
