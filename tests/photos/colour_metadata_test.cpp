// Whole runs over a CMYK photograph with its press profile and over one whose XMP packet binds
// the TIFF namespace to another prefix: the stamped copy's colours are lcms2's conversion of the
// source through its profile and it carries sRGB; the turned copy's XMP says orientation 1.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <fstream>

#include "codec/cmyk_support.h"
#include "codec/jpeg_writer.h"
#include "engine/recording_window.h"
#include "engine/run_stamping.h"
#include "photo_fixture.h"
#include "platform/codec/cmyk_to_srgb.h"

namespace photos_test {
namespace {

class ColourMetadataRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    source_ = folder_.File("in");
    target_ = folder_.File("out");
    std::filesystem::create_directory(source_);
    std::filesystem::create_directory(target_);
    settings_.SourceFolder = source_;
    settings_.TargetFolder = target_;
    settings_.OverlayText = "A";
    settings_.TextColor = 0xFFFFFF;
    settings_.Transparency = 0;
    settings_.PlacementMode = 0;
    settings_.AnchorCell = 0;  // top left, away from the patches measured
    settings_.OpenTargetWhenDone = 0;
  }

  void Run() {
    RecordingWindow window;
    RunStamping(settings_, state_, window);
    EXPECT_EQ(state_.StampedCount, 1);
    EXPECT_EQ(state_.FailedCount, 0);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(source_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  TempFolder folder_;
  std::string source_, target_;
  StampSettings settings_;
  RunState state_;
};

TEST_F(ColourMetadataRun, CmykPhotographIsStampedInItsManagedColoursWithAnSrgbProfile) {
  const Bytes profile = codeclibs_test::OtherCmykProfileBytes();
  ASSERT_FALSE(profile.empty());
  Bytes marker = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  marker.insert(marker.end(), profile.begin(), profile.end());
  codeclibs_test::JpegRecipe recipe = codeclibs_test::kCmyk;
  recipe.quality = 100;
  recipe.markers = {{JPEG_APP0 + 2, marker}};
  // Adobe's inverted inks (255: none): a skin tone and a deep green, left and right.
  const Bytes left = {30, 90, 120, 250}, right = {200, 60, 200, 180};
  Write("press.jpg", codeclibs_test::WriteJpeg(recipe, left, right, 160, 120));
  Run();

  std::unique_ptr<codec::Bitmap> out;
  ASSERT_EQ(codec::CreateBitmapFromFile((target_ + "/Text_press.jpg").c_str(), &out), codec::Status::Ok);
  Bytes inks = left;
  inks.insert(inks.end(), right.begin(), right.end());
  const auto expected = codeclibs_test::ManagedCmyk(profile, inks, true);
  ASSERT_EQ(expected.size(), 2u);
  codec::BitmapData data;
  ASSERT_EQ(codec::BitmapLockBits(*out, nullptr, codec::kImageLockModeRead, codec::kPixelFormat32bppARGB, &data),
            codec::Status::Ok);
  auto at = [&](int x, int y) {
    return static_cast<const std::uint32_t*>(data.Scan0)[static_cast<std::ptrdiff_t>(y) * data.Stride / 4 + x] & 0xFFFFFF;
  };
  // Patches well inside each half, below the stamp.
  for (int y : {90, 100, 110}) {
    for (int x : {20, 40, 60}) EXPECT_LT(codeclibs_test::DeltaE(at(x, y), expected[0]), 2.0) << x << "," << y;
    for (int x : {100, 120, 140}) EXPECT_LT(codeclibs_test::DeltaE(at(x, y), expected[1]), 2.0) << x << "," << y;
  }
  codec::BitmapUnlockBits(*out, &data);
  // The copy says its colours are sRGB, and no longer names the press profile.
  const Bytes& icc = out->Metadata().icc;
  ASSERT_GE(icc.size(), 132u);
  EXPECT_EQ(std::string(icc.begin() + 16, icc.begin() + 20), "RGB ");
  EXPECT_EQ(icc.size(), codec::SrgbProfile().size());
  EXPECT_NE(icc, profile);
}

TEST_F(ColourMetadataRun, XmpOrientationUnderAnotherPrefixSaysUprightAfterTheTurn) {
  auto picture = Picture(60, 40, 0x305070);
  codec::ImageMetadata metadata;
  metadata.exif = MakeExif({6, false, true, 60, 40}).bytes;
  const std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:tf=\"http://ns.adobe.com/tiff/1.0/\" xmlns:ex=\"http://ns.adobe.com/exif/1.0/\" tf:Orientation=\"6\">"
      "<ex:PixelXDimension>60</ex:PixelXDimension><ex:PixelYDimension>40</ex:PixelYDimension>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  metadata.xmp.assign(packet.begin(), packet.end());
  ASSERT_TRUE(WritePhoto(source_ + "/side.jpg", *picture, metadata, codec::kClsidJpegEncoder));
  Run();
  std::unique_ptr<codec::Bitmap> out;
  ASSERT_EQ(codec::CreateBitmapFromFile((target_ + "/Text_side.jpg").c_str(), &out), codec::Status::Ok);
  EXPECT_EQ(out->Width(), 40);
  std::string expected = packet;
  expected.replace(expected.find("tf:Orientation=\"6\""), 18, "tf:Orientation=\"1\"");
  expected.replace(expected.find(">60<"), 4, ">40<");
  expected.replace(expected.rfind(">40<"), 4, ">60<");
  EXPECT_EQ(std::string(out->Metadata().xmp.begin(), out->Metadata().xmp.end()), expected);
}

}  // namespace
}  // namespace photos_test
