// The raster image object with an animation: every frame loaded as a picture of its own, saved
// again whole where the format holds animations and as its first frame elsewhere, and counted
// whole by the load cost.
#include <gtest/gtest.h>

#include "image/codec_session.h"
#include "image/image_fixtures.h"
#include "image/load_cost.h"
#include "platform/codec/codec.h"
#include "platform/codec/codec_ids.h"
#include "support/animation.h"

namespace image_test {
namespace {

using pictora_test::FramePixels;
using pictora_test::FramesOf;
using pictora_test::MakeAnimation;

constexpr int kWidth = 30, kHeight = 20;
const FramePixels kRed(kWidth * kHeight, 0xFFFF0000), kGreen(kWidth * kHeight, 0xFF00FF00),
    kBlue(kWidth * kHeight, 0xFF0000FF);

class AnimationImageTest : public TempFolderTest {
 protected:
  // A three-frame animated GIF: red, green, blue.
  std::string WriteAnimation(const std::string& name) {
    const auto animation = MakeAnimation(kWidth, kHeight, {kRed, kGreen, kBlue}, {40, 80, 120}, 2);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so do not
    // compile in a function that returns a string. The encoder is named outright, so the input
    // does not depend on the image object under test.
    EXPECT_EQ(codec::SaveImageToFile(*animation, Path(name).c_str(), codec::kClsidGifEncoder, nullptr), codec::Status::Ok);
    return Path(name);
  }
};

// The top-left pixel of a picture the object holds, as 0xAARRGGBB.
std::uint32_t TopLeft(const CRasterImage& image) {
  // GetBits gives the first byte of the top row, where a 32-bit pixel lies as B, G, R, A. Bytes 00
  // 00 FF FF give 0xFFFF0000, opaque red, whatever the host's byte order.
  const std::uint8_t* p = image.GetBits();
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// A failed decode is recorded with its path and the pointer returned as it stands, so callers
// assert that it isn't null before using it.
std::unique_ptr<codec::Bitmap> Decode(const std::string& path) {
  std::unique_ptr<codec::Bitmap> bitmap;
  EXPECT_EQ(codec::CreateBitmapFromFile(path.c_str(), &bitmap), codec::Status::Ok) << path;
  return bitmap;
}

TEST_F(AnimationImageTest, EveryFrameIsLoadedAndSavedWhereTheFormatHoldsAnimations) {
  const std::string source = WriteAnimation("in.gif");
  // The baseline is taken before this test creates any image object, so the later counts measure
  // its own sessions.
  const int live_before = CodecSession::LiveCount();
  {
    CRasterImage image;
    ASSERT_HR_OK(image.Load(source.c_str()));
    ASSERT_EQ(image.GetFrameCount(), 3);
    const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const CRasterImage& frame = image.GetFrame(k);
      EXPECT_EQ(frame.GetWidth(), kWidth);
      EXPECT_EQ(frame.GetHeight(), kHeight);
      EXPECT_EQ(frame.GetBitsPerPixel(), 32);
      EXPECT_TRUE(frame.HasAlpha());
      EXPECT_EQ(TopLeft(frame), colours[k]);
    }
    EXPECT_EQ(image.GetMetadata().frame_delays_ms, (std::vector<int>{40, 80, 120}));

    for (const char* name : {"out.gif", "out.webp"}) {
      SCOPED_TRACE(name);
      // The null identifier leaves the format to the extension: the same call writes an animation
      // for .gif and .webp and a still for .png.
      ASSERT_HR_OK(image.Save(Path(name).c_str(), codec::kGuidNull));
      const auto back = Decode(Path(name));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(FramesOf(*back), (std::vector<FramePixels>{kRed, kGreen, kBlue}));
      EXPECT_EQ(back->Metadata().frame_delays_ms, (std::vector<int>{40, 80, 120}));
      EXPECT_EQ(back->Metadata().loop_count, 2);
    }
    // A format without animations gets the first frame.
    ASSERT_HR_OK(image.Save(Path("out.png").c_str(), codec::kGuidNull));
    const auto still = Decode(Path("out.png"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(FramesOf(*still), (std::vector<FramePixels>{kRed}));

    CRasterImage copy;
    ASSERT_HR_OK(copy.LoadCopyOf(image.GetFrame(1)));
    EXPECT_EQ(copy.GetFrameCount(), 1);
    EXPECT_EQ(TopLeft(copy), 0xFF00FF00u);

    image.Destroy();
    EXPECT_EQ(image.GetFrameCount(), 0);
    // `image` and `copy` are the two still counted: an emptied object keeps its session until it
    // is destroyed at the end of the block.
    EXPECT_EQ(CodecSession::LiveCount(), live_before + 2) << "the frames went with the picture";
  }
  EXPECT_EQ(CodecSession::LiveCount(), live_before);
}

TEST_F(AnimationImageTest, AnAnimationPastTheBudgetFailsToSaveAsOneButStillSavesAsAStill) {
  // Braces make each frame one blue pixel, where the parentheses of kRed mean a count and a value.
  // One frame more than kMaxFrames is the smallest animation over the limit.
  const std::vector<FramePixels> frames(codec::kMaxFrames + 1, FramePixels{0xFF0000FF});
  const auto animation = MakeAnimation(1, 1, frames, std::vector<int>(frames.size(), 10), 0);
  ASSERT_EQ(codec::SaveImageToFile(*animation, Path("many.gif").c_str(), codec::kClsidGifEncoder, nullptr), codec::Status::Ok);
  CRasterImage image;
  ASSERT_HR_OK(image.Load(Path("many.gif").c_str()));
  EXPECT_EQ(image.GetFrameCount(), 1);
  SaveFailure failure;
  // Loading did not fail but kept a single frame. Saving that to a format with animations must
  // report the loss, not write one frame silently, and must leave no file at the target.
  EXPECT_TRUE(FAILED(image.Save(Path("out.gif").c_str(), codec::kGuidNull, &failure)));
  EXPECT_EQ(failure.kind, SaveFailure::Kind::kNoMemory);
  EXPECT_FALSE(std::filesystem::exists(Path("out.gif")));
  EXPECT_HR(S_OK, image.Save(Path("out.png").c_str(), codec::kGuidNull));
}

TEST_F(AnimationImageTest, TheLoadCostCountsEveryFrame) {
  const std::string source = WriteAnimation("in.gif");
  const LoadCost cost = EstimateLoadCost(source.c_str());
  // A frame is 30 × 20 × 4 = 2400 bytes, so Picture must be 7200. Load is bounded only from below,
  // which allows for working memory on top of the pixels.
  const std::uint64_t frame = kWidth * kHeight * 4;
  EXPECT_EQ(cost.Frame, frame);
  EXPECT_EQ(cost.Picture, 3 * frame);
  EXPECT_GE(cost.Load, 3 * frame);
  EXPECT_GE(cost.Check, cost.Load);  // the search decodes a GIF in full
}

}  // namespace
}  // namespace image_test
