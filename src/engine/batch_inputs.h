// The candidates of a batch: every file its inputs name, before the search tries which of them
// decode. The same inputs give the same list on every machine and in every run, so workers
// given the same inputs split them by shard without talking to each other.
#pragma once

#include <string>
#include <vector>

#include "engine/stamp_settings.h"

struct BatchFile {
  std::string SourcePath;    // the path read
  std::string Name;          // as listed: the path below its folder input ("a.jpg", "sub/a.jpg"),
                             // or a file input's path as given
  std::string OutputFolder;  // the subfolder of the target its copy goes into ("" none)
  int Number = 0;            // 1-based place in the sorted list, before the shard is taken
};

// The candidates of settings' inputs, sorted by SourcePath in byte order, numbered, and then
// only those of the shard (every ShardCount-th from ShardIndex). A folder input gives its files
// in folder order (not its subfolders, nor save's temporary files); with Recursive also those of
// its subfolders, each with its path below the input as its output folder, except subfolders
// that are links (a link loop cannot hold the walk) or the target folder itself (its copies are
// no inputs). Any other input is a file input, links followed. A file that several inputs reach
// (a folder named twice, a file inside a folder also named, two links to one file) is listed
// once, as the first of them in their order gives it; one input alone lists every name its
// folders hold, as the program always has. A folder that cannot be read gives nothing.
std::vector<BatchFile> CollectBatchFiles(const StampSettings& settings);
