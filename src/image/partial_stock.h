// PartialStock: partial files made ahead of the saves that will need them, on a thread of its
// own, so that a job's save takes an open descriptor instead of creating a file itself. Making a
// new file right after other files were synced costs a journaling file system time; made here it
// overlaps with the jobs' work.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// A partial file made ahead (MakeUnnamedPartialFile): open, locked and still without a name, so
// that nothing but its descriptor reaches it and nothing of it outlasts the process.
struct MadeAheadFile {
  int Fd = -1;
};

// Keeps up to `per_folder` made-ahead partial files for each of the last few folders saved
// into. A folder gets files once a second save asked for one there (TakeFor), so a run writing
// into many folders keeps files only for those it is writing into now, and a run of one file
// makes none. Every file not taken is closed, and so gone, when the stock goes. The files are
// made without a name, outside the folder's lock that creating a named file holds, so that
// making them holds up no rename in the folder. A file that cannot be made stops the making for
// that folder: its saves make their own. Safe to take from several threads at once.
class PartialStock {
 public:
  explicit PartialStock(std::size_t per_folder);
  PartialStock(const PartialStock&) = delete;
  PartialStock& operator=(const PartialStock&) = delete;
  // Ends the thread and removes every file not taken.
  ~PartialStock();

  // A made-ahead file in `folder` (a path; "" is the working folder), the oldest first, or one
  // with Fd -1 when there is none ready (the folder's second ask starts its stocking). The
  // caller owns what it takes (NamePartialFile names it).
  MadeAheadFile TakeFor(const std::string& folder);
  // Stops the making for `folder`, closing what was made: its files could not be named (a
  // system without /proc, say), so its saves make their own.
  void StopFor(const std::string& folder);
  // Blocks until `folder` has a file ready, or none will come (the folder is not stocked, or its
  // making stopped): for a caller that would rather wait than make its own.
  void AwaitStocked(const std::string& folder);

 private:
  struct Folder {
    std::string Path;
    std::deque<MadeAheadFile> Files;
    bool Asked = false;    // a second save has asked here: the folder is stocked
    bool Stopped = false;  // a file could not be made here
  };
  static constexpr std::size_t kFolders = 4;

  void Run();
  Folder* NextToFill();  // with mutex_ held

  const std::size_t per_folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Folder> folders_;  // the most recently asked for last
  bool closing_ = false;
  std::thread thread_;  // last, so that it starts once the rest is made
};
