// A batch killed while it writes an output: only complete files or none are left under the final
// names, what remains of the temporary file says what it is, and the next run writes the output
// cleanly. The kill is timed by inotify on the target folder: the first write into a partial
// file wakes the test, which then kills the stamping child at once.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "reliability/partial_watch.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityInterruptedSave = ReliabilityTest;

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

  // The next run replaces the copy whole, and removes what the killed one left: nobody holds
  // that partial file any more.
  RecordingWindow window;
  EXPECT_EQ(RunBatch(window), 1 * 16 + 0);
  EXPECT_EQ(FileNames(target_), std::vector<std::string>{"Image_big.png"});
  const Pixels stamped = ReadImage(output);
  EXPECT_EQ(stamped.width, kWidth);
  EXPECT_EQ(stamped.height, kHeight);
  EXPECT_EQ(stamped.At(0, 0), Gradient(1, 1).At(0, 0));  // away from the centred overlay
}

}  // namespace
