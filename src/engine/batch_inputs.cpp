#include "engine/batch_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/per_file_steps.h"
#include "image/atomic_save.h"
#include "platform/shell/shell.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

bool IdOf(const std::string& path, FileId* id) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  *id = {info.st_dev, info.st_ino};
  return true;
}

class Collector {
 public:
  // `several`: more inputs follow or came before, so files are told apart by what they are.
  Collector(const StampSettings& settings, bool several) : settings_(settings), several_(several) {
    has_target_ = settings.Recursive && IdOf(settings.TargetFolder, &target_);
  }

  // The files of one input. Those an earlier input reached already are left out; within one
  // input every name counts, as a folder's own listing gives them (two names of one file
  // included).
  void AddInput(const std::string& input) {
    FileId id;
    const bool known = IdOf(input, &id);
    if (shell::PathIsDirectory(input)) {
      if (known && !folders_.insert(id).second) return;  // this folder was walked already
      Walk(input, "");
    } else {
      Add(input, input, "");
    }
    files_seen_.insert(this_input_.begin(), this_input_.end());
    this_input_.clear();
  }

  void AddFolder(const std::string& folder) {
    FileId id;
    if (IdOf(folder, &id)) folders_.insert(id);
    Walk(folder, "");
  }

  std::vector<BatchFile> Take() { return std::move(files_); }

 private:
  void Walk(const std::string& folder, const std::string& below) {
    std::vector<shell::FolderEntry> entries;
    if (!shell::ListFolder(folder, &entries)) return;
    for (const shell::FolderEntry& entry : entries) {
      const std::string path = SourcePathOf(folder, entry.name);
      const std::string name = below.empty() ? entry.name : below + "/" + entry.name;
      if (!entry.is_directory) {
        // A save's temporary file (the target may be this folder) is no input, even complete.
        if (!IsPartialFileName(entry.name)) Add(path, name, below);
        continue;
      }
      if (!settings_.Recursive || entry.is_link) continue;
      FileId id;
      if (IdOf(path, &id) && ((has_target_ && id == target_) || !folders_.insert(id).second)) continue;
      Walk(path, name);
    }
  }

  void Add(const std::string& path, const std::string& name, const std::string& below) {
    FileId id;
    if (several_ && IdOf(path, &id)) {
      if (files_seen_.count(id) != 0) return;
      this_input_.insert(id);
    }
    files_.push_back(BatchFile{path, name, below, 0});
  }

  const StampSettings& settings_;
  const bool several_;
  bool has_target_ = false;
  FileId target_{};
  std::set<FileId> folders_;
  std::set<FileId> files_seen_;  // the files of the inputs before this one
  std::set<FileId> this_input_;  // and of this one so far
  std::vector<BatchFile> files_;
};

}  // namespace

std::vector<BatchFile> CollectBatchFiles(const StampSettings& settings) {
  Collector collector(settings, settings.Inputs.size() > 1);
  if (settings.Inputs.empty()) {
    // The window's one source folder: a path naming a file lists nothing, as it always has.
    collector.AddFolder(settings.SourceFolder);
  } else {
    for (const std::string& input : settings.Inputs) collector.AddInput(input);
  }
  std::vector<BatchFile> files = collector.Take();
  // One folder's files come sorted already; this orders a mix of inputs the same way.
  std::stable_sort(files.begin(), files.end(),
                   [](const BatchFile& a, const BatchFile& b) { return a.SourcePath < b.SourcePath; });
  const int count = std::max(settings.ShardCount, 1);
  std::vector<BatchFile> shard;
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].Number = static_cast<int>(i) + 1;
    if (static_cast<int>(i % static_cast<std::size_t>(count)) == settings.ShardIndex % count)
      shard.push_back(std::move(files[i]));
  }
  return shard;
}
