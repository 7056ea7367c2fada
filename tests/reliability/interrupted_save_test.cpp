// A batch killed while it writes an output: only complete files or none are left under the final
// names, what remains of the temporary file says what it is, and the next run writes the output
// cleanly. The kill is timed by inotify on the target folder: the first write into a partial
// file wakes the test, which then kills the stamping child at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityInterruptedSave = ReliabilityTest;

// Waits until a partial file in the watched folder is written to, or until `child_alive` reports
// end of file (the child ended first). True for the write.
bool WaitForPartialWrite(int watch_fd, int child_alive) {
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    struct pollfd fds[2] = {{watch_fd, POLLIN, 0}, {child_alive, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) return false;
    if (fds[1].revents != 0) return false;
    const ssize_t n = ::read(watch_fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if ((event->mask & IN_MODIFY) != 0 && event->len > 0 && IsPartialName(event->name)) return true;
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}

TEST_F(ReliabilityInterruptedSave, KillWhileWritingLeavesNoDamagedOutput) {
  // Decoders go by content: a quickly written BMP listed under a .png name is stamped into a
  // PNG, whose encoding of 12 million pixels takes long enough to be caught in the middle.
  constexpr int kWidth = 4000, kHeight = 3000;
  ASSERT_TRUE(WriteImage(source_ + "/big.png", Gradient(kWidth, kHeight), codec::kImageFormatBMP));
  // The copy an earlier run made, which the killed run was replacing.
  const std::string output = target_ + "/Image_big.png";
  ASSERT_TRUE(WriteImage(output, Gradient(10, 10), codec::kImageFormatPNG));
  const std::string earlier = ReadBytes(output);

  const int watch_fd = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(::inotify_add_watch(watch_fd, target_.c_str(), IN_CREATE | IN_MODIFY), 0);
  int alive[2];
  ASSERT_EQ(::pipe(alive), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(alive[0]);
    RecordingWindow window;
    RunBatch(window);
    ::_exit(0);
  }
  ::close(alive[1]);
  const bool caught = WaitForPartialWrite(watch_fd, alive[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(alive[0]);
  ::close(watch_fd);
  ASSERT_TRUE(caught) << "the child ended before writing a partial file";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // The final name holds the earlier copy untouched, or a complete new one; the rest is named
  // after the file it was for.
  for (const std::string& name : FileNames(target_)) {
    SCOPED_TRACE(name);
    if (IsPartialName(name)) {
      EXPECT_EQ(name.rfind(".Image_big.png.pictora-partial-", 0), 0u);
    } else {
      EXPECT_EQ(name, "Image_big.png");
      if (ReadBytes(output) != earlier) {
        EXPECT_EQ(ReadImage(output).width, kWidth);
      }
    }
  }

  // The next run replaces the copy whole, beside what the killed one left.
  RecordingWindow window;
  EXPECT_EQ(RunBatch(window), 1 * 16 + 0);
  const Pixels stamped = ReadImage(output);
  EXPECT_EQ(stamped.width, kWidth);
  EXPECT_EQ(stamped.height, kHeight);
  EXPECT_EQ(stamped.At(0, 0), Gradient(1, 1).At(0, 0));  // away from the centred overlay
}

}  // namespace
