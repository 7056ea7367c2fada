/*
 * Checks that a name has one holder at a time, within a process and between two, that the hold
 * ends with the object or with its process, and that an unsuitable runtime folder gives an error.
 * Every test points XDG_RUNTIME_DIR at its own temporary folder, so a running copy of the program
 * cannot disturb the outcome. The variable is read when the functions are called, so it has to be
 * set before them.
 */
#include "platform/shell/single_instance.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "shell/temp_folder.h"

namespace {

using Outcome = shell::SingleInstance::Outcome;

// Points XDG_RUNTIME_DIR at the test's folder for the test's duration.
class ShellSingleInstance : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Empty when the variable was not set; TearDown then unsets it, since an empty value is not
    // the same as none.
    if (const char* old = ::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    TempFolderTest::TearDown();
  }
  std::optional<std::string> saved_;
};

TEST_F(ShellSingleInstance, FirstHoldsUntilDestroyed) {
  EXPECT_EQ(shell::SingleInstance::RuntimeFolder(), Path("pictora"));
  struct stat info;
  // The call above has made the folder, as root_ started out empty. lstat looks at the entry
  // itself and would not follow a link.
  ASSERT_EQ(::lstat(Path("pictora").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  {
    // The inner scope decides when the hold ends: both objects are gone before "again" asks for
    // the name.
    shell::SingleInstance first("brivolt");
    EXPECT_EQ(first.outcome(), Outcome::kFirst);
    EXPECT_EQ(first.SocketPath(), Path("pictora/brivolt.socket"));
    shell::SingleInstance second("brivolt");
    EXPECT_EQ(second.outcome(), Outcome::kAlreadyRunning);
    EXPECT_EQ(second.SocketPath(), first.SocketPath());
    // Another name has a lock of its own, so the held "brivolt" does not stand in its way.
    EXPECT_EQ(shell::SingleInstance("other").outcome(), Outcome::kFirst);
  }
  shell::SingleInstance again("brivolt");
  EXPECT_EQ(again.outcome(), Outcome::kFirst);
}

TEST_F(ShellSingleInstance, OtherProcessHoldingAndDeadHolder) {
  // Two pipes keep the processes in step: the child reports after trying for the lock, and stays
  // alive until the parent has been refused.
  int to_parent[2], to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Made after the fork, so that the parent has no share in the hold.
    shell::SingleInstance holder("brivolt");
    const char outcome = holder.outcome() == Outcome::kFirst ? 'F' : 'x';
    (void)!::write(to_parent[1], &outcome, 1);
    char go;
    (void)!::read(to_child[0], &go, 1);  // hold the lock until the parent has looked
    ::_exit(0);                          // dies holding it: nothing releases it but the kernel
  }
  char outcome = 0;
  ASSERT_EQ(::read(to_parent[0], &outcome, 1), 1);
  EXPECT_EQ(outcome, 'F');
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kAlreadyRunning);
  ASSERT_EQ(::write(to_child[1], "g", 1), 1);
  int status = 0;
  // Once waitpid returns, the child and its descriptors are gone, so the checks below do not race
  // with its exit.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) ::close(fd);

  // The lock file stays behind, but the dead holder's lock went with it.
  EXPECT_TRUE(::access(Path("pictora/brivolt").c_str(), F_OK) == 0);
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kFirst);
}

TEST_F(ShellSingleInstance, RefusesARuntimeFolderThatIsNotPrivate) {
  struct Case { const char* what; int (*make)(const std::string& root); };
  // Each case breaks one rule only: the link leads to a folder of mode 0700, and the file has mode
  // 0700 itself. A maker returns 0 when all its calls succeeded.
  static constexpr Case kCases[] = {
      {"open to others", [](const std::string& root) { return ::mkdir((root + "/pictora").c_str(), 0755) | ::chmod((root + "/pictora").c_str(), 0755); }},
      {"a link", [](const std::string& root) { return ::mkdir((root + "/real").c_str(), 0700) | ::symlink("real", (root + "/pictora").c_str()); }},
      {"a file", [](const std::string& root) { const int fd = ::open((root + "/pictora").c_str(), O_CREAT | O_WRONLY, 0700); return fd < 0 ? -1 : ::close(fd); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // The cases share one root, so the previous entry goes first. remove_all deletes a link but
    // not what it points to, hence the separate removal of "real".
    std::filesystem::remove_all(Path("pictora"), ignored);
    std::filesystem::remove_all(Path("real"), ignored);
    ASSERT_EQ(c.make(root_), 0);
    EXPECT_EQ(shell::SingleInstance::RuntimeFolder(), "");
    EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kError);
  }
}

TEST_F(ShellSingleInstance, MissingRuntimeBaseIsAnError) {
  ::setenv("XDG_RUNTIME_DIR", Path("gone").c_str(), 1);
  // The base folder is not made on demand, unlike "pictora" inside it.
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kError);
}

}  // namespace
