#include "engine/scan_source_folder.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/per_file_steps.h"
#include "image/atomic_save.h"
#include "image/raster_image.h"
#include "platform/shell/shell.h"

namespace {

// Whether each candidate decodes, tried on `jobs` worker threads. `accept` is called on the
// calling thread for every candidate in order, as soon as its answer is known; once `stop` says
// so, no further candidate is begun and no further one accepted.
template <typename Accept, typename Stop>
bool TryInParallel(const std::vector<std::string>& paths, const std::vector<std::string>& names, const RunJobs& jobs,
                   Accept accept, Stop stop) {
  enum Answer : unsigned char { kPending, kImage, kNotImage };
  std::vector<Answer> answers(paths.size(), kPending);
  std::mutex mutex;
  std::condition_variable answered;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false};
  const auto work = [&] {
    CRasterImage trial;
    for (std::size_t i = next++; i < paths.size() && !stopping; i = next++) {
      const BudgetReservation reserved(jobs.Budget,
                                       jobs.Budget != nullptr && jobs.FileCost ? jobs.FileCost(names[i]) : 0);
      const bool image = SUCCEEDED(trial.CheckLoad(paths[i].c_str()));
      {
        std::lock_guard<std::mutex> lock(mutex);
        answers[i] = image ? kImage : kNotImage;
      }
      answered.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  for (int j = 0; j < jobs.Count; ++j) {
    try {
      workers.emplace_back(work);
    } catch (...) {
      break;  // no more threads: those started take every candidate
    }
  }
  if (workers.empty()) work();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (stop()) {
      stopping = true;
      return false;  // the workers finish the trials they began and are joined
    }
    Answer answer;
    {
      std::unique_lock<std::mutex> lock(mutex);
      answered.wait(lock, [&] { return answers[i] != kPending; });
      answer = answers[i];
    }
    accept(i, answer == kImage);
  }
  return true;
}

}  // namespace

bool ScanSourceFolder(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  bool whole = true;
  window.SetItemText(kIdScanCaption, kScanningCaption.Get());
  state.FoundCount = 0;
  window.SetItemText(kIdFoundLabel, FormatCount(0));

  state.FileListHead = std::make_unique<FileNode>();
  FileNode* tail = state.FileListHead.get();
  const auto list = [&](const std::string& name) {
    ++state.FoundCount;
    window.SetItemText(kIdFoundLabel, FormatCount(state.FoundCount));
    tail->Next = std::make_unique<FileNode>();
    tail = tail->Next.get();
    tail->Name = name;
  };

  // Every entry of the folder, in byte order of the names, so a run is repeatable.
  std::vector<shell::FolderEntry> entries;
  if (shell::ListFolder(settings.SourceFolder, &entries)) {
    std::vector<const shell::FolderEntry*> candidates;
    for (const shell::FolderEntry& entry : entries) {
      if (entry.is_directory || entry.name == "." || entry.name == "..") continue;
      // A save's temporary file (the target may be this folder) is no input, even complete.
      if (IsPartialFileName(entry.name)) continue;
      candidates.push_back(&entry);
    }
    if (jobs.Count <= 1 || candidates.size() <= 1) {
      CRasterImage trial;
      for (const shell::FolderEntry* entry : candidates) {
        if (window.StopRequested()) {
          whole = false;
          break;
        }
        const std::string path = SourcePathOf(settings.SourceFolder, entry->name);
        // Not an image: neither listed nor counted. The trial keeps no picture.
        if (FAILED(trial.CheckLoad(path.c_str()))) continue;
        list(entry->name);
      }
    } else {
      std::vector<std::string> paths, names;
      paths.reserve(candidates.size());
      names.reserve(candidates.size());
      for (const shell::FolderEntry* entry : candidates) {
        paths.push_back(SourcePathOf(settings.SourceFolder, entry->name));
        names.push_back(entry->name);
      }
      whole = TryInParallel(
          paths, names, jobs, [&](std::size_t i, bool image) { if (image) list(candidates[i]->name); },
          [&] { return window.StopRequested(); });
    }
  }
  window.SetItemText(kIdScanCaption, kTotalCaption.Get());
  return whole;
}
