// The run holds one memory budget for all its jobs: with a budget that holds one picture, four
// jobs work on one file at a time (the temporary files of their saves never overlap), and the
// stamped files, their order and what the window is told are those of one job.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityMemoryBudget = ReliabilityTest;

// The most partial files that existed at once in the folder `watch_fd` watched, from its events.
int MostPartialFilesAtOnce(int watch_fd) {
  alignas(struct inotify_event) char buffer[16384];
  int live = 0, most = 0;
  for (;;) {
    const ssize_t n = ::read(watch_fd, buffer, sizeof buffer);
    if (n <= 0) return most;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if (event->len > 0 && IsPartialName(event->name)) {
        if (event->mask & IN_CREATE) most = std::max(most, ++live);
        if (event->mask & (IN_MOVED_FROM | IN_DELETE)) --live;
      }
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}

TEST_F(ReliabilityMemoryBudget, BudgetOfLessThanOnePictureStampsOneFileAtATimeAsOneJobDoes) {
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back("p" + std::to_string(i) + ".png");
    AddImage(names.back(), Gradient(600, 400, i));
  }
  struct Run {
    std::vector<std::pair<std::string, bool>> finished;
    std::vector<std::string> bytes;
    int most_at_once = 0;
  };
  const auto run = [&](int jobs, std::uint64_t budget) {
    std::filesystem::remove_all(target_);
    std::filesystem::create_directory(target_);
    const int watch_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(::inotify_add_watch(watch_fd, target_.c_str(), IN_CREATE | IN_MOVED_FROM | IN_DELETE), 0);
    settings_.MemoryBudgetBytes = budget;
    RecordingWindow window;
    window.jobs = jobs;
    RunBatch(window);
    Run result;
    result.most_at_once = MostPartialFilesAtOnce(watch_fd);
    ::close(watch_fd);
    for (const auto& [name, outcome] : window.finished) result.finished.emplace_back(name, outcome.Stamped());
    for (const std::string& name : names) result.bytes.push_back(ReadBytes(target_ + "/Image_" + name));
    return result;
  };
  const Run one = run(1, 0);
  // Every file asks for more than the whole budget, so each runs alone.
  const Run four = run(4, 1);
  EXPECT_EQ(four.most_at_once, 1);
  EXPECT_EQ(four.finished, one.finished);
  ASSERT_EQ(one.finished.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_FALSE(one.bytes[i].empty());
    EXPECT_EQ(four.bytes[i], one.bytes[i]);
  }
}

}  // namespace
