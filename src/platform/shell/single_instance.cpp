// The single-instance lock: flock on a file in the user's private runtime folder.
#include "platform/shell/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

constexpr const char* kFolderName = "pictora";
constexpr mode_t kPrivateMode = 0700;

// True when `path` is a real folder (not a link) of ours that nobody else can enter.
bool IsPrivateFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                  (info.st_mode & 0777) == kPrivateMode;
  ::close(fd);
  return ok;
}

}  // namespace

std::string SingleInstance::RuntimeFolder() {
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime != nullptr && runtime[0] == '/') {
    folder = std::string(runtime) + "/" + kFolderName;
  } else {
    // /tmp is shared by every user: the folder carries our uid, and one that someone else made
    // first (or a link planted there) is refused below rather than used.
    folder = "/tmp/" + std::string(kFolderName) + "-" + std::to_string(::geteuid());
  }
  if (::mkdir(folder.c_str(), kPrivateMode) == 0) {
    // The umask may have taken bits away; the folder is ours, so set them as meant.
    ::chmod(folder.c_str(), kPrivateMode);
  } else if (errno != EEXIST) {
    return std::string();
  }
  return IsPrivateFolder(folder) ? folder : std::string();
}

SingleInstance::SingleInstance(const std::string& name) {
  const std::string folder = RuntimeFolder();
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return;
  socket_path_ = folder + "/" + name + ".socket";

  const std::string lock_path = folder + "/" + name;
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // The lock belongs to this open file description: it ends with the descriptor or the process,
  // so a lock file left by a process that died blocks nobody.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock_fd_ = fd;
    outcome_ = Outcome::kFirst;
    return;
  }
  const int error = errno;
  ::close(fd);
  outcome_ = error == EWOULDBLOCK ? Outcome::kAlreadyRunning : Outcome::kError;
}

SingleInstance::~SingleInstance() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

}  // namespace shell
