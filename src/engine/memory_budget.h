// MemoryBudget: the memory one run may hold for its pictures at once, shared by all its jobs.
// Before a job decodes a file it reserves what the file will take (from the file's header), and
// waits while the budget is spent; requests are served in the order they came, so none waits
// for ever behind later ones. A request larger than all there is takes the whole budget: that
// file is worked on alone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes);
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  std::uint64_t Total() const { return total_; }

  // Takes `bytes` (at most what is not set aside), waiting until they are free and every earlier
  // request has been served. Returns what it took, for Release.
  std::uint64_t Reserve(std::uint64_t bytes);
  void Release(std::uint64_t bytes);

  // Sets `bytes` aside for the whole of a pass (what each job holds from its start to its end),
  // without waiting; at least what Reserve leaves for one file stays. Call while nothing is
  // reserved. SetAside(0) gives it back.
  void SetAside(std::uint64_t bytes);

 private:
  const std::uint64_t total_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t aside_ = 0;
  std::uint64_t reserved_ = 0;
  std::uint64_t next_ticket_ = 0;   // the ticket the next request gets
  std::uint64_t serving_ = 0;       // the ticket whose turn it is
};

// One file's share of a budget, given back when it goes. With no budget, nothing is reserved.
class BudgetReservation {
 public:
  BudgetReservation(MemoryBudget* budget, std::uint64_t bytes)
      : budget_(budget), bytes_(budget != nullptr ? budget->Reserve(bytes) : 0) {}
  ~BudgetReservation() {
    if (budget_ != nullptr) budget_->Release(bytes_);
  }
  BudgetReservation(const BudgetReservation&) = delete;
  BudgetReservation& operator=(const BudgetReservation&) = delete;

 private:
  MemoryBudget* budget_;
  std::uint64_t bytes_;
};

// The budget a run gets when none is given: half of MemAvailable in /proc/meminfo, at least
// 1 GiB (1 GiB when it cannot be read).
std::uint64_t DefaultMemoryBudget();

// Parses a size as --memory takes it: a number of bytes, or a number (decimals allowed) with
// K, M, G or T (powers of 1024, "KiB", "MB" ... alike). False for anything else, or for 0.
bool ParseMemorySize(const std::string& text, std::uint64_t* bytes);
