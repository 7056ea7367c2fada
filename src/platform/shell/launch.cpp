// Handing a folder or a file to the desktop's opener (xdg-open) as an argument vector.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/shell/shell.h"

extern char** environ;

namespace shell {
namespace {

constexpr const char* kOpener = "xdg-open";

// An absolute form of `path`, so that the opener never reads it as an option (a relative name
// "-x" becomes "/cwd/-x") and it does not depend on the opener's working folder.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  std::string absolute(buffer.data());
  if (absolute.back() != '/') absolute += '/';
  return absolute + path;
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool ok = false;
  SpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    ok = true;
  }
  ~SpawnSetup() {
    if (!ok) return;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

bool Launch(const std::string& target) {
  const std::string absolute = Absolute(target);
  if (absolute.empty() || target.empty()) return false;

  SpawnSetup setup;
  if (!setup.ok) return false;
  // The opener must not read our input or write into our terminal.
  for (int fd = 0; fd <= 2; ++fd) {
    if (posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) != 0)
      return false;
  }
  // It starts with a clean signal mask and default handlers, whatever this process blocks.
  sigset_t empty, all;
  sigemptyset(&empty);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &empty);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string program = kOpener;
  std::string argument = absolute;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, kOpener, &setup.actions, &setup.attributes, argv, environ) != 0) return false;

  // Reap the opener when it ends, without making the caller wait, so no zombie stays behind.
  try {
    std::thread([child] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the opener still runs; it stays a zombie until this process ends.
  }
  return true;
}

}  // namespace

bool OpenInFileManager(const std::string& folder) { return Launch(folder); }
bool OpenInTextViewer(const std::string& file) { return Launch(file); }

}  // namespace shell
