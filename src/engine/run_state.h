// RunState and FileList: the bookkeeping of runs, owned by the main window.
#pragma once

#include <memory>
#include <string>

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
  std::string LastScannedFolder;
};

// Frees the whole list, sentinel included, node by node (no recursion however long the list);
// leaves FoundCount and LastScannedFolder as they were. FileListHead is null afterwards, which
// RunStamping takes as "scan again".
void ReleaseFileList(RunState& state);
