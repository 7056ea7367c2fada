// MemoryBudget: several jobs never hold more than the budget at once, a request larger than the
// whole budget is served alone, what a pass sets aside is kept from the files; and the sizes
// --memory takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "engine/memory_budget.h"

namespace {

TEST(MemoryBudget, JobsNeverHoldMoreThanTheBudgetAndALargeRequestRunsAlone) {
  constexpr std::uint64_t kTotal = 1000;
  MemoryBudget budget(kTotal);
  std::atomic<std::uint64_t> held{0};
  std::atomic<std::uint64_t> most{0};
  std::atomic<int> holders{0};
  std::atomic<bool> shared_with_large{false};
  std::vector<std::thread> jobs;
  for (int j = 0; j < 8; ++j) {
    jobs.emplace_back([&, j] {
      std::mt19937 random(static_cast<unsigned>(j));
      for (int i = 0; i < 200; ++i) {
        // Now and then a request past the whole budget, which must have it to itself.
        const bool large = i % 50 == 7;
        const std::uint64_t want = large ? 5 * kTotal : 1 + random() % 400;
        const std::uint64_t got = budget.Reserve(want);
        EXPECT_EQ(got, std::min(want, kTotal));
        const int others = holders++;
        if (large && others != 0) shared_with_large = true;
        const std::uint64_t now = held += got;
        std::uint64_t seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        held -= got;
        --holders;
        budget.Release(got);
      }
    });
  }
  for (std::thread& job : jobs) job.join();
  EXPECT_LE(most.load(), kTotal);
  EXPECT_FALSE(shared_with_large.load());
}

TEST(MemoryBudget, WhatAPassSetsAsideIsKeptFromTheFiles) {
  MemoryBudget budget(1000);
  budget.SetAside(300);
  EXPECT_EQ(budget.Reserve(5000), 700u);  // the rest of the budget, no more
  budget.Release(700);
  budget.SetAside(900);  // at most half goes aside
  EXPECT_EQ(budget.Reserve(5000), 500u);
  budget.Release(500);
  budget.SetAside(0);
  EXPECT_EQ(budget.Reserve(5000), 1000u);
  budget.Release(1000);
}

TEST(MemoryBudget, SizesAsTheCommandLineTakesThem) {
  struct Case {
    const char* text;
    std::uint64_t bytes;  // 0: refused
  };
  static constexpr Case kCases[] = {
      {"1048576", 1048576},       {"512M", 512ull << 20},  {"2G", 2ull << 30},     {"2GiB", 2ull << 30},
      {"1.5g", 3ull << 29},       {"64kb", 64ull << 10},   {"1T", 1ull << 40},     {"300B", 300},
      {"0", 0},                   {"", 0},                 {"G", 0},               {"-1G", 0},
      {"2 G", 0},                 {"2X", 0},               {"1e9", 0},             {"99999999T", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::uint64_t bytes = 12345;
    EXPECT_EQ(ParseMemorySize(c.text, &bytes), c.bytes != 0);
    if (c.bytes != 0) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(MemoryBudget, DefaultIsAtLeastOneGibibyte) { EXPECT_GE(DefaultMemoryBudget(), std::uint64_t{1} << 30); }

}  // namespace
