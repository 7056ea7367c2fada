/*
 * Runs one background thread that fills a small per-folder queue of unnamed files, which saves
 * then take from the front. TakeFor notes which folders are in use, Run makes files for them, and
 * StopFor ends that for one folder. All of them share the folder list under one mutex, and one
 * condition variable signals both the thread and AwaitStocked.
 */
#include "image/partial_stock.h"

#include <unistd.h>

#include <algorithm>

#include "image/partial_files.h"

namespace {

void Remove(MadeAheadFile& file) {
  ::close(file.Fd);
  file.Fd = -1;
}

}  // namespace

// A `per_folder` of 0 counts as 1.
PartialStock::PartialStock(std::size_t per_folder) : per_folder_(std::max<std::size_t>(per_folder, 1)) {
  try {
    thread_ = std::thread(&PartialStock::Run, this);
  } catch (...) {
    // No thread: nothing is made ahead and every save makes its own file.
  }
}

PartialStock::~PartialStock() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // Joining first lets the loop below walk the list without the mutex.
  if (thread_.joinable()) thread_.join();
  for (Folder& folder : folders_)
    for (MadeAheadFile& file : folder.Files) Remove(file);
}

MadeAheadFile PartialStock::TakeFor(const std::string& folder) {
  if (!thread_.joinable()) return {};
  // Declared outside the try block, so that these files are closed after the mutex is released.
  std::deque<MadeAheadFile> evicted;
  MadeAheadFile taken;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.Path == folder; });
    if (found == folders_.end()) {
      if (folders_.size() == kFolders) {
        evicted = std::move(folders_.front().Files);
        folders_.pop_front();
      }
      // The first ask only notes the folder and the second sets Asked, so the third is the
      // earliest that can receive a file.
      folders_.push_back(Folder{folder, {}, false, false});
    } else if (!found->Asked) {
      found->Asked = true;
    } else if (!found->Files.empty()) {
      taken = std::move(found->Files.front());
      found->Files.pop_front();
    }
  } catch (...) {
    // No memory to note the folder: this save makes its own file.
  }
  // Taking a file may have brought the folder below its limit, so the thread is woken to refill
  // it.
  changed_.notify_all();
  for (MadeAheadFile& file : evicted) Remove(file);
  return taken;
}

void PartialStock::StopFor(const std::string& folder) {
  std::deque<MadeAheadFile> stopped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.Path == folder; });
    if (found == folders_.end()) return;
    found->Stopped = true;
    stopped.swap(found->Files);
  }
  changed_.notify_all();
  for (MadeAheadFile& file : stopped) Remove(file);
}

void PartialStock::AwaitStocked(const std::string& folder) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    auto found = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.Path == folder; });
    // A folder asked for only once returns at once, since nothing is being made for it.
    return closing_ || !thread_.joinable() || found == folders_.end() || !found->Asked || found->Stopped ||
           !found->Files.empty();
  });
}

PartialStock::Folder* PartialStock::NextToFill() {
  // Goes from the back, so the folder added last is filled up first.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
    if (it->Asked && !it->Stopped && it->Files.size() < per_folder_) return &*it;
  return nullptr;
}

void PartialStock::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || NextToFill() != nullptr; });
    if (closing_) return;
    Folder* next = NextToFill();
    std::string path;
    try {
      path = next->Path;
    } catch (...) {
      next->Stopped = true;  // no memory: this folder's saves make their own files
      continue;
    }
    // Unlocked while the file is made, so that savers need not wait for the file system.
    lock.unlock();
    MadeAheadFile made;
    made.Fd = MakeUnnamedPartialFile(path);
    lock.lock();
    // Looked up again by path: the folder may have been dropped meanwhile, leaving `next`
    // dangling.
    auto folder = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.Path == path; });
    if (made.Fd < 0) {
      if (folder != folders_.end()) folder->Stopped = true;
      changed_.notify_all();
      continue;
    }
    bool kept = false;
    if (folder != folders_.end() && !closing_) {
      try {
        folder->Files.push_back(made);
        kept = true;
      } catch (...) {
        folder->Stopped = true;
      }
    }
    if (!kept) Remove(made);
    changed_.notify_all();  // for AwaitStocked
  }
}
