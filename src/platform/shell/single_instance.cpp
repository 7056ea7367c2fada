// The single-instance lock: flock on a file in the user's private runtime folder.
#include "platform/shell/single_instance.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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

// True when `path` is a real folder owned by us that others cannot write into: a place where a
// folder of ours cannot be swapped by someone else.
bool IsOurFolder(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 022) == 0;
}

// `folder` made when missing (mode 0700, whatever the umask) and kept when it is private.
bool MakePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), kPrivateMode) == 0) {
    ::chmod(folder.c_str(), kPrivateMode);  // the umask may have taken bits away; the folder is ours
  } else if (errno != EEXIST) {
    return false;
  }
  return IsPrivateFolder(folder);
}

std::string TemporaryBase() {
  const char* tmpdir = ::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? std::string(tmpdir) : std::string("/tmp");
}

// A private folder "<prefix>XXXXXX" of ours in `base`: the first in name order that exists, or a
// new one.
std::string FolderOfOurOwn(const std::string& base, const std::string& prefix) {
  std::vector<std::string> found;
  if (DIR* listing = ::opendir(base.c_str())) {
    while (const struct dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
          IsPrivateFolder(base + "/" + name))
        found.push_back(name);
    }
    ::closedir(listing);
  }
  if (!found.empty()) return base + "/" + *std::min_element(found.begin(), found.end());
  std::string pattern = base + "/" + prefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::string();
  return IsPrivateFolder(pattern) ? pattern : std::string();
}

}  // namespace

std::string SingleInstance::RuntimeFolder() {
  // The desktop's runtime folder, when it is really ours (after su or sudo it may be another
  // user's, or not be there at all).
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && IsOurFolder(runtime)) {
    const std::string folder = std::string(runtime) + "/" + kFolderName;
    if (MakePrivateFolder(folder)) return folder;
  }
  // The temporary folder is shared by every user: the folder carries our uid, and when someone
  // else took that name first, or planted a link there, a folder of our own is used instead.
  const std::string base = TemporaryBase();
  const std::string prefix = std::string(kFolderName) + "-" + std::to_string(::geteuid());
  if (MakePrivateFolder(base + "/" + prefix)) return base + "/" + prefix;
  return FolderOfOurOwn(base, prefix + "-");
}

SingleInstance::SingleInstance(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return;
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return;  // kUnavailable
  socket_path_ = folder + "/" + name + ".socket";

  outcome_ = Outcome::kError;
  const int fd = ::open((folder + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  lock_fd_ = fd;
  // The lock belongs to this open file description: it ends with the descriptor or the process,
  // so a lock file left by a process that died blocks nobody.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    outcome_ = Outcome::kFirst;
    return;
  }
  if (errno == EWOULDBLOCK) {
    outcome_ = Outcome::kAlreadyRunning;
    return;
  }
  ::close(fd);
  lock_fd_ = -1;
}

bool SingleInstance::TryAgain() {
  if (outcome_ != Outcome::kAlreadyRunning) return outcome_ == Outcome::kFirst;
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) return false;
  outcome_ = Outcome::kFirst;
  return true;
}

SingleInstance::~SingleInstance() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

}  // namespace shell
