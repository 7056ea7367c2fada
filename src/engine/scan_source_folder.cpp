#include "engine/scan_source_folder.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/batch_inputs.h"
#include "engine/output_names.h"
#include "engine/per_file_steps.h"
#include "image/raster_image.h"
#include "platform/codec/exif_date.h"

namespace {

// Whether the file at `path` decodes; with `date`, also the day for {date} names, read from the
// picture's metadata (which takes a whole decode) or else from the file.
bool Trial(CRasterImage& trial, const std::string& path, std::string* date) {
  if (date == nullptr) return SUCCEEDED(trial.CheckLoad(path.c_str()));
  if (FAILED(trial.Load(path.c_str()))) return false;
  const bool dated = codec::ExifDate(trial.GetMetadata().exif, date);
  trial.Destroy();
  if (!dated) *date = FileDate(path);
  return true;
}

// Whether each candidate decodes, tried on `jobs` worker threads. `accept` is called on the
// calling thread for every candidate in order, as soon as its answer is known; once `stop` says
// so, no further candidate is begun and no further one accepted.
template <typename Accept, typename Stop>
bool TryInParallel(const std::vector<BatchFile>& files, bool dates, const RunJobs& jobs, Accept accept, Stop stop) {
  enum Answer : unsigned char { kPending, kImage, kNotImage };
  std::vector<Answer> answers(files.size(), kPending);
  std::vector<std::string> found_dates(dates ? files.size() : 0);
  std::mutex mutex;
  std::condition_variable answered;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false};
  const auto work = [&] {
    CRasterImage trial;
    for (std::size_t i = next++; i < files.size() && !stopping; i = next++) {
      const std::string& path = files[i].SourcePath;
      const BudgetReservation reserved(jobs.Budget, jobs.Budget != nullptr && jobs.FileCost ? jobs.FileCost(path) : 0);
      std::string date;
      const bool image = Trial(trial, path, dates ? &date : nullptr);
      {
        std::lock_guard<std::mutex> lock(mutex);
        answers[i] = image ? kImage : kNotImage;
        if (dates) found_dates[i] = std::move(date);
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
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (stop()) {
      stopping = true;
      return false;  // the workers finish the trials they began and are joined
    }
    Answer answer;
    std::string date;
    {
      std::unique_lock<std::mutex> lock(mutex);
      answered.wait(lock, [&] { return answers[i] != kPending; });
      answer = answers[i];
      if (dates) date = std::move(found_dates[i]);
    }
    accept(i, answer == kImage, date);
  }
  return true;
}

}  // namespace

std::string FileDate(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "0000-00-00";
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

bool ScanSourceFolder(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  bool whole = true;
  window.SetItemText(kIdScanCaption, kScanningCaption.Get());
  state.FoundCount = 0;
  window.SetItemText(kIdFoundLabel, FormatCount(0));

  state.FileListHead = std::make_unique<FileNode>();
  FileNode* tail = state.FileListHead.get();
  const auto list = [&](const BatchFile& file, std::string date) {
    ++state.FoundCount;
    window.SetItemText(kIdFoundLabel, FormatCount(state.FoundCount));
    tail->Next = std::make_unique<FileNode>();
    tail = tail->Next.get();
    tail->Name = file.Name;
    tail->SourcePath = file.SourcePath;
    tail->OutputFolder = file.OutputFolder;
    tail->Number = file.Number;
    tail->Date = std::move(date);
  };

  // Every candidate of the inputs, in byte order of their paths, so a run is repeatable.
  const std::vector<BatchFile> candidates = CollectBatchFiles(settings);
  const bool dates = NamesNeedDate(settings);
  if (jobs.Count <= 1 || candidates.size() <= 1) {
    CRasterImage trial;
    for (const BatchFile& file : candidates) {
      if (window.StopRequested()) {
        whole = false;
        break;
      }
      // Not an image: neither listed nor counted. The trial keeps no picture.
      std::string date;
      if (!Trial(trial, file.SourcePath, dates ? &date : nullptr)) continue;
      list(file, std::move(date));
    }
  } else {
    whole = TryInParallel(
        candidates, dates, jobs,
        [&](std::size_t i, bool image, std::string& date) { if (image) list(candidates[i], std::move(date)); },
        [&] { return window.StopRequested(); });
  }
  window.SetItemText(kIdScanCaption, kTotalCaption.Get());
  return whole;
}
