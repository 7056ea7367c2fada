// RunJobs: how the search and a pass work through their files: how many at once, and what each
// file takes out of the run's memory budget while it is worked on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/memory_budget.h"

class FolderSyncs;

struct RunJobs {
  // A plain count of jobs, without a budget: every file is begun as soon as a job is free. Not
  // explicit, so that a count can be given wherever jobs are asked for.
  RunJobs(int count = 1) : Count(count) {}

  int Count = 1;
  // The run's budget; null: none. Only consulted with more than one job: one job at a time is
  // the least memory a run can take anyway.
  MemoryBudget* Budget = nullptr;
  // Bytes the file at this path takes while it is worked on; null: nothing is reserved.
  std::function<std::uint64_t(const std::string& path)> FileCost;
  // Bytes each job's own objects hold from its set-up to its end (a decoded overlay picture).
  std::uint64_t JobCost = 0;
  // The folders the pass's copies were renamed into, for the run to sync once at its end (not
  // owned); null: each copy's folder is synced after its rename.
  FolderSyncs* Folders = nullptr;
  // Whether the pass's written copies are synced on a SyncLane of its own while their jobs go
  // on, each named as its file is reported; false: each save finishes its copy itself.
  bool SyncInLane = false;
};
