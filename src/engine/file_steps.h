// The walk over the FileList that every renderer's pass shares. A renderer supplies one step per
// job: a function that stamps one listed file with that job's own pass objects and depends on no
// other file. The walk reports each result to the window (size, counters, progress) on the
// calling thread, in list order, so the window sees the same sequence whatever the job count.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_outcome.h"
#include "engine/memory_budget.h"
#include "engine/run_jobs.h"
#include "engine/run_state.h"
#include "engine/stamp_window.h"
#include "image/hresult.h"
#include "image/sync_lane.h"

// Stamps the listed file and saves it. Must not throw; a step that does counts as a failed file.
using FileStep = std::function<FileOutcome(const FileNode& file)>;

// The listed files in list order (the sentinel's successors); empty when no list exists.
std::vector<const FileNode*> ListedFiles(const RunState& state);

// The path a pass reads for a listed file: its SourcePath, or `source_folder` + "/" + its name
// for a list of one folder's names.
std::string SourceOf(const FileNode& file, const std::string& source_folder);
// The path a pass writes: the planned OutputPath, or `target_folder` + `prefix` + its name.
std::string OutputOf(const FileNode& file, const std::string& target_folder, const char* prefix);

// What becomes of a file whose fate was decided with its output name (PlanOutputs): skipped or
// failed, unread. False for a file to be stamped.
bool PlannedOutcome(const FileNode& file, FileOutcome* outcome);

// How many jobs a pass over `file_count` files uses for a request of `jobs`: at least 1, at most
// one per file.
int PassJobs(int jobs, std::size_t file_count);

// Runs the pass: for each listed file ImageWidth/ImageHeight take its size, the save result is
// counted (labels 1054/1055; a skipped file in SkippedCount alone), the window hears of the file
// (FileFinished) and the bar advances.
// With one step everything runs on the calling thread, file after file; with more, each step
// runs on a worker thread of its own while the calling thread reports finished files in list
// order. Before each next file the window is asked whether to stop (StopRequested). A file
// whose copy waits in a SyncLane is reported, and its copy named (SettleOutcome), once it is
// synced: with one step after up to SyncLane::kDefaultDepth further files are stamped, with
// more as its turn comes, no worker running more than twice the jobs and that depth ahead of
// the reports. The window is asked between reports too; a stop takes away the copies of the
// files stamped but not reported, so what the window heard of is exactly what was written.
void DriveFileSteps(const std::vector<FileStep>& steps, RunState& state, StampWindow& window);

// Partial files kept made ahead per job in each folder being written (SyncLane's made_ahead),
// and at most in all per folder: each job's next save takes one instead of creating its file
// after the lane's syncs. Each is an open descriptor until taken (at most four folders' worth).
inline constexpr std::size_t kMadeAheadPerJob = 2;
inline constexpr std::size_t kMadeAheadPerFolder = 32;

// A renderer's whole pass: `begin()` makes the objects of one job (the set-up, returning a
// std::unique_ptr to them), one per job up to one per listed file; `stamp(pass, name)` is the
// step for one file; the objects' destructors are the tear-down, after the last file. False,
// with nothing stamped, when a set-up gives no objects (the overlay picture does not decode).
// A file whose fate the plan decided (PlannedOutcome) gets it without its step, its time 0.
// With a budget and more than one job, each file's step first reserves jobs.FileCost(path), and
// the jobs' own objects are set aside for the pass: they may take at most half of the budget,
// which bounds how many jobs are made (one at least). Every job's copies note their folders in
// jobs.Folders, when given, for the run to sync once, and with jobs.SyncInLane hands its written
// copies to a SyncLane (a thread per job, at least its depth, partial files made ahead), unless the budget cut the jobs down; every file reported has been settled
// (SettleOutcome), and a file left unreported by a stop leaves no copy.
template <typename Begin, typename Stamp>
bool RunPasses(const RunJobs& jobs, RunState& state, StampWindow& window, Begin begin, Stamp stamp) {
  using Pass = typename decltype(begin())::element_type;
  int job_count = PassJobs(jobs.Count, ListedFiles(state).size());
  MemoryBudget* budget = job_count > 1 ? jobs.Budget : nullptr;
  // A budget that holds fewer jobs than were asked for has the files go one after another in
  // every respect: each copy is synced and named before the next file is begun.
  bool lane = jobs.SyncInLane;
  if (budget != nullptr && jobs.JobCost > 0) {
    const std::uint64_t room = budget->Total() / 2 / jobs.JobCost;
    const int asked = job_count;
    job_count = static_cast<int>(std::clamp<std::uint64_t>(room, 1, static_cast<std::uint64_t>(job_count)));
    if (job_count < asked) lane = false;
    if (job_count == 1) budget = nullptr;
  }
  struct Aside {
    MemoryBudget* budget;
    ~Aside() {
      if (budget != nullptr) budget->SetAside(0);
    }
  } aside{budget};
  if (budget != nullptr) budget->SetAside(jobs.JobCost * static_cast<std::uint64_t>(job_count));
  // Made before the jobs' objects and gone after them: every copy is synced and named, or
  // removed, when the pass returns.
  std::optional<SyncLane> sync_lane;
  // Syncs in flight at once are committed together by a journaling file system, so even one job
  // has as many threads syncing as copies may wait.
  if (lane) {
    sync_lane.emplace(SyncLane::kDefaultDepth * static_cast<std::size_t>(job_count),
                      std::max<int>(job_count, static_cast<int>(SyncLane::kDefaultDepth)),
                      std::min(kMadeAheadPerJob * static_cast<std::size_t>(job_count), kMadeAheadPerFolder));
  }
  std::vector<std::unique_ptr<Pass>> passes;
  std::vector<FileStep> steps;
  for (int i = 0; i < job_count; ++i) {
    passes.push_back(begin());
    if (!passes.back()) return false;
    passes.back()->Save.Folders = jobs.Folders;
    // A picture's coding takes no more threads than the run was given jobs.
    passes.back()->Save.Encoder.threads = std::max(1, jobs.Count);
    passes.back()->Save.Lane = sync_lane ? &*sync_lane : nullptr;
    steps.push_back([pass = passes.back().get(), &stamp, &jobs, budget](const FileNode& file) {
      FileOutcome outcome;
      if (PlannedOutcome(file, &outcome)) return outcome;
      const auto started = std::chrono::steady_clock::now();
      {
        const BudgetReservation reserved(
            budget, budget != nullptr && jobs.FileCost ? jobs.FileCost(SourceOf(file, pass->SourceFolder)) : 0);
        outcome = stamp(*pass, file);
      }
      outcome.Milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started).count();
      return outcome;
    });
  }
  DriveFileSteps(steps, state, window);
  return true;
}
