/*
 * Hands out a run's picture memory in ticket order and works out how large that memory is. Reserve
 * and Release change reserved_ under the mutex, and the condition variable wakes waiters to test
 * their turn and the free space again. SetAside lowers the ceiling Reserve works against. The free
 * functions turn /proc/meminfo or a typed size into bytes.
 */
#include "engine/memory_budget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

MemoryBudget::MemoryBudget(std::uint64_t bytes) : total_(std::max<std::uint64_t>(bytes, 1)) {}

std::uint64_t MemoryBudget::Reserve(std::uint64_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  // Capped so the wait below can end once nothing is reserved: with 100 in total and 20 aside, a
  // request for 500 takes 80.
  const std::uint64_t taken = std::min(bytes, total_ - aside_);
  // Both conditions must hold, so a small request waits behind an earlier large one even if it
  // would fit now.
  freed_.wait(lock, [&] { return serving_ == ticket && reserved_ + taken <= total_ - aside_; });
  reserved_ += taken;
  ++serving_;
  lock.unlock();
  freed_.notify_all();  // the next request may fit too
  return taken;
}

void MemoryBudget::Release(std::uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reserved_ -= std::min(bytes, reserved_);
  }
  freed_.notify_all();
}

void MemoryBudget::SetAside(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  aside_ = std::min(bytes, total_ / 2);
}

std::uint64_t DefaultMemoryBudget() {
  constexpr std::uint64_t kAtLeast = std::uint64_t{1} << 30;
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    const std::uint64_t kilobytes = std::strtoull(line.c_str() + 13, nullptr, 10);
    return std::max(kAtLeast, kilobytes * 1024 / 2);
  }
  return kAtLeast;
}

bool ParseMemorySize(const std::string& text, std::uint64_t* bytes) {
  std::size_t at = 0;
  while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
  if (at == 0) return false;
  char* end = nullptr;
  const std::string number = text.substr(0, at);
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(value)) return false;
  std::string unit = text.substr(at);
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, int> kUnits[] = {{"", 0}, {"B", 0}, {"K", 1}, {"KB", 1}, {"KIB", 1},
                                                       {"M", 2}, {"MB", 2}, {"MIB", 2}, {"G", 3}, {"GB", 3},
                                                       {"GIB", 3}, {"T", 4}, {"TB", 4}, {"TIB", 4}};
  for (const auto& [name, power] : kUnits) {
    if (unit != name) continue;
    const double scaled = value * std::pow(1024.0, power);
    // The upper bound stays just under 2^64, because converting a larger double to uint64_t is
    // undefined. "1.5g" gives 1610612736; "0.5" is under one byte and is refused.
    if (scaled < 1 || scaled >= 1.8e19) return false;
    *bytes = static_cast<std::uint64_t>(scaled);
    return true;
  }
  return false;
}
