#include "image/sync_lane.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

PendingSave::~PendingSave() { Drop(); }

void PendingSave::Sync() {
  const bool synced = ::fsync(file_.Fd) == 0 && ::fstat(file_.Fd, &info_) == 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sync_error_ = synced ? 0 : errno;
    sync_done_ = true;
  }
  synced_.notify_all();
}

SaveFailure PendingSave::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  synced_.wait(lock, [this] { return sync_done_; });
  if (settled_) return result_;
  settled_ = true;
  if (sync_error_ != 0) {
    DropPartialFile(file_);
    result_ = {SaveFailure::Kind::kWriteFailed, sync_error_};
  } else {
    result_ = RenamePartialFile(file_, info_);
  }
  return result_;
}

void PendingSave::Drop() {
  std::unique_lock<std::mutex> lock(mutex_);
  synced_.wait(lock, [this] { return sync_done_; });
  if (settled_) return;
  settled_ = true;
  DropPartialFile(file_);
  result_ = {SaveFailure::Kind::kWriteFailed, ECANCELED};
}

SyncLane::SyncLane(std::size_t depth, int threads, std::size_t made_ahead) : depth_(depth < 1 ? 1 : depth) {
  if (made_ahead > 0) {
    try {
      stock_.emplace(made_ahead);
    } catch (...) {
      // Without it every save makes its own partial file.
    }
  }
  try {
    threads_.reserve(static_cast<std::size_t>(threads < 1 ? 1 : threads));
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) threads_.emplace_back(&SyncLane::Run, this);
  } catch (...) {
    // No more threads: those started sync every copy; with none, Hand takes nothing and each
    // save finishes its own copy.
  }
}

SyncLane::~SyncLane() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<PendingSave> SyncLane::Hand(WrittenPartialFile& file) {
  if (threads_.empty()) return nullptr;
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < depth_; });
    // Room in the queue first, so that a failed allocation leaves the file with the caller.
    waiting_.emplace_back();
    waiting_.back() = std::make_shared<PendingSave>(std::move(file));
    std::shared_ptr<PendingSave> pending = waiting_.back();
    lock.unlock();
    changed_.notify_all();
    return pending;
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!waiting_.empty() && !waiting_.back()) waiting_.pop_back();
    return nullptr;
  }
}

MadeAheadFile SyncLane::MadeAhead(const std::string& folder) {
  return stock_ ? stock_->TakeFor(folder) : MadeAheadFile{};
}

void SyncLane::StopMadeAhead(const std::string& folder) {
  if (stock_) stock_->StopFor(folder);
}

void SyncLane::AwaitMadeAhead(const std::string& folder) {
  if (stock_) stock_->AwaitStocked(folder);
}

void SyncLane::Run() {
  for (;;) {
    std::shared_ptr<PendingSave> next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // closing, and nothing left
      next = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Room for the next copy as soon as this one is taken.
    changed_.notify_all();
    next->Sync();
  }
}
