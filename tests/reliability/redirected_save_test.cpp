// A target folder that someone else may write into: a co-user replaces every new temporary file
// of the run by a link to a file of the running user. The run writes only into the files it made
// itself, so the linked file keeps its bytes, no output is a link, and every file is stamped or
// counted failed.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityRedirectedSave = ReliabilityTest;

// Replaces each partial file that appears in the watched folder by a link to `victim`, until
// `stop` becomes readable. Returns how many it replaced.
int ReplacePartialFilesByLinks(int watch_fd, int stop, const std::string& folder, const std::string& victim) {
  alignas(struct inotify_event) char buffer[8192];
  std::set<std::string> links;  // its own links raise events too
  for (;;) {
    struct pollfd fds[2] = {{watch_fd, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) break;
    const ssize_t n = ::read(watch_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if (event->len > 0 && IsPartialName(event->name) && links.count(event->name) == 0) {
        const std::string path = folder + "/" + event->name;
        if (::unlink(path.c_str()) == 0 && ::symlink(victim.c_str(), path.c_str()) == 0) links.insert(event->name);
      }
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  return static_cast<int>(links.size());
}

TEST_F(ReliabilityRedirectedSave, LinksPutInPlaceOfTemporaryFilesRedirectNothing) {
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) AddImage("p" + std::to_string(1000 + i) + ".png", Gradient(12, 8, i));
  const std::string victim = root_ + "/victim.txt";
  const std::string victim_bytes = "the running user's own file\n";
  std::ofstream(victim) << victim_bytes;

  const int watch_fd = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(::inotify_add_watch(watch_fd, target_.c_str(), IN_CREATE), 0);
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  std::atomic<int> replaced{0};
  std::thread attacker([&] { replaced = ReplacePartialFilesByLinks(watch_fd, stop[0], target_, victim); });

  RecordingWindow window;
  window.jobs = 4;
  RunBatch(window);
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  attacker.join();
  for (int fd : {watch_fd, stop[0], stop[1]}) ::close(fd);

  EXPECT_GT(replaced.load(), 0) << "the co-user never got in";
  EXPECT_EQ(ReadBytes(victim), victim_bytes);
  EXPECT_EQ(state_.FoundCount, kFiles);
  EXPECT_EQ(state_.StampedCount + state_.FailedCount, kFiles);
  int outputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(target_)) {
    const std::string name = entry.path().filename().string();
    if (IsPartialName(name)) continue;  // the co-user's own links, made after a rename
    SCOPED_TRACE(name);
    EXPECT_FALSE(entry.is_symlink());
    EXPECT_EQ(ReadImage(entry.path().string()).width, 12);
    ++outputs;
  }
  EXPECT_EQ(outputs, state_.StampedCount);
}

}  // namespace
