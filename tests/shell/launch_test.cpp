#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/shell/shell.h"
#include "shell/temp_folder.h"

namespace {

// Puts a stand-in "xdg-open" first on PATH that reports its arguments and where its standard
// streams point through a pipe, so the test reads what the opener was really given.
class ShellLaunch : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_EQ(::mkdir(Path("bin").c_str(), 0700), 0);
    if (const char* old = ::getenv("PATH")) saved_path_ = old;
    ::setenv("PATH", (Path("bin") + ":/usr/bin:/bin").c_str(), 1);
    // Relative targets resolve against this folder, so "ReadMe.txt" must reach the opener as
    // Path("ReadMe.txt").
    ASSERT_EQ(::chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    if (saved_path_) ::setenv("PATH", saved_path_->c_str(), 1);
    ::unsetenv("PICTORA_REPORT_FD");
    (void)!::chdir("/");
    TempFolderTest::TearDown();
  }
  void InstallOpener() {
    const std::string script = Path("bin/xdg-open");
    // The unnamed stream closes at the end of the statement, so the script is complete before it
    // can run. It reads the links of descriptors 0 to 2 before the braces send its output to the
    // report pipe.
    std::ofstream(script) << "#!/bin/sh\n"
                             "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2)\n"
                             "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;\n"
                             "  printf '%s\\n' \"$i\" \"$o\" \"$e\"; } >&\"$PICTORA_REPORT_FD\"\n";
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  }
  // Launches through `open` and returns what the stand-in reported (read to the end of the pipe,
  // which comes when the opener has exited).
  std::string Report(bool (*open)(const std::string&), const std::string& target, bool* launched) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    ::setenv("PICTORA_REPORT_FD", std::to_string(fds[1]).c_str(), 1);
    *launched = open(target);
    ::close(fds[1]);
    // The parent's own write end is closed by now; while it stayed open, read could never report
    // the end of the pipe.
    std::string text;
    char buffer[512];
    pollfd waiting{fds[0], POLLIN, 0};
    // Thirty seconds of silence also end the loop, so an opener that hangs fails the comparison
    // instead of stopping the test.
    while (::poll(&waiting, 1, 30000) > 0) {
      const ssize_t got = ::read(fds[0], buffer, sizeof(buffer));
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    return text;
  }
  std::optional<std::string> saved_path_;
};

TEST_F(ShellLaunch, PassesOneAbsoluteArgumentWithoutAShell) {
  InstallOpener();
  struct Case { bool (*open)(const std::string&); std::string target; std::string argument; };
  const Case cases[] = {
      {shell::OpenInFileManager, Path("out folder"), Path("out folder")},
      {shell::OpenInFileManager, "-rf out", Path("-rf out")},
      {shell::OpenInTextViewer, "ReadMe.txt", Path("ReadMe.txt")},
      {shell::OpenInTextViewer, "a; touch pwned $(touch pwned2) `touch pwned3`",
       Path("a; touch pwned $(touch pwned2) `touch pwned3`")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    bool launched = false;
    const std::string report = Report(c.open, c.target, &launched);
    EXPECT_TRUE(launched);
    // The argument count comes first, then each argument in brackets, then the targets of standard
    // input, output and error.
    EXPECT_EQ(report, "1\n[" + c.argument + "]\n/dev/null\n/dev/null\n/dev/null\n");
  }
  // Had a shell read the last target, its touch commands would have left these files in the
  // working directory, which is root_.
  for (const char* planted : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(shell::PathFileExists(Path(planted)));
}

TEST_F(ShellLaunch, NoOpenerIsAFailure) {
  ::setenv("PATH", Path("bin").c_str(), 1);
  // PATH now names only "bin", which is empty because this test installs no opener.
  EXPECT_FALSE(shell::OpenInFileManager(root_));
  EXPECT_FALSE(shell::OpenInTextViewer(""));
}

}  // namespace
