// RunState and FileList: the bookkeeping of runs, owned by the main window.
#pragma once

#include <memory>
#include <string>

#include "engine/file_outcome.h"

// One listed image file: its bare name as the folder enumeration gave it.
struct FileNode {
  FileNode() = default;
  FileNode(const FileNode&) = delete;
  FileNode& operator=(const FileNode&) = delete;
  // Frees the nodes behind this one in a loop, so a list of any length is destroyed without
  // one stack frame per node.
  ~FileNode();

  std::string Name;
  std::unique_ptr<FileNode> Next;

  // ---- Where the file comes from and goes, when the list was built from the batch inputs
  // (StampSettings::Inputs); empty: SourceFolder + "/" + Name and the prefixed name in the
  // target folder, as for a list of one folder's names. ----
  std::string SourcePath;    // the path read
  std::string OutputFolder;  // the subfolder of the target the copy goes into ("a/b"; "" none)
  int Number = 0;            // 1-based place in the sorted list of all inputs, shards included
  std::string Date;          // "YYYY-MM-DD" for {date} names: the picture's EXIF date, else the file's
  std::string OutputPath;    // the copy's path, decided before the pass (see PlanOutputs)
  // What becomes of the file without stamping it, decided with its output path: skipped, or
  // failed for its output name (kNone: it is stamped).
  bool Skip = false;
  FileFailure PlannedFailure = FileFailure::kNone;
};

struct RunState {
  int ProgressPosition = 0;   // position given to the progress bar when the window opens
  int ImageWidth = 0;         // size of the image being stamped
  int ImageHeight = 0;
  int FoundCount = 0;         // files the last scan accepted
  // Sentinel of the list built by the last scan (Name ""); null while no list exists.
  // Destroying the state frees the list iteratively (see FileNode).
  std::unique_ptr<FileNode> FileListHead;
  int StampedCount = 0;
  int FailedCount = 0;
  // Files left alone because their output existed (ExistingOutputs::kSkip); they count as
  // neither stamped nor failed.
  int SkippedCount = 0;
  std::string LastScannedFolder;
};

// Frees the whole list, sentinel included, node by node (no recursion however long the list);
// leaves FoundCount and LastScannedFolder as they were. FileListHead is null afterwards, which
// RunStamping takes as "scan again".
void ReleaseFileList(RunState& state);
