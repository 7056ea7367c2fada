/*
 * Runs ScanSourceFolder over real folders on disk and checks the list it hangs under state_, the
 * FoundCount it leaves and the calls it makes on a RecordingWindow. A test prepares a folder and
 * scans it, then reads the names back through ListedNamesOf or checks that the head node stands
 * alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scan_source_folder.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

using ScanTest = EngineFixture;

// Starts at the node after the head, because the head is a sentinel with an empty name.
// FileListHead must not be null here, so a scan has to come first.
std::vector<std::string> ListedNamesOf(const RunState& state) {
  std::vector<std::string> names;
  for (const FileNode* node = state.FileListHead->Next.get(); node; node = node->Next.get()) names.push_back(node->Name);
  return names;
}

TEST_F(ScanTest, ListsWhatDecodesInByteOrder) {
  const Pixels tiny = Pixels::Filled(3, 2, 0xFF102030);
  AddImage("b.png", tiny);
  AddImage("A.png", tiny);
  AddImage("picture.txt", tiny);  // a misleading name: decodes, so listed
  std::ofstream(source_ + "/c.png") << "not an image";  // named like one, does not decode
  std::filesystem::create_directory(source_ + "/sub.png");
  AddImage("sub.png/inner.png", tiny);  // inside a subfolder: never listed

  // Trials on worker threads list and count exactly as one thread does.
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    // Both passes share state_, so the list from the one-job pass is released before the four-job
    // pass builds its own.
    ReleaseFileList(state_);
    RecordingWindow window;
    ScanSourceFolder(settings_, state_, window, jobs);
    ASSERT_NE(state_.FileListHead, nullptr);
    EXPECT_EQ(state_.FileListHead->Name, "");
    // Byte order puts "A" (0x41) before "b" (0x62), although b.png was added first.
    EXPECT_EQ(ListedNamesOf(state_), (std::vector<std::string>{"A.png", "b.png", "picture.txt"}));
    EXPECT_EQ(state_.FoundCount, 3);
    // The label shows 0 before the first hit and then every count in turn, also with four jobs.
    EXPECT_EQ(window.TextsOf(kIdFoundLabel), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(window.TextsOf(kIdScanCaption), (std::vector<std::string>{"正在搜索图像文件:", "总共:"}));
    // The caption reads "searching" before the count starts and "total" after it ends.
    EXPECT_EQ(window.calls.front().id, kIdScanCaption);
    EXPECT_EQ(window.calls.back().id, kIdScanCaption);
  }
}

TEST_F(ScanTest, UnreadableOrEmptyFoldersGiveTheSentinelAlone) {
  const std::string file = source_ + "/only.png";
  AddImage("only.png", Pixels::Filled(2, 2, 0xFF000000));
  const std::string cases[] = {target_ /* empty */, root_ + "/missing", file /* a file, not a folder */};
  for (const std::string& folder : cases) {
    SCOPED_TRACE(folder);
    settings_.SourceFolder = folder;
    RecordingWindow window;
    ReleaseFileList(state_);
    // A stale count proves that the scan itself sets FoundCount back to zero, even for a folder it
    // cannot read.
    state_.FoundCount = 5;
    ScanSourceFolder(settings_, state_, window);
    ASSERT_NE(state_.FileListHead, nullptr);
    EXPECT_EQ(state_.FileListHead->Next, nullptr);
    EXPECT_EQ(state_.FoundCount, 0);
    EXPECT_EQ(window.TextsOf(kIdFoundLabel), (std::vector<std::string>{"0"}));
  }
}

TEST_F(ScanTest, TrailingSeparatorStillFindsTheFiles) {
  AddImage("a.png", Pixels::Filled(2, 2, 0xFF000000));
  settings_.SourceFolder = source_ + "/";
  RecordingWindow window;
  ScanSourceFolder(settings_, state_, window);
  EXPECT_EQ(ListedNamesOf(state_), (std::vector<std::string>{"a.png"}));
}

}  // namespace
