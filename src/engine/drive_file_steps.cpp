#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/file_steps.h"
#include "engine/per_file_steps.h"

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
    for (const FileNode* name : names) {
      if (window.StopRequested()) return;
      report(*name, step == nullptr ? FileOutcome{} : RunStep(*step, *name));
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
  const auto work = [&](const FileStep& step) {
    while (!stopping) {
      const std::size_t i = next++;
      if (i >= names.size()) return;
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
      stopping = true;
      for (std::jthread& worker : workers) worker.join();
      for (; i < names.size() && results[i].has_value(); ++i) report(*names[i], *results[i]);
      return;
    }
    FileOutcome outcome;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return results[i].has_value(); });
      outcome = *results[i];
    }
    report(*names[i], outcome);
  }
  // The workers have run out of files; they are joined as `workers` goes.
}
