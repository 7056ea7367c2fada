/*
 * Runs CheckInputs against deliberately good and bad settings and checks its 0 or 1 result, the
 * message boxes and focus moves it asks for, and the settings and folders it leaves behind. Each
 * test starts from the fixture's existing source and target folders, changes the fields it is
 * about, and passes a RecordingWindow in place of a real dialog. Answers to message boxes must be
 * queued before the call, because the check asks while it runs; the recorded calls are read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/check_inputs.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

using CheckInputsTest = EngineFixture;

constexpr const char* kSpace = "Stampora - 警告";
// The character after the dash is a tab here and a space in kSpace. Messages about the target
// folder are expected with this caption, so evening out the two strings would break the
// comparisons.
constexpr const char* kTab = "Stampora -\t警告";

struct Expected {
  const char* text;
  const char* caption;
  unsigned style;
  int focus;  // 0: the focus is not moved
};

// Runs the check and expects exactly one message (and the focus) and a refusal.
void ExpectRefusal(StampSettings& settings, const Expected& expected, std::deque<int> answers = {}) {
  RecordingWindow window;
  window.answers = answers;
  EXPECT_EQ(CheckInputs(settings, window), 0);
  const auto messages = window.Of(WindowCall::kMessage);
  // Guards the back() calls below, which are undefined on an empty vector. The last message is the
  // one compared, since a question answered with Yes can come before the refusal.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().text, expected.text);
  EXPECT_EQ(messages.back().caption, expected.caption);
  EXPECT_EQ(messages.back().style, expected.style);
  const auto focus = window.Of(WindowCall::kFocus);
  if (expected.focus == 0) {
    EXPECT_TRUE(focus.empty());
  } else {
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].id, expected.focus);
  }
}

TEST_F(CheckInputsTest, EveryMessageWithCaptionStyleAndFocus) {
  const std::string a_file = root_ + "/file.txt";
  std::ofstream(a_file) << "x";
  settings_.OverlayText = "水印";

  struct Case {
    const char* name;
    std::string source, target, image;
    int kind;
    std::string text;
    Expected expected;
  };
  // Each row spoils one field and keeps the others acceptable, so the expected message can come
  // from that field alone. The blank paths " \t", "\r\n" and "  " must count as missing, not as
  // invalid.
  const Case cases[] = {
      {"1 no source", " \t", target_, "", 0, "t", {"请选择一个源图片所在的文件夹！", kSpace, 48, 1006}},
      {"2 bad source", root_ + "/nowhere", target_, "", 0, "t", {"源文件夹无效！", kSpace, 48, 1006}},
      {"3 no target", source_, "\r\n", "", 0, "t", {"请选择一个用于存放修改后图片的文件夹！", kTab, 48, 1008}},
      {"4 target is a file", source_, a_file, "", 0, "t", {"这里需要一个文件夹的路径，请重新输入！", kTab, 48, 1008}},
      {"7 no picture", source_, target_, "  ", 1, "t", {"请选择一个用作水印的图片！", kSpace, 48, 1020}},
      {"8 bad picture", source_, target_, root_ + "/none.png", 1, "t", {"水印图片的路径无效，请重新指定！", kSpace, 48, 1020}},
      {"9 no text", source_, target_, "", 0, "", {"请输入一段用作水印的文字！", kSpace, 48, 1012}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All five fields are set again for each row because CheckInputs writes trimmed paths back
    // into the settings, and a bad value from the row before would otherwise stop the check early.
    settings_.SourceFolder = c.source;
    settings_.TargetFolder = c.target;
    settings_.OverlayImagePath = c.image;
    settings_.OverlayKind = c.kind;
    settings_.OverlayText = c.text;
    ExpectRefusal(settings_, c.expected);
  }
}

TEST_F(CheckInputsTest, TrimsThePathsButNotTheText) {
  const std::string picture = root_ + "/logo.png";
  ASSERT_TRUE(WriteImage(picture, Pixels::Filled(2, 2, 0xFF000000), codec::kImageFormatPNG));
  // Between them the three paths carry space, tab, vertical tab, form feed, newline and carriage
  // return, at the front, the back or both, so dropping one character from the trimmed set fails a
  // comparison below.
  settings_.SourceFolder = " \t" + source_ + "\v\f";
  settings_.TargetFolder = "\n" + target_ + " ";
  settings_.OverlayImagePath = "  " + picture + "\r";
  settings_.OverlayKind = 1;
  settings_.OverlayText = "  ";
  RecordingWindow window;
  EXPECT_EQ(CheckInputs(settings_, window), 1);
  EXPECT_EQ(settings_.SourceFolder, source_);
  EXPECT_EQ(settings_.TargetFolder, target_);
  EXPECT_EQ(settings_.OverlayImagePath, picture);
  EXPECT_TRUE(window.Of(WindowCall::kMessage).empty());
  // A text of blanks alone is a text.
  settings_.OverlayKind = 0;
  EXPECT_EQ(CheckInputs(settings_, window), 1);
  EXPECT_EQ(settings_.OverlayText, "  ");
  // A source path naming a file passes; the scan finds nothing then.
  settings_.SourceFolder = picture;
  EXPECT_EQ(CheckInputs(settings_, window), 1);
}

TEST_F(CheckInputsTest, MalformedNumberStopsWithoutAMessage) {
  RecordingWindow window;
  window.take_inputs = [] { return false; };
  // An empty source would normally bring up message 1. With a single recorded call, the test shows
  // that a failed TakeInputs ends the check before the paths are looked at.
  settings_.SourceFolder = "";
  EXPECT_EQ(CheckInputs(settings_, window), 0);
  ASSERT_EQ(window.calls.size(), 1u);
  EXPECT_EQ(window.calls[0].kind, WindowCall::kTakeInputs);
}

TEST_F(CheckInputsTest, MissingTargetAskedAndCreatedWithItsParents) {
  settings_.TargetFolder = root_ + "/new/deeper/out";
  settings_.OverlayText = "";
  // Yes creates every missing folder; the empty text then stops the run (message 9).
  RecordingWindow window;
  // One answer is enough: it serves the question, and the later warning gets RecordingWindow's
  // default for an empty queue.
  window.answers = {kIdYes};
  EXPECT_EQ(CheckInputs(settings_, window), 0);
  const auto messages = window.Of(WindowCall::kMessage);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, settings_.TargetFolder + "\n\n路径不存在，是否新建？");
  EXPECT_EQ(messages[0].caption, kTab);
  // 52 is 48 + 4; the low four bits, here 4, are what RecordingWindow compares with kMbYesNo.
  EXPECT_EQ(messages[0].style, 52u);
  EXPECT_EQ(messages[1].text, "请输入一段用作水印的文字！");
  EXPECT_TRUE(std::filesystem::is_directory(settings_.TargetFolder));
}

TEST_F(CheckInputsTest, NoLeavesTheTargetUncreated) {
  settings_.TargetFolder = root_ + "/not-made";
  settings_.OverlayText = "t";
  RecordingWindow window;
  window.answers = {kIdNo};
  EXPECT_EQ(CheckInputs(settings_, window), 0);
  EXPECT_FALSE(std::filesystem::exists(settings_.TargetFolder));
  const auto focus = window.Of(WindowCall::kFocus);
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0].id, kIdTargetEdit);
  // Declining must not be followed by a second warning; the question is the whole conversation.
  EXPECT_EQ(window.Of(WindowCall::kMessage).size(), 1u);
}

TEST_F(CheckInputsTest, FolderThatCannotBeCreatedGivesMessage6AndKeepsTheFocus) {
  const std::string blocker = root_ + "/blocker";
  std::ofstream(blocker) << "a file where a parent folder should be";
  settings_.OverlayText = "t";
  // Below a file, and a relative path (the creation takes fully qualified paths only).
  for (const std::string& target : {blocker + "/out", std::string("relative/out")}) {
    SCOPED_TRACE(target);
    settings_.TargetFolder = target;
    // The queued Yes answers the question about creating the folder, and the failure message then
    // follows it as the last one. Focus 0 makes the helper demand that no focus call was recorded.
    ExpectRefusal(settings_, {"程序无法创建目标文件夹，请确认路径是否正确。", kTab, 48, 0}, {kIdYes});
  }
  EXPECT_FALSE(std::filesystem::exists("relative/out"));
}

}  // namespace
