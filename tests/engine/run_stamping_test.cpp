/*
 * Runs RunStamping from input check to closing message on small generated pictures, and checks the
 * files written, the counters and the order of window calls. The state_ member lives across
 * several runs within one test, which is how the reuse of the scanned list is exercised. Each run
 * normally gets a new RecordingWindow, so its calls are not mixed with those of an earlier run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/run_stamping.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

class RunStampingTest : public EngineFixture {
 protected:
  void SetUp() override {
    // The base must run first, since it creates the folders and fills in their paths. The text
    // then lets the settings pass the input check, which refuses an empty one.
    EngineFixture::SetUp();
    settings_.OverlayText = "A";
    settings_.OpenTargetWhenDone = 0;
  }
  bool Scanned(const RecordingWindow& window) const {
    // A scan writes to this caption, so a run without such a call worked from the list it already
    // had.
    return !window.TextsOf(kIdScanCaption).empty();
  }
};

TEST_F(RunStampingTest, EmptyFolderWarnsAndLeavesTheButtons) {
  // A subfolder is an entry in the source but not a picture, so the search has to pass over it and
  // find nothing.
  std::filesystem::create_directory(source_ + "/only-a-folder");
  RecordingWindow window;
  RunStamping(settings_, state_, window);
  const auto messages = window.Of(WindowCall::kMessage);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "源文件夹为空或没有合适的图像文件，请重新指定。");
  EXPECT_EQ(messages[0].caption, "警告");
  EXPECT_EQ(messages[0].style, 48u);
  EXPECT_TRUE(window.Of(WindowCall::kEnable).empty());
  EXPECT_EQ(window.TextsOf(kIdStampedLabel), (std::vector<std::string>{"0"}));
  EXPECT_EQ(window.TextsOf(kIdFailedLabel), (std::vector<std::string>{"0"}));
  // The folder is remembered even though the search found nothing.
  EXPECT_EQ(state_.LastScannedFolder, source_);
}

TEST_F(RunStampingTest, CompleteRunInOrder) {
  AddImage("a.png", Pixels::Filled(40, 30, 0xFF203040));
  AddImage("b.png", Pixels::Filled(40, 30, 0xFF203040));
  settings_.OpenTargetWhenDone = 1;
  RecordingWindow window;
  RunStamping(settings_, state_, window);
  EXPECT_EQ(state_.StampedCount, 2);
  EXPECT_EQ(state_.FailedCount, 0);
  EXPECT_TRUE(Exists(target_ + "/Text_a.png"));
  EXPECT_TRUE(Exists(target_ + "/Text_b.png"));

  // Buttons off before the renderer, on again after the completion message and the launch.
  std::vector<std::string> order;
  // Reduces the calls to those whose order matters here; "1015-" means control 1015 was disabled
  // and "1015+" that it was enabled. Label and progress calls are left out so they cannot disturb
  // the comparison.
  for (const WindowCall& call : window.calls) {
    if (call.kind == WindowCall::kEnable)
      order.push_back(std::to_string(call.id) + (call.enable ? "+" : "-"));
    else if (call.kind == WindowCall::kMessage)
      order.push_back("message");
    else if (call.kind == WindowCall::kOpenFolder)
      order.push_back("open " + call.text);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"1015-", "1-", "message", "open " + target_, "1015+", "1+"}));
  const auto messages = window.Of(WindowCall::kMessage);
  EXPECT_EQ(messages[0].text, "水印添加完毕！\n\n点击确定自动打开目标文件夹。");
  EXPECT_EQ(messages[0].caption, "消息");
  EXPECT_EQ(messages[0].style, 64u);
  // The bar is set to 0 before the first file, then moves once per file: 50 and 100 for two.
  EXPECT_EQ(window.ProgressPositions(), (std::vector<int>{0, 50, 100}));
}

// The search's trial object goes before the renderers start theirs; the run keeps the codec
// platform running between them and lets it go before its closing message (and before the
// empty-folder warning).
TEST_F(RunStampingTest, CodecsRunFromTheSearchToTheLastFile) {
  AddImage("a.png", Pixels::Filled(40, 30, 0xFF203040));
  RecordingWindow window;
  RunStamping(settings_, state_, window);
  // Each WindowCall stores whether the codecs were running when it was built, so these checks see
  // the state at the time of the call, not after the run.
  const auto switched = window.Of(WindowCall::kEnable);
  ASSERT_FALSE(switched.empty());
  EXPECT_TRUE(switched.front().codecs_running);  // the run button going off, after the search
  ASSERT_EQ(window.Of(WindowCall::kMessage).size(), 1u);
  EXPECT_FALSE(window.Of(WindowCall::kMessage)[0].codecs_running);
  EXPECT_FALSE(CodecSession::IsRunning());

  std::filesystem::remove(source_ + "/a.png");
  std::filesystem::create_directory(source_ + "/only-a-folder");
  RecordingWindow empty;
  RunStamping(settings_, state_, empty);
  ASSERT_EQ(empty.Of(WindowCall::kMessage).size(), 1u);
  EXPECT_FALSE(empty.Of(WindowCall::kMessage)[0].codecs_running);
}

TEST_F(RunStampingTest, ShortCompletionWithoutOpeningTheFolder) {
  AddImage("a.png", Pixels::Filled(40, 30, 0xFF203040));
  RecordingWindow window;
  RunStamping(settings_, state_, window);
  const auto messages = window.Of(WindowCall::kMessage);
  ASSERT_EQ(messages.size(), 1u);
  // With OpenTargetWhenDone at 0 the message leaves out the sentence about opening the folder, and
  // no launch may follow.
  EXPECT_EQ(messages[0].text, "水印添加完毕！");
  EXPECT_TRUE(window.Of(WindowCall::kOpenFolder).empty());
}

TEST_F(RunStampingTest, RescanRule) {
  AddImage("a.png", Pixels::Filled(20, 20, 0xFF000000));
  RecordingWindow first;
  RunStamping(settings_, state_, first);
  EXPECT_TRUE(Scanned(first));

  // Same text, no rescan option: the old list, even though the folder changed; the removed
  // image now counts as failed.
  AddImage("b.png", Pixels::Filled(20, 20, 0xFF000000));
  std::filesystem::remove(source_ + "/a.png");
  // The first run wrote this output. It has to go, or its presence below would say nothing about
  // the second run.
  std::filesystem::remove(target_ + "/Text_a.png");
  RecordingWindow second;
  RunStamping(settings_, state_, second);
  EXPECT_FALSE(Scanned(second));
  EXPECT_EQ(state_.StampedCount, 0);
  // The old list still names a.png, which can no longer be read, and knows nothing of b.png: one
  // failure and no success.
  EXPECT_EQ(state_.FailedCount, 1);
  EXPECT_FALSE(Exists(target_ + "/Text_a.png"));
  EXPECT_FALSE(Exists(target_ + "/Text_b.png"));

  // The rescan option scans again.
  settings_.RescanEveryRun = 1;
  RecordingWindow third;
  RunStamping(settings_, state_, third);
  EXPECT_TRUE(Scanned(third));
  // The new list holds b.png alone, and the counters start over, so the failure of the second run
  // is not carried along.
  EXPECT_EQ(state_.StampedCount, 1);
  settings_.RescanEveryRun = 0;

  // A trailing separator is another text, so another folder.
  settings_.SourceFolder = source_ + "/";
  RecordingWindow fourth;
  RunStamping(settings_, state_, fourth);
  EXPECT_TRUE(Scanned(fourth));
  EXPECT_EQ(state_.LastScannedFolder, source_ + "/");
}

TEST_F(RunStampingTest, OtherLetterCaseIsAnotherFolder) {
  const std::string upper = root_ + "/IN";
  std::filesystem::create_directory(upper);
  // AddImage writes to source_, so the picture for the second folder is written directly.
  ASSERT_TRUE(WriteImage(upper + "/a.png", Pixels::Filled(20, 20, 0xFF000000), codec::kImageFormatPNG));
  AddImage("a.png", Pixels::Filled(20, 20, 0xFF000000));
  RecordingWindow first;
  RunStamping(settings_, state_, first);
  settings_.SourceFolder = upper;
  RecordingWindow second;
  RunStamping(settings_, state_, second);
  EXPECT_TRUE(Scanned(second));
}

TEST_F(RunStampingTest, ReleasedListIsNeverWalked) {
  AddImage("a.png", Pixels::Filled(20, 20, 0xFF000000));
  RecordingWindow first;
  RunStamping(settings_, state_, first);
  // Exit released the list, but the window stayed open; the texts still match.
  ReleaseFileList(state_);
  // Confirms that the remembered folder still matches. With the texts equal and no rescan option
  // set, the missing list is the one reason left to scan again.
  ASSERT_EQ(state_.LastScannedFolder, settings_.SourceFolder);
  RecordingWindow second;
  RunStamping(settings_, state_, second);
  EXPECT_TRUE(Scanned(second));
  EXPECT_EQ(state_.StampedCount, 1);
}

TEST_F(RunStampingTest, RejectedInputsChangeNothing) {
  settings_.OverlayText = "";
  // A value that no run in this test could produce, so a reset of the counters before the input
  // check would be noticed.
  state_.StampedCount = 4;
  RecordingWindow window;
  RunStamping(settings_, state_, window);
  EXPECT_EQ(state_.StampedCount, 4);
  EXPECT_TRUE(window.TextsOf(kIdStampedLabel).empty());
  // No list means the refusal came before the search.
  EXPECT_EQ(state_.FileListHead, nullptr);
}

TEST_F(RunStampingTest, UndecodableOverlayEndsWithoutCompletion) {
  AddImage("a.png", Pixels::Filled(20, 20, 0xFF000000));
  const std::string overlay = root_ + "/overlay.png";
  // The file exists, so the input check lets it through, and the failure appears when the overlay
  // is decoded, after the buttons have been switched off.
  std::ofstream(overlay) << "this is text, not a picture";
  settings_.OverlayKind = 1;
  settings_.OverlayImagePath = overlay;
  // Covers both a single overlay and a tiled one, which must report the failure alike.
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    settings_.PlacementMode = mode;
    RecordingWindow window;
    RunStamping(settings_, state_, window);
    const auto messages = window.Of(WindowCall::kMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "无法打开水印图片，无效的图像文件或不支持的格式。");
    EXPECT_EQ(messages[0].caption, "Stampora - 警告");
    EXPECT_EQ(messages[0].style, 48u);
    const auto focus = window.Of(WindowCall::kFocus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].id, kIdOverlayImageEdit);
    // The bar was reset but no file was reached.
    EXPECT_EQ(window.ProgressPositions(), (std::vector<int>{0}));
    const auto enables = window.Of(WindowCall::kEnable);
    // Two calls switch the buttons off and two switch them on again; without the second pair the
    // dialog would stay locked after the error.
    ASSERT_EQ(enables.size(), 4u);
    EXPECT_TRUE(enables[2].enable && enables[3].enable);
    // A bad overlay is not blamed on the source pictures, so neither counter moves.
    EXPECT_EQ(state_.StampedCount + state_.FailedCount, 0);
    EXPECT_TRUE(std::filesystem::is_empty(target_));
  }
}

}  // namespace
