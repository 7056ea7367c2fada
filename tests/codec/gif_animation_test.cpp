// Animated GIF: files written here with giflib decoded frame by frame as viewers compose them
// (disposal, transparency, delays, loop block), and our animations written and read back, their
// frames' rectangles and disposal checked with giflib's own reader.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "codec/codeclibs_support.h"
#include "support/animation.h"

namespace codeclibs_test {
namespace {

using namespace codec;
using pictora_test::AsGifShows;
using pictora_test::FramePixels;
using pictora_test::FramesOf;
using pictora_test::MakeAnimation;

constexpr std::uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

struct GifFrameRecipe {
  int left, top, width, height;
  int disposal;
  int delay_cs;
  int transparent;       // -1: none
  int (*index)(int x, int y);
};

// An animated GIF with a global map of black, blue, red, green; a loop block asking for
// `repeats` when that is not negative.
Bytes WriteAnimatedGif(int screen_width, int screen_height, int repeats, const std::vector<GifFrameRecipe>& frames) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  int error = 0;
  GifFileType* gif = EGifOpen(file, [](GifFileType* g, const GifByteType* data, int n) {
    return static_cast<int>(std::fwrite(data, 1, n, static_cast<std::FILE*>(g->UserData)));
  }, &error);
  GifColorType colours[4] = {{0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screen_width, screen_height, 2, 0, map);
  if (repeats >= 0) {
    const GifByteType loop[3] = {1, static_cast<GifByteType>(repeats), 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
  }
  for (const GifFrameRecipe& frame : frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.DelayTime = frame.delay_cs;
    control.TransparentColor = frame.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
    std::vector<GifPixelType> line(frame.width);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) line[x] = static_cast<GifPixelType>(frame.index(x, y));
      EGifPutLine(gif, line.data(), frame.width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  std::fclose(file);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// giflib's reader over a file in memory.
struct GifMemoryProbe {
  const Bytes& bytes;
  std::size_t at = 0;
  static int Read(GifFileType* gif, GifByteType* out, int n) {
    auto* probe = static_cast<GifMemoryProbe*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), probe->bytes.size() - probe->at);
    std::memcpy(out, probe->bytes.data() + probe->at, count);
    probe->at += count;
    return static_cast<int>(count);
  }
};

// Blue over the screen; then red over (2, 2)-(5, 4) with its left column of the transparent
// index 3 and the disposal under test; then black over (0, 0)-(1, 1).
std::vector<GifFrameRecipe> ThreeFrames(int second_disposal) {
  return {{0, 0, 8, 6, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, [](int, int) { return 1; }},
          {2, 2, 4, 3, second_disposal, 20, 3, [](int x, int) { return x == 0 ? 3 : 2; }},
          {0, 0, 2, 2, DISPOSE_DO_NOT, 30, NO_TRANSPARENT_COLOR, [](int, int) { return 0; }}};
}

TEST(GifAnimationDecode, FramesAreComposedAsViewersShowThem) {
  struct Case {
    const char* what;
    int disposal;
    std::uint32_t later_inside;  // (3, 3) in the third frame: where the second drew red
  };
  constexpr Case kCases[] = {
      {"kept", DISPOSE_DO_NOT, kRed},
      {"cleared", DISPOSE_BACKGROUND, 0},
      {"put back", DISPOSE_PREVIOUS, kBlue},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes file = WriteAnimatedGif(8, 6, 2, ThreeFrames(c.disposal));
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &bitmap));
    ASSERT_EQ(bitmap->Frames().size(), 2u);
    EXPECT_EQ(bitmap->Format(), kPixelFormat32bppARGB);
    EXPECT_EQ(bitmap->Metadata().frame_delays_ms, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(bitmap->Metadata().loop_count, 3);  // two repeats after the first play
    const std::vector<FramePixels> frames = FramesOf(*bitmap);
    auto at = [&frames](int frame, int x, int y) { return frames[frame][y * 8 + x]; };
    EXPECT_EQ(at(0, 3, 3), kBlue);
    EXPECT_EQ(at(1, 3, 3), kRed);
    EXPECT_EQ(at(1, 2, 3), kBlue) << "the transparent index shows the frame before";
    EXPECT_EQ(at(2, 0, 0), kBlack);
    EXPECT_EQ(at(2, 3, 3), c.later_inside);
    EXPECT_EQ(at(2, 2, 3), c.later_inside == 0 ? 0u : kBlue);
    EXPECT_EQ(at(2, 7, 5), kBlue);
  }
}

TEST(GifAnimationDecode, LoopCountAndDamageKeepWhatTheFileSays) {
  const Bytes once = WriteAnimatedGif(8, 6, -1, ThreeFrames(DISPOSE_DO_NOT));
  std::unique_ptr<Bitmap> bitmap;
  ASSERT_STATUS_OK(DecodeGif(once.data(), once.size(), &bitmap));
  EXPECT_EQ(bitmap->Metadata().loop_count, 1) << "no loop block: played once";
  const Bytes endless = WriteAnimatedGif(8, 6, 0, ThreeFrames(DISPOSE_DO_NOT));
  ASSERT_STATUS_OK(DecodeGif(endless.data(), endless.size(), &bitmap));
  EXPECT_EQ(bitmap->Metadata().loop_count, 0);

  // Cut in its third frame, an animation keeps the first two; cut in its second, the first frame
  // is the still picture it always was (indexed: it covers the screen without transparency).
  std::vector<GifFrameRecipe> frames = ThreeFrames(DISPOSE_DO_NOT);
  const std::size_t two = WriteAnimatedGif(8, 6, -1, {frames[0], frames[1]}).size() - 1;  // without the trailer
  const std::size_t one = WriteAnimatedGif(8, 6, -1, {frames[0]}).size() - 1;
  struct Cut {
    std::size_t length;
    std::size_t frames;
    PixelFormat format;
  };
  for (const Cut& cut : {Cut{two + 12, 2, kPixelFormat32bppARGB}, Cut{one + 12, 1, kPixelFormat8bppIndexed}}) {
    SCOPED_TRACE(cut.length);
    ASSERT_STATUS_OK(DecodeGif(once.data(), cut.length, &bitmap));
    EXPECT_EQ(1 + bitmap->Frames().size(), cut.frames);
    EXPECT_EQ(bitmap->Format(), cut.format);
  }
}

// A 40 x 30 animation of 16 flat colours in 5 x 5 blocks, changed frame by frame: a yellow box,
// the same frame again, a white box elsewhere, then a transparent hole where there was colour.
std::vector<FramePixels> ChangingFrames() {
  FramePixels base(40 * 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) base[y * 40 + x] = 0xFF000000u | static_cast<std::uint32_t>(((x / 5 + y / 5 * 8) % 16) * 0x0F0D0B);
  auto with = [](FramePixels pixels, int left, int top, int width, int height, std::uint32_t colour) {
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) pixels[y * 40 + x] = colour;
    return pixels;
  };
  const FramePixels boxed = with(base, 10, 8, 6, 4, 0xFFFFFF00);
  const FramePixels whited = with(boxed, 30, 20, 4, 3, 0xFFFFFFFF);
  return {base, boxed, boxed, whited, with(whited, 0, 0, 5, 4, 0x00000000)};
}

TEST(GifAnimationEncode, FramesDelaysAndLoopCountComeBackAndOnlyChangesAreWritten) {
  const std::vector<FramePixels> source = ChangingFrames();
  const std::vector<int> delays = {100, 50, 70, 1000, 20};
  for (int loop : {0, 1, 4}) {
    SCOPED_TRACE(loop);
    const auto animation = MakeAnimation(40, 30, source, delays, loop);
    Status status;
    const Bytes file = EncodeToMemory(EncodeGif, *animation, nullptr, &status);
    ASSERT_STATUS_OK(status);

    std::unique_ptr<Bitmap> back;
    ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &back));
    EXPECT_EQ(back->Metadata().frame_delays_ms, delays);
    EXPECT_EQ(back->Metadata().loop_count, loop);
    const std::vector<FramePixels> frames = FramesOf(*back);
    ASSERT_EQ(frames.size(), source.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
      for (std::size_t i = 0; i < frames[k].size(); ++i)
        ASSERT_EQ(frames[k][i], AsGifShows(source[k][i])) << "frame " << k << " pixel " << i;
    }

    // giflib's own reader: the box alone, one pixel for the repeated frame, and the frame before
    // the hole written whole and cleared so that the hole can show.
    GifMemoryProbe probe{file};
    int error = 0;
    GifFileType* gif = DGifOpen(&probe, GifMemoryProbe::Read, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 5);
    struct Expected {
      int left, top, width, height, disposal;
    };
    constexpr Expected kExpected[] = {{0, 0, 40, 30, DISPOSE_DO_NOT},
                                      {10, 8, 6, 4, DISPOSE_DO_NOT},
                                      {0, 0, 1, 1, DISPOSE_DO_NOT},
                                      {0, 0, 40, 30, DISPOSE_BACKGROUND},
                                      {0, 0, 40, 30, DISPOSE_DO_NOT}};
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      const GifImageDesc& desc = gif->SavedImages[k].ImageDesc;
      EXPECT_EQ(desc.Left, kExpected[k].left);
      EXPECT_EQ(desc.Top, kExpected[k].top);
      EXPECT_EQ(desc.Width, kExpected[k].width);
      EXPECT_EQ(desc.Height, kExpected[k].height);
      GraphicsControlBlock control{};
      ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
      EXPECT_EQ(control.DisposalMode, kExpected[k].disposal);
    }
    bool loop_block = false;
    for (int e = 0; e < gif->SavedImages[0].ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[e];
      loop_block = loop_block || (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                                  std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0);
    }
    EXPECT_EQ(loop_block, loop != 1);
    DGifCloseFile(gif, &error);
  }
}

TEST(GifAnimationDecode, AnimationsPastTheBudgetGiveTheirFirstFrameMarked) {
  struct Case {
    const char* what;
    int screen;
    int frames;
    bool whole;
  };
  // A 2000 x 2000 canvas takes 16 MB a frame: 80 of them pass the 1 GiB budget.
  const Case kCases[] = {
      {"80 frames of a 2000 x 2000 canvas", 2000, 80, false},
      {"one frame more than the most", 1, static_cast<int>(kMaxFrames) + 1, false},
      {"the most frames", 1, static_cast<int>(kMaxFrames), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<GifFrameRecipe> frames(
        static_cast<std::size_t>(c.frames), {0, 0, 1, 1, DISPOSE_DO_NOT, 1, NO_TRANSPARENT_COLOR, [](int, int) { return 2; }});
    const Bytes file = WriteAnimatedGif(c.screen, c.screen, 0, frames);
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_STATUS_OK(DecodeGif(file.data(), file.size(), &bitmap));
    EXPECT_EQ(1 + bitmap->Frames().size(), c.whole ? static_cast<std::size_t>(c.frames) : 1u);
    EXPECT_EQ(bitmap->Metadata().animation_dropped, !c.whole);
    if (c.whole) continue;
    // Written alone, the first frame would pass for the whole animation.
    Status status;
    EncodeToMemory(EncodeGif, *bitmap, nullptr, &status);
    EXPECT_STATUS(Status::OutOfMemory, status);
    EncodeToMemory(EncodeWebp, *bitmap, nullptr, &status);
    EXPECT_STATUS(Status::OutOfMemory, status);
  }
}

}  // namespace
}  // namespace codeclibs_test
