#include <gtest/gtest.h>

#include <filesystem>

#include "engine/stamp_pass.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

using StampFailuresTest = EngineFixture;

// Each renderer counts a listed file that vanished and a file whose extension has no encoder as
// failed, writes nothing for them, and still stamps the good file between them.
TEST_F(StampFailuresTest, FailedFilesAreCountedAndLeaveNoOutput) {
  AddImage("good.png", Gradient(40, 30));
  AddImage("icon.ico", Gradient(40, 30));  // decodes by content; no encoder writes .ico
  const std::string overlay = root_ + "/overlay.png";
  ASSERT_TRUE(WriteImage(overlay, Pixels::Filled(8, 8, 0xFFFF0000), codec::kImageFormatPNG));
  settings_.OverlayText = "A";
  settings_.OverlayImagePath = overlay;
  for (int kind : {0, 1}) {
    for (int mode : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode);
      settings_.OverlayKind = kind;
      settings_.PlacementMode = mode;
      ListFiles({"gone.png", "good.png", "icon.ico"});
      state_.StampedCount = state_.FailedCount = 0;
      RecordingWindow window;
      ASSERT_EQ(RunRenderer(settings_, state_, window), 1);
      EXPECT_EQ(state_.StampedCount, 1);
      EXPECT_EQ(state_.FailedCount, 2);
      EXPECT_EQ(window.TextsOf(kIdFailedLabel), (std::vector<std::string>{"1", "2"}));
      EXPECT_EQ(window.TextsOf(kIdStampedLabel), (std::vector<std::string>{"1"}));
      EXPECT_EQ(window.ProgressPositions(), (std::vector<int>{0, 33, 66, 100}));
      EXPECT_EQ(state_.ImageWidth, 40);  // the last file decoded
      const std::string prefix = kind == 0 ? "/Text_" : "/Image_";
      EXPECT_TRUE(Exists(target_ + prefix + "good.png"));
      EXPECT_FALSE(Exists(target_ + prefix + "gone.png"));
      EXPECT_FALSE(Exists(target_ + prefix + "icon.ico"));
      std::size_t files = 0;
      for (const auto& entry : std::filesystem::directory_iterator(target_)) files += entry.is_regular_file();
      EXPECT_EQ(files, 1u) << "a temporary file was left behind";
      std::filesystem::remove(target_ + prefix + "good.png");
    }
  }
}

TEST_F(StampFailuresTest, UndecodableOverlayTouchesNoFile) {
  AddImage("good.png", Gradient(40, 30));
  ListFiles({"good.png"});
  settings_.OverlayKind = 1;
  settings_.OverlayImagePath = source_;  // an existing folder passes the check but is no picture
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    settings_.PlacementMode = mode;
    RecordingWindow window;
    EXPECT_EQ(RunRenderer(settings_, state_, window, 3), 0);
    EXPECT_EQ(window.Of(WindowCall::kMessage).size(), 1u);
    EXPECT_EQ(window.ProgressPositions(), (std::vector<int>{0}));
    EXPECT_TRUE(window.TextsOf(kIdStampedLabel).empty());
    EXPECT_TRUE(window.TextsOf(kIdFailedLabel).empty());
    EXPECT_TRUE(std::filesystem::is_empty(target_));
  }
}

}  // namespace
