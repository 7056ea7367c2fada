// The scan of the source folder: lists the files directly inside SourceFolder that decode as
// images, whatever their names, in the folder's sorted order.
#pragma once

#include "engine/run_jobs.h"
#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "platform/shell/ui_text.h"

inline constexpr shell::UiText kScanningCaption{"正在搜索图像文件:", "Searching for pictures:"};
inline constexpr shell::UiText kTotalCaption{"总共:", "Total:"};

// Builds a new list in state.FileListHead (the caller has released the old one) and counts it in
// FoundCount, showing the count in label 1053 as it grows and "正在搜索图像文件:" in label 1056
// while it runs ("总共:" afterwards). The candidates are the run's inputs (CollectBatchFiles:
// SourceFolder's files unless Inputs are given); a file is listed when it decodes; a folder that
// cannot be read gives the empty list (the sentinel alone). One image object serves every trial
// and holds at most one decoded picture at a time. When the names need each picture's date
// (NamesNeedDate), a trial decodes the file in full to read it.
//
// With `jobs` above 1 the trials run on that many worker threads, each with its own image object
// and one decoded picture at a time, each trial first reserving jobs.FileCost(path) from the
// budget when there is one; the calling thread still lists and counts the files in
// folder order, so the list, the count and the label sequence are those of a one-job scan.
// Once the window asks to stop (StopRequested), no further file is tried and the list ends
// there: false then, true for a search that went through the whole folder.
bool ScanSourceFolder(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs = 1);

// The modification day of the file at `path` in local time, as YYYY-MM-DD ("0000-00-00" when
// the file cannot be looked at).
std::string FileDate(const std::string& path);
