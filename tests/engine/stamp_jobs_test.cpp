/*
 * Stamps the same eight listed names with one job and with four, then compares the recorded window
 * calls and the bytes of the output files. The comparison is repeated for both overlay kinds in
 * placement modes 0 and 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/stamp_pass.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

using StampJobsTest = EngineFixture;

// Four jobs write byte-identical files and show the window the same sequence as one job.
TEST_F(StampJobsTest, FourJobsMatchOneJob) {
  std::vector<std::string> names;
  for (int i = 0; i < 7; ++i) {
    names.push_back("img" + std::to_string(i) + ".png");
    // Sizes run from 60 × 40 to 138 × 82, so a result written under another file's name would fail
    // the byte comparison.
    AddImage(names.back(), Gradient(60 + 13 * i, 40 + 7 * i, i));
  }
  // Listed but never created, so each run has one failure beside its seven stamped files.
  names.push_back("missing.png");
  const std::string overlay = root_ + "/overlay.png";
  ASSERT_TRUE(WriteImage(overlay, Gradient(17, 11, 5), codec::kImageFormatPNG));
  settings_.OverlayText = "Pictora 水印";
  settings_.OverlayImagePath = overlay;
  settings_.Angle = 30;
  settings_.Transparency = 40;

  for (int kind : {0, 1}) {
    for (int mode : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode);
      settings_.OverlayKind = kind;
      settings_.PlacementMode = mode;
      std::vector<std::vector<WindowCall>> shown;
      for (int jobs : {1, 4}) {
        // Each job count writes to its own folder, so both sets of files exist when they are
        // compared.
        settings_.TargetFolder = root_ + "/out" + std::to_string(jobs);
        std::filesystem::create_directory(settings_.TargetFolder);
        ListFiles(names);
        state_.StampedCount = state_.FailedCount = 0;
        RecordingWindow window;
        ASSERT_EQ(RunRenderer(settings_, state_, window, jobs), 1);
        EXPECT_EQ(state_.StampedCount, 7);
        EXPECT_EQ(state_.FailedCount, 1);
        shown.push_back(window.calls);
      }
      // This must be fatal, since the loop below indexes both recordings by the length of the
      // first.
      ASSERT_EQ(shown[0].size(), shown[1].size());
      for (std::size_t i = 0; i < shown[0].size(); ++i) {
        EXPECT_EQ(shown[0][i].kind, shown[1][i].kind) << i;
        EXPECT_EQ(shown[0][i].id, shown[1][i].id) << i;
        EXPECT_EQ(shown[0][i].text, shown[1][i].text) << i;
      }
      const std::string prefix = kind == 0 ? "/Text_" : "/Image_";
      for (int i = 0; i < 7; ++i) {
        const std::string one = ReadBytes(root_ + "/out1" + prefix + names[i]);
        // Two empty reads would compare equal, so emptiness is ruled out first.
        ASSERT_FALSE(one.empty()) << names[i];
        EXPECT_EQ(one, ReadBytes(root_ + "/out4" + prefix + names[i])) << names[i];
      }
      // Modes 0 and 2 use the same file names within a kind, so leftovers could pass for the next
      // mode's output.
      std::filesystem::remove_all(root_ + "/out1");
      std::filesystem::remove_all(root_ + "/out4");
    }
  }
}

}  // namespace
