// The walk over the FileList that every renderer's pass shares. A renderer supplies one step per
// job: a function that stamps one listed file with that job's own pass objects and depends on no
// other file. The walk reports each result to the window (size, counters, progress) on the
// calling thread, in list order, so the window sees the same sequence whatever the job count.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/stamp_window.h"
#include "image/hresult.h"

// What stamping one file gave: the status of its save and the size of its decoded image (0 × 0
// when it no longer decodes).
struct FileOutcome {
  HRESULT Saved = E_FAIL;
  int Width = 0;
  int Height = 0;
};

// Stamps the file of this bare name and saves it. Must not throw; a step that does counts as a
// failed file.
using FileStep = std::function<FileOutcome(const std::string& name)>;

// The listed names in list order (the sentinel's successors); empty when no list exists.
std::vector<const std::string*> ListedNames(const RunState& state);

// How many jobs a pass over `file_count` files uses for a request of `jobs`: at least 1, at most
// one per file.
int PassJobs(int jobs, std::size_t file_count);

// Runs the pass: for each listed file ImageWidth/ImageHeight
// take its size, the save result is counted (labels 1054/1055) and the bar advances. With one
// step everything runs on the calling thread, file after file; with more, each step runs on a
// worker thread of its own while the calling thread reports finished files in list order.
void DriveFileSteps(const std::vector<FileStep>& steps, RunState& state, StampWindow& window);
