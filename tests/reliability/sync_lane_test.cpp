// A run whose copies wait in the sync lane: each copy is named only when its file is reported, so
// a fault that strikes a waiting copy is reported for that file, and an interrupt while copies
// wait leaves none of them behind. With one job, when the first file is reported the next few
// are stamped and written already, their copies still under their partial names; partial files
// made ahead for the next saves leave nothing either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/interrupts.h"
#include "reliability/child_process.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilitySyncLane = ReliabilityTest;

// The partial files in `folder`.
std::vector<std::string> PartialFiles(const std::string& folder) {
  std::vector<std::string> partial;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (IsPartialName(name)) partial.push_back(name);
  }
  return partial;
}

constexpr int kFiles = 6;

// How many regular files this process holds open that have no name: the partial files made
// ahead for the next saves.
int UnnamedOpenFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat info {};
    if (::fstat(std::atoi(entry.path().filename().c_str()), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_nlink == 0)
      ++count;
  }
  return count;
}

// Runs the batch in a child process that interrupts itself (SIGINT) once `reports` files are
// reported, and gives back how it ended and how many partial files lay in `target` then (-1 when
// it never got there).
struct InterruptedRun {
  ChildOutcome child;
  int partial_files = -1;
};

InterruptedRun RunInterruptedAtReport(std::size_t reports, const std::string& target,
                                      const std::function<void(RecordingWindow&)>& run_batch) {
  InterruptedRun run;
  int seen[2];
  if (::pipe(seen) != 0) return run;
  run.child = RunInChild([&] {
    ::close(seen[0]);
    HandleInterrupts();
    RecordingWindow window;
    window.stop_requested = [&] {
      if (window.finished.size() == reports) {
        const char waiting = static_cast<char>(PartialFiles(target).size());
        if (::write(seen[1], &waiting, 1) != 1) ::_exit(3);
        ::kill(::getpid(), SIGINT);
        for (;;) ::pause();  // the interrupt's own thread ends the process
      }
      return false;
    };
    run_batch(window);
    return 2;  // the run ended without the interrupt
  });
  ::close(seen[1]);
  char waiting = 0;
  if (::read(seen[0], &waiting, 1) == 1) run.partial_files = waiting;
  ::close(seen[0]);
  return run;
}

TEST_F(ReliabilitySyncLane, AWaitingCopyReplacedByALinkFailsItsOwnFile) {
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("p" + std::to_string(i) + ".png");
    AddImage(names.back(), Gradient(24, 16, i));
  }
  const std::string victim = root_ + "/victim.txt";
  std::ofstream(victim) << "the running user's own file\n";
  const std::string victim_bytes = ReadBytes(victim);
  std::vector<std::string> waiting;
  RecordingWindow window;
  window.stop_requested = [&] {
    if (window.finished.size() == 1 && waiting.empty()) {
      waiting = PartialFiles(target_);
      for (const std::string& name : waiting) {
        if (name.rfind(".Image_p3.png.", 0) != 0) continue;
        const std::string path = target_ + "/" + name;
        EXPECT_EQ(::unlink(path.c_str()), 0);
        EXPECT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
      }
    }
    return false;
  };
  RunBatch(window);
  ASSERT_GE(waiting.size(), 3u) << "p1 to p3 were waiting when p0 was reported";
  ASSERT_EQ(window.finished.size(), names.size());
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(window.finished[i].first, names[i]);
    EXPECT_EQ(window.finished[i].second.Failure, i == 3 ? FileFailure::kReplaced : FileFailure::kNone);
  }
  EXPECT_EQ(state_.StampedCount, kFiles - 1);
  EXPECT_EQ(state_.FailedCount, 1);
  EXPECT_EQ(ReadBytes(victim), victim_bytes);
  std::vector<std::string> expected;
  for (int i = 0; i < kFiles; ++i)
    if (i != 3) expected.push_back("Image_" + names[i]);
  EXPECT_EQ(FileNames(target_), expected);
  EXPECT_TRUE(PartialFiles(target_).empty());
}

TEST_F(ReliabilitySyncLane, InterruptWhileCopiesWaitLeavesNoneOfThem) {
  for (int i = 0; i < kFiles; ++i) AddImage("p" + std::to_string(i) + ".png", Gradient(24, 16, i));
  const InterruptedRun run = RunInterruptedAtReport(1, target_, [this](RecordingWindow& window) { RunBatch(window); });
  ASSERT_TRUE(run.child.exited);
  EXPECT_EQ(run.child.status, 128 + SIGINT);
  EXPECT_GE(run.partial_files, 3) << "copies were waiting when the interrupt came";
  // The file reported is whole under its name; the copies that waited are gone.
  EXPECT_TRUE(PartialFiles(target_).empty());
  EXPECT_EQ(FileNames(target_), std::vector<std::string>{"Image_p0.png"});
  EXPECT_EQ(ReadImage(target_ + "/Image_p0.png").width, 24);
}

TEST_F(ReliabilitySyncLane, FilesMadeAheadAreGoneAfterTheRunAndAfterAnInterrupt) {
  for (int i = 0; i < kFiles; ++i) AddImage("p" + std::to_string(i) + ".png", Gradient(24, 16, i));
  {
    SCOPED_TRACE("a whole run");
    int made_ahead = 0;
    RecordingWindow window;
    window.stop_requested = [&] {
      made_ahead = std::max(made_ahead, UnnamedOpenFiles());
      return false;
    };
    RunBatch(window);
    EXPECT_GT(made_ahead, 0) << "files were made ahead while the run went on";
    EXPECT_EQ(UnnamedOpenFiles(), 0);
    EXPECT_EQ(FileNames(target_).size(), static_cast<std::size_t>(kFiles));
    EXPECT_TRUE(PartialFiles(target_).empty());
  }
  SCOPED_TRACE("an interrupt");
  std::filesystem::remove_all(target_);
  std::filesystem::create_directory(target_);
  // By the third report the copies waiting were written into files made ahead.
  const InterruptedRun run = RunInterruptedAtReport(3, target_, [this](RecordingWindow& window) { RunBatch(window); });
  ASSERT_TRUE(run.child.exited);
  EXPECT_EQ(run.child.status, 128 + SIGINT);
  EXPECT_GT(run.partial_files, 0) << "copies were waiting under partial names when the interrupt came";
  // Neither the copies that waited nor the files made ahead left anything.
  EXPECT_TRUE(PartialFiles(target_).empty());
  for (const std::string& name : FileNames(target_)) EXPECT_EQ(ReadImage(target_ + "/" + name).width, 24) << name;
}

}  // namespace
