#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/file_steps.h"
#include "engine/per_file_steps.h"

std::vector<const std::string*> ListedNames(const RunState& state) {
  std::vector<const std::string*> names;
  if (!state.FileListHead) return names;
  for (const FileNode* node = state.FileListHead->Next.get(); node; node = node->Next.get())
    names.push_back(&node->Name);
  return names;
}

int PassJobs(int jobs, std::size_t file_count) {
  const std::size_t wanted = jobs < 1 ? 1 : static_cast<std::size_t>(jobs);
  return static_cast<int>(std::max<std::size_t>(1, std::min(wanted, file_count)));
}

namespace {

FileOutcome RunStep(const FileStep& step, const std::string& name) {
  try {
    return step(name);
  } catch (...) {
    // Out of memory inside one file's work: that file fails, the pass goes on.
    return FileOutcome{};
  }
}

}  // namespace

void DriveFileSteps(const std::vector<FileStep>& steps, RunState& state, StampWindow& window) {
  const std::vector<const std::string*> names = ListedNames(state);
  int accumulator = 0;
  const auto report = [&](const FileOutcome& outcome) {
    state.ImageWidth = outcome.Width;
    state.ImageHeight = outcome.Height;
    CountSaveResult(outcome.Saved, state, window);
    AdvanceProgress(accumulator, state, window);
  };

  if (steps.size() <= 1) {
    for (const std::string* name : names) report(steps.empty() ? FileOutcome{} : RunStep(steps[0], *name));
    return;
  }

  // Workers take the next unclaimed file; the calling thread waits for the files in list order.
  std::vector<std::optional<FileOutcome>> results(names.size());
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers;
    workers.reserve(steps.size());
    const auto work = [&](const FileStep& step) {
      for (std::size_t i = next++; i < names.size(); i = next++) {
        const FileOutcome outcome = RunStep(step, *names[i]);
        {
          std::lock_guard<std::mutex> lock(mutex);
          results[i] = outcome;
        }
        finished.notify_all();
      }
    };
    for (const FileStep& step : steps) {
      try {
        workers.emplace_back(work, std::cref(step));
      } catch (...) {
        break;  // the system gave no more threads: the ones started take every file
      }
    }
    if (workers.empty()) {
      for (const std::string* name : names) report(RunStep(steps[0], *name));
      return;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      FileOutcome outcome;
      {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return results[i].has_value(); });
        outcome = *results[i];
      }
      report(outcome);
    }
  }  // the workers have run out of files and are joined here
}
