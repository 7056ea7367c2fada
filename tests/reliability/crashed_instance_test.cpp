// The single-instance marker after an instance was killed: the lock file and a bound socket that
// nobody serves stay behind, and neither stops the next start. The marker's folder is private:
// another user can neither use nor look into it, and uses a folder of their own.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/shell/single_instance.h"
#include "reliability/child_process.h"

namespace {

using Outcome = shell::SingleInstance::Outcome;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// XDG_RUNTIME_DIR points at a fresh folder for the test's duration.
class ReliabilityCrashedInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-instance-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    if (const char* old = ::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    if (const char* old = ::getenv("TMPDIR")) saved_tmpdir_ = old;
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    // The temporary folder, where a start finds its folder when the runtime base is not its own:
    // open to every user as /tmp is.
    tmpdir_ = root_ + "/tmp";
    ASSERT_EQ(::mkdir(tmpdir_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tmpdir_.c_str(), 01777), 0);
    ::setenv("TMPDIR", tmpdir_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    if (saved_tmpdir_) ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_, tmpdir_;
  std::optional<std::string> saved_, saved_tmpdir_;
};

TEST_F(ReliabilityCrashedInstance, KilledInstanceStopsNoLaterStart) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An instance as far as its window: the lock held and the socket listening.
    shell::SingleInstance instance("brivolt");
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = AddressOf(instance.SocketPath());
    const bool serving = instance.outcome() == Outcome::kFirst && server >= 0 &&
                         ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                         ::listen(server, 4) == 0;
    const char report = serving ? 'S' : 'x';
    (void)!::write(ready[1], &report, 1);
    for (;;) ::pause();  // until killed
  }
  ::close(ready[1]);
  char report = 0;
  ASSERT_EQ(::read(ready[0], &report, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kAlreadyRunning);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(report, 'S');

  shell::SingleInstance next("brivolt");
  EXPECT_EQ(next.outcome(), Outcome::kFirst);
  // Both markers are still there, and the socket answers nobody: a start that asks it to raise
  // a window is refused at once instead of waiting, and the new holder may take the name over.
  struct stat info;
  ASSERT_EQ(::lstat(next.SocketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(::access((shell::SingleInstance::RuntimeFolder() + "/brivolt").c_str(), F_OK), 0);
  const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  const sockaddr_un address = AddressOf(next.SocketPath());
  EXPECT_NE(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(client);
}

TEST_F(ReliabilityCrashedInstance, MarkerFolderIsPrivateToItsUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: runs as root only";
  shell::SingleInstance mine("brivolt");
  ASSERT_EQ(mine.outcome(), Outcome::kFirst);
  const std::string folder = shell::SingleInstance::RuntimeFolder();
  struct stat info;
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  // Another user who is pointed at the same runtime base (reachable: mode 0755 above the
  // folder) finds a folder that is not theirs: they use a folder of their own instead, and can
  // neither list nor use ours.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  const ChildOutcome other = RunInChild(
      [&] {
        int failures = 0;
        const std::string theirs = shell::SingleInstance::RuntimeFolder();
        if (theirs.empty() || theirs == folder || theirs.rfind(tmpdir_ + "/", 0) != 0) failures |= 1;
        if (shell::SingleInstance("brivolt").outcome() != Outcome::kFirst) failures |= 2;
        if (DIR* listing = ::opendir(folder.c_str())) {
          ::closedir(listing);
          failures |= 4;
        }
        return failures;
      },
      {.unprivileged = true});
  ASSERT_TRUE(other.exited);
  ASSERT_NE(other.status, 255) << "could not become an unprivileged user";
  EXPECT_EQ(other.status, 0) << "bits: 1 not a folder of their own, 2 no marker of their own, 4 ours listed";
  // The owner's lock is untouched by the attempt.
  EXPECT_EQ(shell::SingleInstance("brivolt").outcome(), Outcome::kAlreadyRunning);
}

}  // namespace
