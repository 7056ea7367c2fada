/*
 * Collects folder paths in a mutex-guarded set, so repeats collapse, and fsyncs each through a
 * descriptor of its own.
 */
#include "image/folder_syncs.h"

#include <fcntl.h>
#include <unistd.h>

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // makes the renames durable; a failure here loses nothing already written
  ::close(fd);
}

FolderSyncs::~FolderSyncs() { SyncAll(); }

void FolderSyncs::Add(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.insert(folder);
}

int FolderSyncs::SyncAll() {
  std::set<std::string> folders;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping the set out under the lock keeps the slow fsync calls outside it, so a concurrent
    // Add need not wait for the disk.
    folders.swap(pending_);
  }
  for (const std::string& folder : folders) SyncFolder(folder);
  return static_cast<int>(folders.size());
}
