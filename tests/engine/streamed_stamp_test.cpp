// A large JPEG stamped band by band while it is read and written (a run with jobs to spare)
// gives the very file the whole-picture step writes, for every kind of text and picture stamp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "codec/jpeg_writer.h"
#include "engine/stamp_pass.h"
#include "engine/streamed_file_step.h"
#include "engine_fixture.h"
#include "image/streamed_jpeg_stamp.h"
#include "recording_window.h"

namespace {

using codeclibs_test::Bytes;

class StreamedStampTest : public EngineFixture {
 protected:
  void Put(const std::string& name, const Bytes& bytes) {
    std::ofstream(source_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Runs the renderer with `jobs` into a fresh folder "out<jobs>"; every listed file stamped.
  // Sizes whose rows end inside a band, 4:2:0 and 4:4:4, and a file cut short (its missing rows
  // decode grey with a warning, the same in both).
  void PutSources() {
    const Bytes photo = codeclibs_test::TexturedJpeg(codeclibs_test::Recipe(JCS_RGB, JCS_YCbCr, 2), 1920, 1201);
    Put("photo.jpg", photo);
    Put("fine.jpg", codeclibs_test::TexturedJpeg(codeclibs_test::Recipe(JCS_RGB, JCS_YCbCr, 1), 1499, 1500));
    Put("cut.jpg", Bytes(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(photo.size() * 55 / 100)));
    ListFiles(names_);
  }
  // Every copy of a run with six jobs is the one-job run's.
  void ExpectSameCopies(const char* prefix) {
    RunInto(1);
    RunInto(6);
    for (const std::string& name : names_) {
      const std::string whole = ReadBytes(root_ + "/out1/" + prefix + name);
      ASSERT_FALSE(whole.empty()) << name;
      EXPECT_TRUE(whole == ReadBytes(root_ + "/out6/" + prefix + name)) << name;
    }
  }
  void RunInto(int jobs) {
    settings_.TargetFolder = root_ + "/out" + std::to_string(jobs);
    std::filesystem::remove_all(settings_.TargetFolder);
    std::filesystem::create_directory(settings_.TargetFolder);
    state_.StampedCount = state_.FailedCount = 0;
    RecordingWindow window;
    ASSERT_EQ(RunRenderer(settings_, state_, window, jobs), 1);
    EXPECT_EQ(state_.StampedCount, static_cast<int>(names_.size()));
    EXPECT_EQ(state_.FailedCount, 0);
  }
  std::vector<std::string> names_{"photo.jpg", "fine.jpg", "cut.jpg"};
};

struct StreamCase {
  const char* name;
  int placement;  // 0 anchor cell, 1 exact position, 2 tiled
  double angle;
  int outline, shadow_blur;
  int anchor, exact_y;
  double size_percent;
  int quality;
  MetadataChoice metadata;
};

constexpr StreamCase kCases[] = {
    {"tiled", 2, 0, 0, 0, 4, 0, 0, -1, MetadataChoice::kNoLocation},
    {"tiled turned, outlined, blurred shadow", 2, 30, 2, 4, 4, 0, 0, -1, MetadataChoice::kNoLocation},
    {"tiled by tenths, sized to the picture", 2, 12.7, 0, 0, 4, 0, 20, -1, MetadataChoice::kNoLocation},
    {"tiled, quality and no metadata", 2, 0, 0, 0, 4, 0, 0, 80, MetadataChoice::kNone},
    {"single, centred", 0, 0, 0, 0, 4, 0, 0, -1, MetadataChoice::kNoLocation},
    {"single turned in the bottom corner", 0, 33, 3, 5, 8, 0, 40, -1, MetadataChoice::kNoLocation},
    // The text's rows straddle the edge between the first two bands.
    {"single across a band edge", 1, 0, 1, 0, 4, StreamedJpegStamp::kBandRows - 20, 0, -1, MetadataChoice::kAll},
};

TEST_F(StreamedStampTest, StreamedCopiesAreTheWholePictureCopies) {
  PutSources();

  // What sends these files down the streamed path with six jobs and never with one.
  EXPECT_TRUE(LendsJobsToFiles(RunJobs(4), state_));
  EXPECT_FALSE(LendsJobsToFiles(RunJobs(3), state_));
  for (const std::string& name : names_) {
    StreamedJpegStamp stream;
    ASSERT_EQ(stream.Open((source_ + "/" + name).c_str()), S_OK) << name;
    EXPECT_GE(std::int64_t{stream.GetWidth()} * stream.GetHeight(), kMinStreamedPixels) << name;
  }

  settings_.OverlayText = "Pictora 水印\nsecond line";
  settings_.TextColor = 0x30C0F0;
  settings_.Transparency = 35;
  settings_.JpegCopies = JpegPath::kPixels;
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.name);
    settings_.PlacementMode = c.placement;
    settings_.Angle = c.angle;
    settings_.OutlineWidth = c.outline;
    settings_.Shadow = c.shadow_blur > 0;
    settings_.ShadowX = settings_.ShadowY = c.shadow_blur > 0 ? 3 : 0;
    settings_.ShadowBlur = c.shadow_blur;
    settings_.AnchorCell = c.anchor;
    settings_.ExactX = 40;
    settings_.ExactY = c.exact_y;
    settings_.SizePercent = c.size_percent;
    settings_.Quality = c.quality;
    settings_.Metadata = c.metadata;
    ExpectSameCopies("Text_");
    // The stamp shows: the copy is no plain re-encoding of the source.
    settings_.Transparency = 100;
    RunInto(6);
    EXPECT_FALSE(ReadBytes(root_ + "/out6/Text_photo.jpg") == ReadBytes(root_ + "/out1/Text_photo.jpg"));
    settings_.Transparency = 35;
  }
}

struct PictureCase {
  const char* name;
  int placement;  // 0 anchor cell, 1 exact position, 2 tiled
  double angle;
  double size_percent;
  int outline;
  int exact_y;
};

constexpr PictureCase kPictures[] = {
    {"tiled", 2, 0, 0, 0, 0},
    {"tiled by tenths, sized and outlined", 2, 12.7, 15, 2, 0},
    {"single turned", 0, 33, 0, 0, 0},
    {"single across a band edge", 1, 0, 0, 0, 2 * StreamedJpegStamp::kBandRows - 30},
};

TEST_F(StreamedStampTest, StreamedPictureCopiesAreTheWholePictureCopies) {
  PutSources();
  const std::string overlay = root_ + "/logo.png";
  Pixels logo = Gradient(150, 70, 3);
  // A translucent left part, so the overlay's own alpha takes part in the blend.
  for (int y = 0; y < logo.height; ++y)
    for (int x = 0; x < logo.width; ++x)
      logo.At(x, y) = (logo.At(x, y) & 0xFFFFFF) | (x < 40 ? 0x40000000u : 0xFF000000u);
  ASSERT_TRUE(WriteImage(overlay, logo, codec::kImageFormatPNG, true));
  settings_.OverlayKind = 1;
  settings_.OverlayImagePath = overlay;
  settings_.Transparency = 30;
  settings_.JpegCopies = JpegPath::kPixels;
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    settings_.PlacementMode = c.placement;
    settings_.Angle = c.angle;
    settings_.SizePercent = c.size_percent;
    settings_.OutlineWidth = c.outline;
    settings_.ExactX = 25;
    settings_.ExactY = c.exact_y;
    ExpectSameCopies("Image_");
  }
}

}  // namespace
