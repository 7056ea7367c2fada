#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/file_steps.h"
#include "engine/per_file_steps.h"
#include "image/sync_lane.h"

std::vector<const FileNode*> ListedFiles(const RunState& state) {
  std::vector<const FileNode*> files;
  if (!state.FileListHead) return files;
  for (const FileNode* node = state.FileListHead->Next.get(); node; node = node->Next.get()) files.push_back(node);
  return files;
}

std::string SourceOf(const FileNode& file, const std::string& source_folder) {
  return file.SourcePath.empty() ? SourcePathOf(source_folder, file.Name) : file.SourcePath;
}

std::string OutputOf(const FileNode& file, const std::string& target_folder, const char* prefix) {
  return file.OutputPath.empty() ? OutputPathOf(target_folder, prefix, file.Name) : file.OutputPath;
}

bool PlannedOutcome(const FileNode& file, FileOutcome* outcome) {
  if (!file.Skip && file.PlannedFailure == FileFailure::kNone) return false;
  *outcome = FileOutcome{};
  outcome->OutputPath = file.OutputPath;
  outcome->SourcePath = file.SourcePath;
  if (file.Skip) {
    outcome->Skipped = true;
    outcome->Failure = FileFailure::kNone;
  } else {
    outcome->Failure = file.PlannedFailure;
  }
  return true;
}

int PassJobs(int jobs, std::size_t file_count) {
  const std::size_t wanted = jobs < 1 ? 1 : static_cast<std::size_t>(jobs);
  return static_cast<int>(std::max<std::size_t>(1, std::min(wanted, file_count)));
}

namespace {

// How many files of one job may wait for their sync before the first of them is reported: as
// many as the sync lane takes.
constexpr std::size_t kMaxUnsettled = SyncLane::kDefaultDepth;

FileOutcome RunStep(const FileStep& step, const FileNode& file) {
  try {
    return step(file);
  } catch (...) {
    // Out of memory inside one file's work: that file fails, the pass goes on.
    FileOutcome outcome;
    outcome.Failure = FileFailure::kNoMemory;
    return outcome;
  }
}

}  // namespace

void DriveFileSteps(const std::vector<FileStep>& steps, RunState& state, StampWindow& window) {
  const std::vector<const FileNode*> names = ListedFiles(state);
  int accumulator = 0;
  const auto report = [&](const FileNode& file, FileOutcome outcome) {
    // A copy handed to the sync lane is final, and counted, only once it is synced and named.
    SettleOutcome(outcome);
    state.ImageWidth = outcome.Width;
    state.ImageHeight = outcome.Height;
    if (outcome.SourcePath.empty()) outcome.SourcePath = file.SourcePath;
    if (outcome.Skipped)
      ++state.SkippedCount;
    else
      CountSaveResult(outcome.Saved, state, window);
    window.FileFinished(file.Name, outcome);
    AdvanceProgress(accumulator, state, window);
  };
  const auto one_after_another = [&](const FileStep* step) {
    // A file whose copy waits in the sync lane is reported after the next few are stamped, so
    // that the disk syncs one while the job works on the next; the lane's depth bounds how many
    // wait, and the reports keep the list's order. The window is asked whether to stop once each
    // report is made, so a stop ends the run after the files reported: the copies of those
    // stamped after them go again, never named.
    std::deque<std::pair<const FileNode*, FileOutcome>> unsettled;
    const auto report_first = [&] {
      report(*unsettled.front().first, std::move(unsettled.front().second));
      unsettled.pop_front();
    };
    for (const FileNode* name : names) {
      if (window.StopRequested()) return;  // `unsettled` takes its copies away
      FileOutcome outcome = step == nullptr ? FileOutcome{} : RunStep(*step, *name);
      if (!outcome.Waiting && unsettled.empty()) {
        report(*name, std::move(outcome));
        continue;
      }
      unsettled.emplace_back(name, std::move(outcome));
      if (unsettled.size() > kMaxUnsettled) report_first();
    }
    while (!unsettled.empty()) {
      if (window.StopRequested()) return;
      report_first();
    }
  };

  if (steps.size() <= 1) {
    one_after_another(steps.empty() ? nullptr : &steps[0]);
    return;
  }

  // Workers take the next unclaimed file; the calling thread waits for the files in list order.
  // Whether to stop is asked there, between files, and once before any is begun.
  if (window.StopRequested()) return;
  std::vector<std::optional<FileOutcome>> results(names.size());
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false};
  // Files stamped but not yet reported hold their copies' descriptors while the copies wait to
  // be named; a job does not run further ahead of the reports than this.
  const std::size_t ahead = 2 * steps.size() + kMaxUnsettled;
  std::size_t reported = 0;
  std::condition_variable room;
  const auto work = [&](const FileStep& step) {
    while (!stopping) {
      const std::size_t i = next++;
      if (i >= names.size()) return;
      {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [&] { return stopping || i < reported + ahead; });
      }
      if (stopping) return;
      const FileOutcome outcome = RunStep(step, *names[i]);
      {
        std::lock_guard<std::mutex> lock(mutex);
        results[i] = outcome;
      }
      finished.notify_all();
    }
  };
  // Declared after everything the workers use, so that they are joined before it goes.
  std::vector<std::jthread> workers;
  workers.reserve(steps.size());
  for (const FileStep& step : steps) {
    try {
      workers.emplace_back(work, std::cref(step));
    } catch (...) {
      break;  // the system gave no more threads: the ones started take every file
    }
  }
  if (workers.empty()) {
    one_after_another(&steps[0]);
    return;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (window.StopRequested()) {
      // No file is begun from now on; those begun already are finished and reported in order.
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
      }
      room.notify_all();
      for (std::jthread& worker : workers) worker.join();
      for (; i < names.size() && results[i].has_value(); ++i) report(*names[i], std::move(*results[i]));
      // What comes after a file not finished is not reported: `results` takes those copies away.
      return;
    }
    FileOutcome outcome;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return results[i].has_value(); });
      outcome = std::move(*results[i]);
      results[i].reset();
      reported = i + 1;
    }
    room.notify_all();
    report(*names[i], std::move(outcome));
  }
  // The workers have run out of files; they are joined as `workers` goes.
}
