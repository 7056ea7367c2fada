// The four renderers on animated GIF and WebP files: the stamped copy keeps every frame, its
// delays and loop count, and each frame carries the same stamp as a still picture of that frame
// stamped by the same renderer. A file whose output format has no animation is stamped as a
// still of its first frame.
#include <gtest/gtest.h>

#include "engine/run_stamping.h"
#include "engine/stamp_pass.h"
#include "engine_fixture.h"
#include "platform/codec/codec_ids.h"
#include "recording_window.h"
#include "support/animation.h"

namespace {

using pictora_test::AsGifShows;
using pictora_test::FramePixels;
using pictora_test::FramesOf;
using pictora_test::MakeAnimation;

constexpr int kWidth = 160, kHeight = 100;
constexpr std::uint32_t kColours[] = {0xFF204060, 0xFF602040, 0xFF406020};
const std::vector<int> kDelays = {80, 160, 240};
constexpr int kLoopCount = 3;

class AnimationStampTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    settings_.OverlayText = "Ab";
    settings_.TextColor = 0xFFFFFF;
    settings_.Transparency = 0;
    settings_.OverlayImagePath = root_ + "/overlay.png";
    ASSERT_TRUE(WriteImage(settings_.OverlayImagePath, Pixels::Filled(24, 14, 0xFFFF0000), codec::kImageFormatPNG));
  }
  // The animation of three flat frames as `name`, written with `encoder`, and each frame as a
  // still PNG ("still0.png" ...) to stamp beside it.
  void AddAnimation(const std::string& name, const codec::Guid& encoder) {
    std::vector<FramePixels> frames;
    for (std::uint32_t colour : kColours) frames.emplace_back(kWidth * kHeight, colour);
    const auto animation = MakeAnimation(kWidth, kHeight, frames, kDelays, kLoopCount);
    ASSERT_EQ(codec::SaveImageToFile(*animation, (source_ + "/" + name).c_str(), encoder, nullptr), codec::Status::Ok);
    for (int k = 0; k < 3; ++k) AddImage("still" + std::to_string(k) + ".png", Pixels::Filled(kWidth, kHeight, kColours[k]));
  }
  std::string Prefix() const { return settings_.OverlayKind == 0 ? "/Text_" : "/Image_"; }
};

std::unique_ptr<codec::Bitmap> Decode(const std::string& path) {
  std::unique_ptr<codec::Bitmap> bitmap;
  EXPECT_EQ(codec::CreateBitmapFromFile(path.c_str(), &bitmap), codec::Status::Ok) << path;
  return bitmap;
}

TEST_F(AnimationStampTest, EveryFrameOfAnAnimationIsStampedAsAStillWouldBe) {
  struct Case {
    const char* what;
    int overlay_kind;    // 0 text, 1 picture
    int placement_mode;  // 0 anchor cell, 2 tiled
    const char* name;
    codec::Guid encoder;
  };
  const Case kCases[] = {
      {"single text, GIF", 0, 0, "anim.gif", codec::kClsidGifEncoder},
      {"tiled text, GIF", 0, 2, "anim.gif", codec::kClsidGifEncoder},
      {"single picture, GIF", 1, 0, "anim.gif", codec::kClsidGifEncoder},
      {"tiled picture, GIF", 1, 2, "anim.gif", codec::kClsidGifEncoder},
      {"single text, WebP", 0, 0, "anim.webp", codec::kClsidWebpEncoder},
      {"tiled text, WebP", 0, 2, "anim.webp", codec::kClsidWebpEncoder},
      {"single picture, WebP", 1, 0, "anim.webp", codec::kClsidWebpEncoder},
      {"tiled picture, WebP", 1, 2, "anim.webp", codec::kClsidWebpEncoder},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    settings_.OverlayKind = c.overlay_kind;
    settings_.PlacementMode = c.placement_mode;
    settings_.Angle = c.placement_mode == 2 ? 20 : 0;
    AddAnimation(c.name, c.encoder);
    ListFiles({c.name, "still0.png", "still1.png", "still2.png"});
    state_.StampedCount = 0;
    RecordingWindow window;
    ASSERT_EQ(RunRenderer(settings_, state_, window), 1);
    EXPECT_EQ(state_.StampedCount, 4);

    const auto stamped = Decode(target_ + Prefix() + c.name);
    ASSERT_NE(stamped, nullptr);
    EXPECT_EQ(stamped->Metadata().frame_delays_ms, kDelays);
    EXPECT_EQ(stamped->Metadata().loop_count, kLoopCount);
    const std::vector<FramePixels> frames = FramesOf(*stamped);
    ASSERT_EQ(frames.size(), 3u);
    const bool gif = std::string(c.name).ends_with(".gif");
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const Pixels still = ReadImage(target_ + Prefix() + "still" + std::to_string(k) + ".png");
      ASSERT_EQ(still.argb.size(), frames[k].size());
      int stamp_pixels = 0, worst = 0;
      for (std::size_t i = 0; i < frames[k].size(); ++i) {
        if (ColourDistance(still.argb[i], kColours[k]) > 60) ++stamp_pixels;
        // Frames of fewer than 256 colours come back exactly from GIF's colour maps, and the
        // WebP copy of a lossless source is lossless.
        const std::uint32_t expected = gif ? AsGifShows(still.argb[i]) : still.argb[i];
        worst = std::max(worst, ColourDistance(frames[k][i], expected));
      }
      EXPECT_GT(stamp_pixels, 100) << "the still carries the stamp";
      EXPECT_EQ(worst, 0);
    }
  }
}

TEST_F(AnimationStampTest, AnAnimationKeepsItsFramesInAnotherAnimatedFormatAndIsItsFirstFrameElsewhere) {
  struct Case {
    const char* what;
    const char* name;
    codec::Guid encoder;
    OutputFormat format;
    const char* output;
    std::size_t frames;
    int max_error;  // of the first frame against the still's copy
  };
  const Case kCases[] = {
      // GIF bytes under a PNG name: decoded by their content, written as the name says.
      {"GIF named .png", "anim.png", codec::kClsidGifEncoder, OutputFormat::kSame, "Text_anim.png", 1, 0},
      {"GIF written as PNG", "anim.gif", codec::kClsidGifEncoder, OutputFormat::kPng, "Text_anim.png", 1, 0},
      {"GIF written as JPEG", "anim.gif", codec::kClsidGifEncoder, OutputFormat::kJpeg, "Text_anim.jpg", 1, 0},
      // The animation from a lossless source is lossless, the still's copy lossy.
      {"GIF written as WebP", "anim.gif", codec::kClsidGifEncoder, OutputFormat::kWebp, "Text_anim.webp", 3, 40},
      {"WebP written as GIF", "anim.webp", codec::kClsidWebpEncoder, OutputFormat::kGif, "Text_anim.gif", 3, 0},
  };
  settings_.RescanEveryRun = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const std::string& folder : {source_, target_})
      for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    settings_.Format = c.format;
    AddAnimation(c.name, c.encoder);
    // The whole run, which plans each copy's name and format.
    RecordingWindow window;
    RunStamping(settings_, state_, window);
    ASSERT_EQ(state_.StampedCount, 4);
    const auto stamped = Decode(target_ + "/" + c.output);
    ASSERT_NE(stamped, nullptr);
    EXPECT_EQ(1 + stamped->Frames().size(), c.frames);
    if (c.frames > 1) {
      EXPECT_EQ(stamped->Metadata().frame_delays_ms, kDelays);
      EXPECT_EQ(stamped->Metadata().loop_count, kLoopCount);
    }
    // The first frame stamped as its still, whose copy is in the same format.
    const std::string extension = c.format == OutputFormat::kSame ? "png" : OutputFormatExtension(c.format);
    const Pixels still = ReadImage(target_ + "/Text_still0." + extension);
    const FramePixels first = FramesOf(*stamped).front();
    ASSERT_EQ(first.size(), still.argb.size());
    int worst = 0;
    for (std::size_t i = 0; i < first.size(); ++i) worst = std::max(worst, ColourDistance(first[i], still.argb[i]));
    EXPECT_LE(worst, c.max_error);
  }
}

}  // namespace
