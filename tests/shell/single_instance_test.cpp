/*
 * Drives the instance marker against a real file system: which folder it lives in, who gets the
 * lock, and what a refused start can still learn. The fixture points the runtime and temporary
 * folders into the test's own folder, so a marker held by the user running the tests plays no
 * part. The tests pin the order of choice: the runtime folder, then a per-user folder under
 * TMPDIR, then a suffixed name beside that, then no marker at all. Most checks lean on object
 * lifetime, since a holder keeps the lock until it is destroyed or its process dies.
 */
#include "platform/shell/single_instance.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "shell/temp_folder.h"

namespace {

using Outcome = shell::SingleInstance::Outcome;

// Points XDG_RUNTIME_DIR at the test's folder, and TMPDIR at a folder inside it, for the test's
// duration.
class ShellSingleInstance : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      // Only variables that were set are saved; a name missing from the map tells TearDown to
      // unset it rather than leave it empty.
      if (const char* old = ::getenv(name)) saved_[name] = old;
    }
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    ASSERT_EQ(::mkdir(Path("tmp").c_str(), 0755), 0);
    ::setenv("TMPDIR", Path("tmp").c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      if (saved_.count(name)) ::setenv(name, saved_[name].c_str(), 1);
      else ::unsetenv(name);
    }
    TempFolderTest::TearDown();
  }
  // Uses lstat, so a link fails even when it leads to a private folder, and the mode must be
  // exactly 0700.
  static bool IsPrivateFolderOfOurs(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0777) == 0700;
  }
  // The name carries the effective user id: user 1000 gets tmp/pictora-1000.
  std::string Fallback() const { return Path("tmp/pictora-" + std::to_string(::geteuid())); }

  std::map<std::string, std::string> saved_;
};

TEST_F(ShellSingleInstance, FirstHoldsUntilDestroyed) {
  EXPECT_EQ(shell::SingleInstance::RuntimeFolder(), Path("pictora"));
  EXPECT_TRUE(IsPrivateFolderOfOurs(Path("pictora")));
  {
    shell::SingleInstance first("brivolt");
    EXPECT_EQ(first.outcome(), Outcome::kFirst);
    EXPECT_EQ(first.SocketPath(), Path("pictora/brivolt.socket"));
    // Both objects live in one process, so the lock has to conflict between two holders there too;
    // a POSIX record lock, which belongs to the whole process, would let the second one through.
    shell::SingleInstance second("brivolt");
    EXPECT_EQ(second.outcome(), Outcome::kAlreadyRunning);
    EXPECT_EQ(second.SocketPath(), first.SocketPath());
    EXPECT_FALSE(second.TryAgain());
    // Each name has its own lock. This temporary object lets go of its lock at the end of the
    // statement.
    EXPECT_EQ(shell::SingleInstance("other").outcome(), Outcome::kFirst);
  }
  shell::SingleInstance again("brivolt");
  EXPECT_EQ(again.outcome(), Outcome::kFirst);
}

TEST_F(ShellSingleInstance, AWaitingStartTakesTheLockOnceTheHolderLetsGo) {
  // The optional lets the holder be destroyed at a chosen point while the waiting object lives on.
  std::optional<shell::SingleInstance> holder;
  holder.emplace("brivolt");
  shell::SingleInstance waiting("brivolt");
  ASSERT_EQ(waiting.outcome(), Outcome::kAlreadyRunning);
  holder.reset();
  EXPECT_TRUE(waiting.TryAgain());
  EXPECT_EQ(waiting.outcome(), Outcome::kFirst);
  // A third start is refused, which shows that TryAgain really took the lock and did not merely
  // change the reported outcome.
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kAlreadyRunning);
}

TEST_F(ShellSingleInstance, OtherProcessHoldingAndDeadHolder) {
  // Two pipes fix the order: the child reports once it has tried the lock, then blocks until the
  // parent's byte allows it to end.
  int to_parent[2], to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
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
  // Waiting for the child's end comes before the last check: until the process is gone, its lock
  // may still be held.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) ::close(fd);

  // The lock file stays behind, but the dead holder's lock went with it.
  EXPECT_TRUE(::access(Path("pictora/brivolt").c_str(), F_OK) == 0);
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kFirst);
}

TEST_F(ShellSingleInstance, UnusableRuntimeFolderGivesWayToTheTemporaryFolder) {
  struct Case {
    const char* what;
    // Gives 0 when the obstacle is in place, 1 to skip the case, and anything else fails the test.
    // Two calls joined with | give 0 only if both succeed.
    int (*make)(const std::string& root);  // 1: needs the super-user
  };
  static constexpr Case kCases[] = {
      {"the runtime base unset", [](const std::string&) { return ::unsetenv("XDG_RUNTIME_DIR"); }},
      {"the runtime base missing", [](const std::string& root) { return ::setenv("XDG_RUNTIME_DIR", (root + "/gone").c_str(), 1); }},
      {"its folder open to others", [](const std::string& root) { return ::mkdir((root + "/pictora").c_str(), 0755) | ::chmod((root + "/pictora").c_str(), 0755); }},
      {"its folder a link", [](const std::string& root) { return ::mkdir((root + "/real").c_str(), 0700) | ::symlink("real", (root + "/pictora").c_str()); }},
      {"its folder a file", [](const std::string& root) { const int fd = ::open((root + "/pictora").c_str(), O_CREAT | O_WRONLY, 0700); return fd < 0 ? -1 : ::close(fd); }},
      // After sudo or su the runtime base is another user's: nothing is made in it.
      {"the runtime base another user's", [](const std::string& root) { return ::geteuid() != 0 ? 1 : ::chown(root.c_str(), 65534, 65534); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    ASSERT_EQ(::chown(root_.c_str(), ::geteuid(), ::getegid()), 0);
    std::error_code ignored;
    // remove_all deletes a link itself and not the folder it leads to, so "real" has to be named
    // as well.
    for (const char* name : {"pictora", "real"}) std::filesystem::remove_all(Path(name), ignored);
    std::filesystem::remove_all(Fallback(), ignored);
    const int made = c.make(root_);
    if (made == 1) continue;  // not as this user
    ASSERT_EQ(made, 0);
    EXPECT_EQ(shell::SingleInstance::RuntimeFolder(), Fallback());
    EXPECT_TRUE(IsPrivateFolderOfOurs(Fallback()));
    shell::SingleInstance instance("brivolt");
    EXPECT_EQ(instance.outcome(), Outcome::kFirst);
    EXPECT_EQ(instance.SocketPath(), Fallback() + "/brivolt.socket");
    // What stood in the runtime base stays as it was; where nothing stood, nothing was made.
    struct stat left;
    // The obstacles that stand here are a 0755 folder, a link and a file. Tightening the folder's
    // mode, or putting a private folder in place of the others, would trip the check below.
    if (::lstat(Path("pictora").c_str(), &left) == 0) {
      EXPECT_FALSE(S_ISDIR(left.st_mode) && (left.st_mode & 0777) == 0700) << "what stood there was changed";
    } else {
      EXPECT_EQ(errno, ENOENT);
    }
  }
  // The last case may have given the folder to another user; it is taken back before the fixture
  // cleans up.
  EXPECT_EQ(::chown(root_.c_str(), ::geteuid(), ::getegid()), 0);
}

TEST_F(ShellSingleInstance, TemporaryFolderTakenBySomeoneElseGivesAFolderOfOurOwn) {
  ::unsetenv("XDG_RUNTIME_DIR");
  struct Case {
    const char* what;
    bool needs_root;
  };
  for (const Case& c : {Case{"a link in its place", false}, Case{"another user's folder", true}}) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    std::error_code ignored;
    std::filesystem::remove_all(Path("tmp"), ignored);
    ASSERT_EQ(::mkdir(Path("tmp").c_str(), 0755), 0);
    // Removing tmp deletes the link but not its target, so "elsewhere" is still there in the
    // second round and EEXIST is fine.
    ASSERT_TRUE(::mkdir(Path("elsewhere").c_str(), 0700) == 0 || errno == EEXIST);
    if (c.needs_root) {
      ASSERT_EQ(::mkdir(Fallback().c_str(), 0700), 0);
      ASSERT_EQ(::chown(Fallback().c_str(), 65534, 65534), 0);
    } else {
      ASSERT_EQ(::symlink(Path("elsewhere").c_str(), Fallback().c_str()), 0);
    }
    const std::string folder = shell::SingleInstance::RuntimeFolder();
    // With position 0, rfind tests only for a prefix: for user 1000 the name must begin with
    // tmp/pictora-1000- and may end in anything.
    EXPECT_EQ(folder.rfind(Fallback() + "-", 0), 0u) << folder;
    EXPECT_TRUE(IsPrivateFolderOfOurs(folder));
    // Every later start finds the same folder, so the marker still works between them.
    EXPECT_EQ(shell::SingleInstance::RuntimeFolder(), folder);
    shell::SingleInstance first("brivolt");
    EXPECT_EQ(first.outcome(), Outcome::kFirst);
    EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kAlreadyRunning);
    // Had the link been followed, the lock file would have landed in this folder.
    EXPECT_TRUE(std::filesystem::is_empty(Path("elsewhere")));
  }
}

TEST_F(ShellSingleInstance, WithoutAnyFolderOfOursNothingIsMarked) {
  // A temporary folder this user cannot write into, and no runtime base.
  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(::chmod(Path("tmp").c_str(), 0555), 0);
  // An unprivileged user must be able to pass through this folder to reach tmp, yet not write
  // here. The check runs as such a user because the super-user is not bound by mode bits.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  const int outcome = RunUnprivileged([] {
    shell::SingleInstance instance("brivolt");
    return (instance.outcome() == Outcome::kUnavailable ? 0 : 1) | (instance.SocketPath().empty() ? 0 : 2);
  });
  ASSERT_NE(outcome, -1) << "could not become an unprivileged user";
  EXPECT_EQ(outcome, 0) << "bits: 1 marked anyway, 2 a socket named";
}

TEST_F(ShellSingleInstance, ErrorOnlyWhenTheLockFileCannotBeMade) {
  // The folder has to be private, or it would be passed over for the temporary one and the lock
  // file's obstacle never met.
  ASSERT_EQ(::mkdir(Path("pictora").c_str(), 0700), 0);
  // A directory under the lock file's name cannot be opened for writing as a file. The folder
  // itself is usable, so the outcome is kError and not kUnavailable.
  ASSERT_EQ(::mkdir(Path("pictora/brivolt").c_str(), 0700), 0);  // where the lock file goes
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kError);
}

}  // namespace
