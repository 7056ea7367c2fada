// Failed files say which file and why: the window hears of every listed file once, in list
// order, right after its counter, with the reason of a failure; the command line prints each
// failed file as "NAME: REASON" on standard error, in list order whatever the job count, and
// --quiet keeps those lines.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/file_outcome.h"
#include "reliability/cli_program.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityFailureReasons = ReliabilityTest;

// A name whose stamped copy's name ("Image_" or "Text_" + name) passes 255 bytes.
const std::string kLongName = "c" + std::string(247, 'n') + ".png";

// Pixels that do not compress, so that an encoded copy is about as large as its pixels.
Pixels Noise(int width, int height) {
  std::mt19937 random(11);
  Pixels p = Pixels::Filled(width, height, 0);
  for (std::uint32_t& c : p.argb) c = 0xFF000000u | (random() & 0xFFFFFFu);
  return p;
}

TEST_F(ReliabilityFailureReasons, EveryListedFileIsReportedInListOrderWithItsReason) {
  struct Expected {
    const char* name;
    FileFailure failure;
    const char* reason;
  };
  const std::vector<Expected> expected = {
      {"a.png", FileFailure::kNone, ""},
      {"b.txt", FileFailure::kNoEncoder, "没有适合其扩展名的编码器"},  // a PNG under a name no encoder has
      {kLongName.c_str(), FileFailure::kNameTooLong, "加上前缀后文件名过长"},
      {"d.png", FileFailure::kNotDecoded, "无法解码"},  // damaged after the search listed it
      {"e.png", FileFailure::kNone, ""},
  };
  for (const Expected& file : expected) AddImage(file.name, Gradient(20, 10));
  settings_.RescanEveryRun = 0;
  RecordingWindow search;
  ASSERT_EQ(RunBatch(search), 3 * 16 + 2);
  std::ofstream(source_ + "/d.png", std::ios::binary | std::ios::trunc) << "no longer a picture";

  for (int jobs : {1, 3}) {
    SCOPED_TRACE(testing::Message() << jobs << " jobs");
    RecordingWindow window;
    window.jobs = jobs;
    ASSERT_EQ(RunBatch(window), 2 * 16 + 3);
    ASSERT_EQ(window.finished.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      const FileOutcome& outcome = window.finished[i].second;
      EXPECT_EQ(window.finished[i].first, expected[i].name);
      EXPECT_EQ(outcome.Failure, expected[i].failure);
      EXPECT_EQ(outcome.Stamped(), expected[i].failure == FileFailure::kNone);
      EXPECT_EQ(FailureReason(outcome), expected[i].reason);
    }
    // Each file is reported right after the counter it moved.
    for (std::size_t i = 1; i < window.calls.size(); ++i) {
      if (window.calls[i].kind != WindowCall::kFileFinished) continue;
      EXPECT_EQ(window.calls[i - 1].kind, WindowCall::kText);
      EXPECT_TRUE(window.calls[i - 1].id == kIdStampedLabel || window.calls[i - 1].id == kIdFailedLabel);
    }
  }
}

TEST_F(ReliabilityFailureReasons, CommandLineNamesEachFailedFileAndWhyAlsoInParallelAndQuiet) {
  AddImage("a.png", Gradient(16, 16));
  AddImage("b.txt", Gradient(16, 16));
  AddImage(kLongName, Gradient(16, 16));
  AddImage("d.png", Noise(300, 200));  // about 180 KB encoded, past the limit below
  AddImage("e.png", Gradient(16, 16));
  const std::string err = root_ + "/err.txt";
  // No file of the program may pass 64 KB. The program itself must ignore SIGXFSZ: the child
  // leaves it at its default, which would end the program at the first write past the limit.
  const CliProgram program = CliProgram::Start({"--image", overlay_, "--jobs", "3", "--quiet", source_, target_}, err, [] {
    const struct rlimit limit = {64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  const int status = program.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(err), "b.txt: no encoder for its extension\n" + kLongName +
                                ": name too long for the prefix\n"
                                "d.png: write failed: File too large\n");
  EXPECT_EQ(FileNames(target_), (std::vector<std::string>{"Image_a.png", "Image_e.png"}));
}

}  // namespace
