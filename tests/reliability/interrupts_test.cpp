// Interrupts leave nothing behind: the command line ends on SIGINT, SIGTERM and SIGHUP with 128 +
// the signal after removing the partial files it was writing; a run told to stop between files
// finishes those it began and ends there; and the partial files of a killed run are removed by
// the next run into that folder, except those a live writer holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "reliability/cli_program.h"
#include "reliability/partial_watch.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityInterrupts = ReliabilityTest;

TEST_F(ReliabilityInterrupts, SignalRemovesThePartialFileAndEndsWithItsStatus) {
  struct Case {
    int signal;
    int status;
  };
  static constexpr Case kCases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  // A BMP under a .png name is stamped into a PNG whose encoding of 12 million pixels is long
  // enough to be caught in the middle.
  ASSERT_TRUE(WriteImage(source_ + "/big.png", Gradient(4000, 3000), codec::kImageFormatBMP));
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal);
    std::filesystem::remove_all(target_);
    std::filesystem::create_directory(target_);
    const int watch_fd = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch_fd, 0);
    ASSERT_GE(::inotify_add_watch(watch_fd, target_.c_str(), IN_MODIFY), 0);
    int alive[2];
    ASSERT_EQ(::pipe2(alive, O_CLOEXEC), 0);
    // The program holds the pipe's write end until it ends.
    const CliProgram program = CliProgram::Start({"--image", overlay_, "--jobs", "1", source_, target_},
                                                 root_ + "/err.txt", [&] { ::dup2(alive[1], 3); });
    ::close(alive[1]);
    const bool caught = WaitForPartialWrite(watch_fd, alive[0]);
    ::kill(program.pid, c.signal);
    const int status = program.Wait();
    ::close(alive[0]);
    ::close(watch_fd);
    ASSERT_TRUE(caught) << "the program ended before writing a partial file";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    // The output never appeared half-written, and nothing of it is left in the folder.
    for (const std::string& name : FileNames(target_)) {
      EXPECT_FALSE(IsPartialName(name)) << name;
      EXPECT_EQ(ReadImage(target_ + "/" + name).width, 4000) << name;
    }
  }
}

TEST_F(ReliabilityInterrupts, SignalDuringABandedCopyRemovesItsPartialFile) {
  // One large JPEG and jobs to spare: the copy is written band by band while the picture is
  // still being read and stamped on other threads, and the signal comes in the middle of it.
  ASSERT_TRUE(WriteImage(source_ + "/big.jpg", Gradient(6000, 4000), codec::kImageFormatJPEG));
  const int watch_fd = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(::inotify_add_watch(watch_fd, target_.c_str(), IN_MODIFY), 0);
  int alive[2];
  ASSERT_EQ(::pipe2(alive, O_CLOEXEC), 0);
  const CliProgram program =
      CliProgram::Start({"--text", "Pictora", "--tile", "--jobs", "4", source_, target_}, root_ + "/err.txt",
                        [&] { ::dup2(alive[1], 3); });
  ::close(alive[1]);
  const bool caught = WaitForPartialWrite(watch_fd, alive[0]);
  ::kill(program.pid, SIGINT);
  const int status = program.Wait();
  ::close(alive[0]);
  ::close(watch_fd);
  ASSERT_TRUE(caught) << "the program ended before writing a partial file";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  for (const std::string& name : FileNames(target_)) {
    EXPECT_FALSE(IsPartialName(name)) << name;
    EXPECT_EQ(ReadImage(target_ + "/" + name).width, 6000) << name;
  }
}

TEST_F(ReliabilityInterrupts, RunToldToStopFinishesTheFilesItBeganAndEndsThere) {
  const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
  for (const std::string& name : names) AddImage(name, Gradient(30, 20));
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(testing::Message() << jobs << " jobs");
    std::filesystem::remove_all(target_);
    std::filesystem::create_directory(target_);
    RecordingWindow window;
    window.jobs = jobs;
    window.stop_requested = [&] { return window.finished.size() >= 2; };
    RunBatch(window);
    // The files reported are the first of the list, each one stamped and written; with more jobs
    // those begun before the stop was seen are among them.
    ASSERT_GE(window.finished.size(), 2u);
    if (jobs == 1) {
      EXPECT_EQ(window.finished.size(), 2u);
    }
    std::vector<std::string> written;
    for (std::size_t i = 0; i < window.finished.size(); ++i) {
      EXPECT_EQ(window.finished[i].first, names[i]);
      EXPECT_TRUE(window.finished[i].second.Stamped());
      written.push_back("Image_" + names[i]);
    }
    EXPECT_EQ(FileNames(target_), written);
    EXPECT_EQ(state_.StampedCount, static_cast<int>(written.size()));
    // No closing message; the buttons come back.
    EXPECT_TRUE(window.Of(WindowCall::kMessage).empty());
    EXPECT_TRUE(window.Of(WindowCall::kEnable).back().enable);
  }
}

TEST_F(ReliabilityInterrupts, StopBeforeTheFirstFileBeginsNone) {
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) AddImage(name, Gradient(30, 20));
  struct Case {
    const char* what;
    bool during_search;
  };
  static constexpr Case kCases[] = {{"during the search", true}, {"after the search", false}};
  settings_.RescanEveryRun = 1;
  for (const Case& c : kCases) {
    for (int jobs : {1, 3}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << jobs << " jobs");
      RecordingWindow window;
      window.jobs = jobs;
      // The search shows "总共:" in label 1056 when it ends.
      window.stop_requested = [&] { return c.during_search || window.TextsOf(kIdScanCaption).size() == 2; };
      RunBatch(window);
      EXPECT_TRUE(window.finished.empty());
      EXPECT_EQ(FileNames(target_), std::vector<std::string>{});
      EXPECT_TRUE(window.Of(WindowCall::kMessage).empty()) << "neither the empty-folder nor the closing message";
      // A search cut short leaves no list, so the next run searches again.
      EXPECT_EQ(state_.FileListHead == nullptr, c.during_search);
      if (!c.during_search) {
        EXPECT_EQ(state_.FoundCount, 4);
      }
    }
  }
}

TEST_F(ReliabilityInterrupts, NextRunRemovesOnlyThePartialFilesNobodyHolds) {
  AddImage("a.png", Gradient(30, 20));
  const std::string stale = target_ + "/.Image_x.png.pictora-partial-Ab3dE9";
  const std::string held = target_ + "/.Image_y.png.pictora-partial-Zq81Lm";
  const std::string linked = target_ + "/.Image_z.png.pictora-partial-Ln55Kk";
  const std::string victim = root_ + "/victim.txt";
  std::ofstream(stale) << "left by a killed run";
  std::ofstream(held) << "being written by another run";
  std::ofstream(victim) << "not a partial file";
  ASSERT_EQ(::symlink(victim.c_str(), linked.c_str()), 0);
  // Another run's writer: its lock lasts as long as this descriptor.
  const int writer = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  RecordingWindow window;
  EXPECT_EQ(RunBatch(window), 1 * 16 + 0);
  EXPECT_FALSE(Exists(stale));
  EXPECT_EQ(ReadBytes(held), "being written by another run");
  EXPECT_TRUE(std::filesystem::is_symlink(linked)) << "a link is nobody's partial file";
  EXPECT_EQ(ReadBytes(victim), "not a partial file");
  EXPECT_TRUE(Exists(target_ + "/Image_a.png"));
  ::close(writer);
}

}  // namespace
