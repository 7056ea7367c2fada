// Animated WebP: our animations written through libwebp's animation encoder and read back
// frame by frame, lossless where the source was, and files assembled with libwebpmux that pass
// the decode budget.
#include "codec/codeclibs_support.h"
#include "support/animation.h"

namespace codeclibs_test {
namespace {

using namespace codec;
using pictora_test::FramePixels;
using pictora_test::FramesOf;
using pictora_test::MakeAnimation;

// Three 32 x 24 frames: a pattern, the same with a box moved in, then with a half-transparent
// corner.
std::vector<FramePixels> ThreeFrames() {
  FramePixels base(32 * 24);
  // Red rises by 8 a column to 248 and green by 10 a row to 230. Neither spills into the next
  // channel, and no two pixels are equal, so a shifted or swapped frame shows up.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) base[y * 32 + x] = 0xFF000000u | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 10) << 8 | 0x60;
  FramePixels boxed = base;
  for (int y = 4; y < 10; ++y)
    for (int x = 12; x < 20; ++x) boxed[y * 32 + x] = 0xFFFFFF00;
  FramePixels cornered = boxed;
  // Half-transparent pixels replace opaque ones here. Blending over the frame before could not
  // produce them, so this frame checks that alpha can also go down between frames.
  for (int y = 16; y < 24; ++y)
    for (int x = 0; x < 8; ++x) cornered[y * 32 + x] = 0x80204080;
  return {base, boxed, cornered};
}

TEST(WebpAnimation, FramesDelaysAndLoopCountComeBack) {
  const std::vector<FramePixels> source = ThreeFrames();
  const std::vector<int> delays = {100, 250, 40};
  struct Case {
    const char* what;
    bool lossy_source;
    int quality;
    int loop;
    // Zero also stands for a lossless file: the test expects the decoded lossy flag to be set
    // exactly when this is above 0.
    int max_error;  // per channel, in every frame
  };
  // A quality of -1 leaves the choice to the source: exact for a lossless one, up to 40 off for a
  // lossy one. Quality 100 must be exact even from a lossy source.
  constexpr Case kCases[] = {
      {"lossless source", false, -1, 0, 0},
      {"lossless source, played three times", false, -1, 3, 0},
      {"lossy source", true, -1, 0, 40},
      {"lossy source at quality 100", true, 100, 2, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto animation = MakeAnimation(32, 24, source, delays, c.loop, c.lossy_source);
    EncoderParameters parameters;
    parameters.quality = c.quality;
    Status status;
    const Bytes file = EncodeToMemory(EncodeWebp, *animation, &parameters, &status);
    ASSERT_STATUS_OK(status);
    std::unique_ptr<Bitmap> back;
    ASSERT_STATUS_OK(DecodeWebp(file.data(), file.size(), &back));
    EXPECT_EQ(back->Metadata().frame_delays_ms, delays);
    EXPECT_EQ(back->Metadata().loop_count, c.loop);
    EXPECT_EQ(back->Metadata().lossy, c.max_error > 0);
    const std::vector<FramePixels> frames = FramesOf(*back);
    ASSERT_EQ(frames.size(), source.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
      int worst = 0;
      // Covers all four channels, alpha included. The bytes become int before subtracting because
      // an unsigned difference such as 0x10 - 0x20 would wrap instead of giving -16.
      for (std::size_t i = 0; i < frames[k].size(); ++i)
        for (int shift : {0, 8, 16, 24})
          worst = std::max(worst, std::abs(int((frames[k][i] >> shift) & 0xFF) - int((source[k][i] >> shift) & 0xFF)));
      EXPECT_LE(worst, c.max_error) << "frame " << k;
    }
  }
}

TEST(WebpAnimation, AFrameLikeTheOneBeforeIsMergedIntoItsTime) {
  std::vector<FramePixels> source = ThreeFrames();
  source[1] = source[0];
  const auto animation = MakeAnimation(32, 24, source, {100, 250, 40}, 0);
  Status status;
  const Bytes file = EncodeToMemory(EncodeWebp, *animation, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> back;
  ASSERT_STATUS_OK(DecodeWebp(file.data(), file.size(), &back));
  // The repeated frame vanishes but its time does not: 100 + 250 = 350 ms for the first picture,
  // so the total length stays 390 ms.
  EXPECT_EQ(back->Metadata().frame_delays_ms, (std::vector<int>{350, 40}));
  EXPECT_EQ(FramesOf(*back), (std::vector<FramePixels>{source[0], source[2]}));
}

TEST(WebpAnimation, AnAnimationTurnedByItsExifTurnsEveryFrame) {
  const std::vector<FramePixels> source = ThreeFrames();
  auto animation = MakeAnimation(32, 24, source, {100, 250, 40}, 0);
  animation->Metadata().exif = TestExif(6);  // shown turned a quarter clockwise
  Status status;
  const Bytes file = EncodeToMemory(EncodeWebp, *animation, nullptr, &status);
  ASSERT_STATUS_OK(status);
  std::unique_ptr<Bitmap> back;
  // Read through the general entry point, whose result must already be upright: orientation 1, and
  // 24 x 32 instead of 32 x 24.
  ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &back));
  EXPECT_EQ(back->Metadata().orientation, 1);
  const std::vector<FramePixels> frames = FramesOf(*back);
  ASSERT_EQ(frames.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The bitmap itself is frame 0 and Frames() holds the ones after it, so k = 2 is Frames()[1].
    const Bitmap& frame = k == 0 ? *back : *back->Frames()[k - 1];
    // A clockwise quarter turn takes stored pixel (x, y) to (23 - y, x), so (0, 0) goes to index
    // 23 of the first row and (0, 23) to index 0.
    ASSERT_EQ(frame.Width(), 24);
    ASSERT_EQ(frame.Height(), 32);
    // The stored top-left corner is now the top-right one, the stored bottom-left the top-left.
    EXPECT_EQ(frames[k][23], source[k][0]);
    EXPECT_EQ(frames[k][0], source[k][23 * 32]);
  }
}

TEST(WebpAnimation, AnimationsPastTheBudgetGiveTheirFirstFrameMarked) {
  struct Case {
    const char* what;
    int side;
    int frames;
  };
  // The first case is 320 million pixels in all, with a modest number of frames; the second has a
  // 1 x 1 canvas, so only its frame count can exceed a limit.
  const Case kCases[] = {
      {"80 frames of a 2000 x 2000 canvas", 2000, 80},
      {"one frame more than the most", 1, static_cast<int>(kMaxFrames) + 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes file = pictora_test::WebpOfTinyFrames(c.side, c.side, c.frames);
    ASSERT_FALSE(file.empty());
    std::unique_ptr<Bitmap> bitmap;
    // Going over the budget is no error: decoding succeeds with a still picture, and
    // animation_dropped is what tells the caller that frames were left out.
    ASSERT_STATUS_OK(DecodeWebp(file.data(), file.size(), &bitmap));
    EXPECT_TRUE(bitmap->Frames().empty());
    EXPECT_TRUE(bitmap->Metadata().animation_dropped);
    // The still has the width of the full canvas.
    EXPECT_EQ(bitmap->Width(), c.side);
  }
}

}  // namespace
}  // namespace codeclibs_test
