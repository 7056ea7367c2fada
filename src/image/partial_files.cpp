#include "image/partial_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <mutex>
#include <random>
#include <vector>

#include "image/atomic_save.h"

namespace {

// The partial files this process is writing. A process-wide list, as interrupts are.
struct PartialList {
  std::mutex mutex;
  std::vector<std::string> paths;
  bool abandoned = false;
};

PartialList& List() {
  static PartialList list;
  return list;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int CreatePartialFile(const std::string& pattern, std::string* path) {
  PartialList& list = List();
  // A name can be lost only to another run's cleaner, in the instant between making the file and
  // locking it; a few tries are more than enough.
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::string name = pattern;
    int fd;
    {
      // Made and listed in one step, so that an abandoning thread sees every file there is.
      std::lock_guard<std::mutex> lock(list.mutex);
      if (list.abandoned) {
        errno = ECANCELED;
        return -1;
      }
      fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd < 0) return -1;
      list.paths.push_back(name);
    }
    // The file is still 0600, so only this user's processes can have reached it: a cleaner of
    // another run, which removes the name while it holds the lock. Once the lock is ours a file
    // that still has its name is ours to keep. Where the file system has no locks, no cleaner can
    // lock either, and the file is kept unlocked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool unlockable = !locked && errno != EWOULDBLOCK;
    struct stat info {};
    if (unlockable || (locked && ::fstat(fd, &info) == 0 && info.st_nlink > 0)) {
      *path = std::move(name);
      return fd;
    }
    ForgetPartialFile(name);
    ::close(fd);
    ::unlink(name.c_str());  // gone already when a cleaner took it
  }
  errno = EEXIST;
  return -1;
}

int MakeUnnamedPartialFile(const std::string& folder) {
  {
    PartialList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (list.abandoned) {
      errno = ECANCELED;
      return -1;
    }
  }
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // Locked before it has a name, so that a cleaner finds it held from its first instant; where
  // the file system has no locks, none can lock it either.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    errno = EWOULDBLOCK;
    return -1;
  }
  return fd;
}

bool NamePartialFile(int fd, const std::string& pattern, std::string* path) {
  PartialList& list = List();
  constexpr std::size_t kPlaceholders = 6;  // the X's, filled in as mkstemp does
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::minstd_rand pick{std::random_device{}()};
  if (pattern.size() < kPlaceholders) {
    errno = EINVAL;
    return false;
  }
  // The descriptor's own entry names the unnamed file for linkat without further rights.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string name = pattern;
  constexpr int kTries = 16;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    for (std::size_t i = name.size() - kPlaceholders; i < name.size(); ++i)
      name[i] = kLetters[pick() % (sizeof kLetters - 1)];
    // Named and listed in one step, so that an abandoning thread sees every name there is.
    std::lock_guard<std::mutex> lock(list.mutex);
    if (list.abandoned) {
      errno = ECANCELED;
      return false;
    }
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    try {
      list.paths.push_back(name);
    } catch (...) {
      ::unlink(name.c_str());
      errno = ENOMEM;
      return false;
    }
    *path = std::move(name);
    return true;
  }
  errno = EEXIST;
  return false;
}

void ForgetPartialFile(const std::string& path) {
  PartialList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  for (auto it = list.paths.begin(); it != list.paths.end(); ++it) {
    if (*it == path) {
      list.paths.erase(it);
      return;
    }
  }
}

void AbandonPartialFiles() {
  PartialList& list = List();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.abandoned = true;
  for (const std::string& path : list.paths) ::unlink(path.c_str());
  list.paths.clear();
}

int RemoveStalePartialFiles(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  const int folder_fd = ::dirfd(listing);
  int removed = 0;
  while (const struct dirent* entry = ::readdir(listing)) {
    if (!IsPartialFileName(entry->d_name)) continue;
    const int fd = ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // Only a regular file that nobody holds, and that the name still names while the lock is
    // ours: a writer that locks after this finds its file gone and makes another.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named) &&
        ::unlinkat(folder_fd, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}
