// Whole batches meeting faults of the file system while they run: a target folder that refuses
// writes or disappears, sources that change between the scan and the pass, a disk that fills,
// and a target that is the source folder itself. Every fault ends as a failed file, never as a
// crash or a damaged output.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include "image/atomic_save.h"
#include "reliability/child_process.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityBatchFaults = ReliabilityTest;

// Pixels that do not compress, so that an encoded copy is about as large as its pixels.
Pixels Noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Pixels p = Pixels::Filled(width, height, 0);
  for (std::uint32_t& c : p.argb) c = 0xFF000000u | (random() & 0xFFFFFFu);
  return p;
}

TEST_F(ReliabilityBatchFaults, ReadOnlyTargetFailsEveryFileAndWritesNothing) {
  for (const char* name : {"a.png", "b.png", "c.png"}) AddImage(name, Gradient(40, 30));
  OpenToEverybody();
  ASSERT_EQ(::chmod(target_.c_str(), 0555), 0);
  const ChildOutcome outcome = RunInChild(
      [&] {
        RecordingWindow window;
        return RunBatch(window);
      },
      {.unprivileged = true});
  ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
  ASSERT_NE(outcome.status, 255) << "could not become an unprivileged user";
  EXPECT_EQ(outcome.status, 0 * 16 + 3) << "stamped * 16 + failed";
  EXPECT_EQ(FileNames(target_), std::vector<std::string>{});
}

// Removes the target folder when the first file's result is shown.
class VanishingTargetWindow : public RecordingWindow {
 public:
  explicit VanishingTargetWindow(std::string target) : target_(std::move(target)) {}
  void SetProgress(int position) override {
    RecordingWindow::SetProgress(position);
    if (position > 0 && !removed_) {
      std::filesystem::remove_all(target_);
      removed_ = true;
    }
  }

 private:
  std::string target_;
  bool removed_ = false;
};

TEST_F(ReliabilityBatchFaults, TargetVanishingMidRunFailsTheRemainingFiles) {
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) AddImage(name, Gradient(40, 30));
  VanishingTargetWindow window(target_);
  RunBatch(window);
  EXPECT_EQ(state_.StampedCount, 1);
  EXPECT_EQ(state_.FailedCount, 3);
  EXPECT_EQ(window.TextsOf(kIdFailedLabel).back(), "3");
  // A failed save does not make the folder again.
  EXPECT_FALSE(Exists(target_));
  // The run still ends as runs end: the completion message and the buttons back.
  EXPECT_EQ(window.Of(WindowCall::kMessage).size(), 1u);
  EXPECT_TRUE(window.Of(WindowCall::kEnable).back().enable);
}

TEST_F(ReliabilityBatchFaults, SourcesDamagedBetweenScanAndPassAreCountedFailed) {
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) AddImage(name, Gradient(60, 40));
  settings_.RescanEveryRun = 0;
  RecordingWindow first;
  ASSERT_EQ(RunBatch(first), 4 * 16 + 0);
  const std::string b_before = ReadBytes(target_ + "/Image_b.png");
  const std::string c_before = ReadBytes(target_ + "/Image_c.png");

  // The list of the first scan is used again: b now holds no picture, c lost its second half.
  std::ofstream(source_ + "/b.png", std::ios::binary | std::ios::trunc) << "no longer a picture";
  std::filesystem::resize_file(source_ + "/c.png", std::filesystem::file_size(source_ + "/c.png") / 2);
  RecordingWindow second;
  EXPECT_EQ(RunBatch(second), 2 * 16 + 2);
  EXPECT_EQ(second.TextsOf(kIdScanCaption), std::vector<std::string>{}) << "no second scan";
  EXPECT_EQ(state_.FoundCount, 4);
  // The copies made before are kept whole.
  EXPECT_EQ(ReadBytes(target_ + "/Image_b.png"), b_before);
  EXPECT_EQ(ReadBytes(target_ + "/Image_c.png"), c_before);
  EXPECT_EQ(FileNames(target_), (std::vector<std::string>{"Image_a.png", "Image_b.png", "Image_c.png", "Image_d.png"}));
}

TEST_F(ReliabilityBatchFaults, FullDiskFailsTheFileThatDoesNotFitAndKeepsTheRest) {
  AddImage("a.png", Gradient(16, 16));
  AddImage("b.png", Noise(300, 200, 7));  // about 180 KB encoded
  AddImage("c.png", Gradient(16, 16));
  // No file of the child may pass 64 KB; writing past it fails with EFBIG instead of a signal.
  const ChildOutcome outcome = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 254;
    RecordingWindow window;
    return RunBatch(window);
  });
  ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
  EXPECT_EQ(outcome.status, 2 * 16 + 1) << "stamped * 16 + failed";
  EXPECT_EQ(FileNames(target_), (std::vector<std::string>{"Image_a.png", "Image_c.png"}));
  EXPECT_EQ(ReadImage(target_ + "/Image_a.png").width, 16);
  EXPECT_EQ(ReadImage(target_ + "/Image_c.png").width, 16);
}

TEST_F(ReliabilityBatchFaults, TargetEqualToSourceStampsOnlyWhatTheScanFound) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(testing::Message() << jobs << " jobs");
    std::filesystem::remove_all(source_);
    std::filesystem::create_directory(source_);
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) AddImage(name, Gradient(40, 30));
    settings_.TargetFolder = source_;
    settings_.RescanEveryRun = 1;
    RecordingWindow window;
    window.jobs = jobs;
    EXPECT_EQ(RunBatch(window), 4 * 16 + 0);
    EXPECT_EQ(state_.FoundCount, 4);
    EXPECT_EQ(FileNames(source_), (std::vector<std::string>{"Image_a.png", "Image_b.png", "Image_c.png", "Image_d.png",
                                                            "a.png", "b.png", "c.png", "d.png"}));
  }

  // The names the atomic save makes, however long the final name, are known as its own.
  for (const std::string& name : {std::string("Image_a.png"), std::string(250, 'n') + ".png"}) {
    std::string partial = PartialFileTemplate(source_ + "/" + name);
    partial = partial.substr(partial.rfind('/') + 1);
    partial.replace(partial.size() - 6, 6, "Ab3dE9");
    EXPECT_TRUE(IsPartialFileName(partial)) << partial;
  }
  for (const char* name : {"Image_a.png", ".hidden.png", "a.png.pictora-partial-Ab3dE9", ".a.png.pictora-partial-"})
    EXPECT_FALSE(IsPartialFileName(name)) << name;

  // What an interrupted save leaves (a complete picture, here) is not an input of the next run.
  std::filesystem::copy_file(source_ + "/a.png", source_ + "/.Image_a.png.pictora-partial-Xy12Zw");
  RecordingWindow window;
  RunBatch(window);
  for (const FileNode* node = state_.FileListHead->Next.get(); node != nullptr; node = node->Next.get())
    EXPECT_FALSE(IsPartialName(node->Name)) << node->Name << " was listed";
  EXPECT_EQ(state_.FoundCount, 8);
  EXPECT_EQ(state_.FailedCount, 0);
}

}  // namespace
