// SyncLane and PendingSave: the sync of a written copy done on a thread of its own, so that the
// job that wrote it can go on with the next file while the disk catches up; the copy takes its
// final name only when its batch finishes it, in the batch's own order.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "image/partial_stock.h"
#include "image/save_failure.h"

class FolderSyncs;

// A partial file whose bytes are all written, still to be synced and given its final name.
struct WrittenPartialFile {
  int Fd = -1;             // open and locked (CreatePartialFile); closed once it is renamed or removed
  std::string Temporary;   // the partial file's name, still on the process's list of them
  std::string Path;        // the final name
  bool Replace = true;     // false: a file that has the final name is left alone (kExists)
  FolderSyncs* Folders = nullptr;  // where the folder is noted; null: synced after the rename
};

// Syncs the file and gives it its final name: what SaveAtomically does once the bytes are
// written. The rename (or, without Replace, a rename only where no file has the name) is checked
// to have carried our own file, and the descriptor is closed only then, so the partial file stays
// locked until it is the output or gone. On failure the partial file is removed and a file at the
// final name is untouched; a file carried to the final name that was not ours is removed again
// (kReplaced). Returns the failure, kind kNone when saved.
SaveFailure FinishPartialFile(WrittenPartialFile file);
// The same after the file was synced, `synced` its fstat then (the rename and check alone).
SaveFailure RenamePartialFile(WrittenPartialFile& file, const struct stat& synced);
// Removes the partial file and closes its descriptor; nothing gets the final name.
void DropPartialFile(WrittenPartialFile& file);

// A written copy handed to a SyncLane: synced there, then finished (renamed) or dropped by its
// owner. Whichever owner lets the last reference go without finishing it drops it, so a copy
// whose outcome is never reported never appears under its final name.
class PendingSave {
 public:
  explicit PendingSave(WrittenPartialFile file) : file_(std::move(file)) {}
  PendingSave(const PendingSave&) = delete;
  PendingSave& operator=(const PendingSave&) = delete;
  ~PendingSave();

  // Waits for the lane's sync, then renames the file as FinishPartialFile does. Its failure,
  // kind kNone when saved; a second call gives the first one's result.
  SaveFailure Finish();
  // Waits for the lane's sync, then removes the partial file. Nothing once finished.
  void Drop();

 private:
  friend class SyncLane;
  void Sync();  // on the lane's thread

  std::mutex mutex_;
  std::condition_variable synced_;
  bool sync_done_ = false;
  int sync_error_ = 0;   // errno of a failed sync; 0: synced
  struct stat info_ {};  // the file's fstat once synced
  bool settled_ = false;
  SaveFailure result_;
  WrittenPartialFile file_;
};

// Threads syncing written copies, taken in the order they are handed over. At most `depth`
// copies wait for them at a time; every handed copy keeps its descriptor and stays listed as a partial
// file until it is finished or dropped, so an interrupt removes it as it removes any other.
// Safe to hand copies from several threads at once.
class SyncLane {
 public:
  static constexpr std::size_t kDefaultDepth = 4;
  // `threads` syncs at once (at least one): as many as the jobs that hand copies over, so that
  // no job's copies wait behind another's. With `made_ahead` above 0, that many partial files
  // are kept made ahead in each folder being saved into (PartialStock), for the saves that
  // hand their copies here to take (MadeAhead).
  explicit SyncLane(std::size_t depth = kDefaultDepth, int threads = 1, std::size_t made_ahead = 0);
  SyncLane(const SyncLane&) = delete;
  SyncLane& operator=(const SyncLane&) = delete;
  // Syncs every copy still waiting, then ends the threads.
  ~SyncLane();

  // Takes `file` over (moving from it) and returns its pending save. Blocks while `depth`
  // copies wait. Null, with `file` left as it was for the caller to finish, when the lane has no
  // thread (the system gave none) or no memory to take it.
  std::shared_ptr<PendingSave> Hand(WrittenPartialFile& file);

  // A partial file made ahead in `folder`, or Fd -1 when none is ready (or none are made): see
  // PartialStock::TakeFor.
  MadeAheadFile MadeAhead(const std::string& folder);
  // Makes no more files ahead in `folder` (PartialStock::StopFor).
  void StopMadeAhead(const std::string& folder);
  // Blocks until `folder` has a made-ahead file ready, or none will come (PartialStock::AwaitStocked).
  void AwaitMadeAhead(const std::string& folder);

 private:
  void Run();

  const std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<PendingSave>> waiting_;
  bool closing_ = false;
  std::optional<PartialStock> stock_;  // the files not taken are removed when the lane goes
  std::vector<std::thread> threads_;  // last, so that they start once the rest is made
};
