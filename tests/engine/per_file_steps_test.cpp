/*
 * Checks the small steps shared by the stamping of each file: alpha and blend values, progress,
 * path joining, result counting, tile spacing, the turn transform and the release of the file
 * list. Most are plain calculations compared with worked numbers. The counting and progress steps
 * also change a RunState and report to a window, so those tests read both the state and the
 * recorded calls. The save test alone needs the fixture's folders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/per_file_steps.h"
#include "engine/run_state.h"
#include "engine/tile_steps.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

TEST(EngineStepsTest, AlphaFromTransparency) {
  // Zero is the exception to the formula, which would give 255; that is why the loop below starts
  // at 1. For 60 the formula gives 255 * 40 / 100 = 102.
  EXPECT_EQ(AlphaFromTransparency(0), 254);
  EXPECT_EQ(AlphaFromTransparency(60), 102);
  EXPECT_EQ(AlphaFromTransparency(100), 0);
  // Every other value follows floor(255 × (100 − T) / 100).
  for (int t = 1; t <= 100; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(AlphaFromTransparency(t), 255 * (100 - t) / 100);
  }
}

TEST(EngineStepsTest, ConstantBlendUsesPixelAlphaOnlyWhenAsked) {
  const gdi::BLENDFUNCTION plain = ConstantBlend(102);
  EXPECT_EQ(plain.BlendOp, gdi::AC_SRC_OVER);
  EXPECT_EQ(plain.BlendFlags, 0);
  EXPECT_EQ(plain.SourceConstantAlpha, 102);
  EXPECT_EQ(plain.AlphaFormat, 0);
  EXPECT_EQ(ConstantBlend(102, true).AlphaFormat, gdi::AC_SRC_ALPHA);
}

TEST(EngineStepsTest, ProgressSequences) {
  struct Case {
    int found;
    std::vector<int> positions;
  };
  // Positions are rounded down from the exact share, not summed from a rounded step. With 7 files
  // the fourth is at 400 / 7 = 57, and the last reaches 100, where seven steps of 14 would end at
  // 98.
  const Case cases[] = {{3, {33, 66, 100}}, {7, {14, 28, 42, 57, 71, 85, 100}}, {1, {100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    RunState state;
    state.FoundCount = c.found;
    RecordingWindow window;
    // The accumulator belongs to the caller and is carried from file to file by reference, so it
    // must start at 0 for each run.
    int accumulator = 0;
    for (int i = 0; i < c.found; ++i) AdvanceProgress(accumulator, state, window);
    EXPECT_EQ(window.ProgressPositions(), c.positions);
  }
}

TEST(EngineStepsTest, PathsAreJoinedAsPlainText) {
  EXPECT_EQ(SourcePathOf("/data/in", "a.jpg"), "/data/in/a.jpg");
  // A slash is inserted whatever the folder ends with, and doubled slashes are kept. The prefix
  // goes in front of the file name, not the folder.
  EXPECT_EQ(SourcePathOf("/", "a.jpg"), "//a.jpg");
  EXPECT_EQ(SourcePathOf("/data/in/", "a.jpg"), "/data/in//a.jpg");
  EXPECT_EQ(OutputPathOf("/data/out", kPrefixText, "a.jpg"), "/data/out/Text_a.jpg");
  EXPECT_EQ(OutputPathOf("/data/out", kPrefixImage, "a.jpg"), "/data/out/Image_a.jpg");
  EXPECT_EQ(OutputPathOf("/data/out/", kPrefixImage, "a.jpg"), "/data/out//Image_a.jpg");
}

TEST(EngineStepsTest, CountSaveResultByItsSign) {
  RunState state;
  RecordingWindow window;
  CountSaveResult(S_OK, state, window);
  CountSaveResult(E_FAIL, state, window);
  CountSaveResult(S_OK, state, window);
  CountSaveResult(E_OUTOFMEMORY, state, window);
  EXPECT_EQ(state.StampedCount, 2);
  EXPECT_EQ(state.FailedCount, 2);
  // A label is rewritten only when its own counter moves: four results in turn give each label "1"
  // and then "2", with no repeats.
  EXPECT_EQ(window.TextsOf(kIdStampedLabel), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(window.TextsOf(kIdFailedLabel), (std::vector<std::string>{"1", "2"}));
}

using EngineSaveTest = EngineFixture;

TEST_F(EngineSaveTest, SaveOfAnEmptyImageCountsAsFailed) {
  RunState state;
  RecordingWindow window;
  CRasterImage empty;
  const std::string path = target_ + "/never-written.png";
  // The failure code comes back to the caller as well as being counted, so both the sign and the
  // counters are checked.
  EXPECT_LT(SaveAndCount(empty, path, state, window), 0);
  EXPECT_EQ(state.FailedCount, 1);
  EXPECT_EQ(state.StampedCount, 0);
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST(EngineStepsTest, TiledTextSteps) {
  struct Case {
    int cx, cy;
    double angle;
    int horizontal, vertical;
  };
  // Each step is the extent of the turned box, rounded down. For 120 x 48 at 30 degrees: 120 *
  // 0.866 + 48 * 0.5 = 127.9, so 127 across, and 120 * 0.5 + 48 * 0.866 = 101.6, so 101 down. The
  // sign of the angle makes no difference.
  constexpr Case kCases[] = {
      {120, 48, 0, 120, 48},  {120, 48, 30, 127, 101}, {120, 48, -30, 127, 101},
      {120, 48, 90, 48, 120}, {100, 20, 45, 84, 84},
      // A text without advance would never end the grid: the step becomes 1.
      {0, 48, 0, 1, 48},      {120, 0, 90, 1, 120},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " at " << c.angle);
    const TileSteps steps = TiledTextSteps(c.cx, c.cy, c.angle);
    EXPECT_EQ(steps.Horizontal, c.horizontal);
    EXPECT_EQ(steps.Vertical, c.vertical);
  }
}

TEST(EngineStepsTest, TiledImageSteps) {
  struct Case {
    double angle;
    int horizontal, vertical;
  };
  // Images get 10 more than the turned extent, added before rounding down. At 30 degrees a 100 x
  // 50 image spans 111.6, which gives 121; at 0 degrees it is simply 110 and 60.
  constexpr Case kCases[] = {{0, 110, 60}, {30, 121, 103}, {-30, 121, 103}, {45, 116, 116}, {90, 60, 110},
                             {22.5, 121, 94}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.angle);
    const TileSteps steps = TiledImageSteps(100, 50, c.angle);
    EXPECT_EQ(steps.Horizontal, c.horizontal);
    EXPECT_EQ(steps.Vertical, c.vertical);
  }
}

TEST(EngineStepsTest, TurnTransformTurnsCounterclockwiseAsSeen) {
  // θ is −angle: the first row is (cos θ, sin θ), so +90° maps the x axis onto −y (upward).
  const gdi::XFORM turn = TurnTransform(TurnAngle(90));
  // The cosine of 90 degrees does not come out as an exact zero in floating point, hence the
  // tolerance here.
  EXPECT_NEAR(turn.eM11, 0.0f, 1e-7);
  EXPECT_FLOAT_EQ(turn.eM12, -1.0f);
  EXPECT_FLOAT_EQ(turn.eM21, 1.0f);
  EXPECT_EQ(turn.eDx, 0.0f);
  EXPECT_EQ(turn.eDy, 0.0f);
}

TEST(EngineFileListTest, LongListsAreReleasedWithoutRecursion) {
  // Long enough that one stack frame per node would overflow the default stack.
  constexpr int kNodes = 2'000'000;
  auto build = [](RunState& state) {
    // As in the scan's list, the head is an extra node, so the chain holds kNodes + 1 nodes.
    state.FileListHead = std::make_unique<FileNode>();
    FileNode* tail = state.FileListHead.get();
    for (int i = 0; i < kNodes; ++i) {
      tail->Next = std::make_unique<FileNode>();
      tail = tail->Next.get();
    }
    state.FoundCount = kNodes;
    state.LastScannedFolder = "/in";
  };
  RunState state;
  build(state);
  ReleaseFileList(state);
  EXPECT_EQ(state.FileListHead, nullptr);
  EXPECT_EQ(state.FoundCount, kNodes);          // left as it was
  EXPECT_EQ(state.LastScannedFolder, "/in");
  ReleaseFileList(state);                       // no list: nothing to do

  auto owned = std::make_unique<RunState>();
  build(*owned);
  // A plain chain of unique_ptr members would nest one destructor call per node, so this line
  // would crash if RunState left its list to the default destruction.
  owned.reset();  // destroying the state frees its list the same way
}

}  // namespace
