// FolderSyncs: the folders a batch of atomic saves renamed files into, synced once each when the
// batch ends instead of after every file.
#pragma once

#include <mutex>
#include <set>
#include <string>

// A save syncs its file before the rename, so the file's bytes are on disk whatever happens; the
// rename itself is on disk once its folder is synced. A batch that hands its saves one of these
// (SaveOptions::Folders) has each target folder synced once, by SyncAll, before it says it is
// done; until then a power cut may lose a new name, never leave a half-written file under it.
// Safe to use from several threads at once.
class FolderSyncs {
 public:
  FolderSyncs() = default;
  FolderSyncs(const FolderSyncs&) = delete;
  FolderSyncs& operator=(const FolderSyncs&) = delete;
  // Syncs what is still pending.
  ~FolderSyncs();

  // Notes `folder` (a path; "" is the working folder) as renamed into.
  void Add(const std::string& folder);
  // Syncs every folder noted since the last call, once each (a folder that cannot be opened or
  // synced is passed over: its files are written already), and forgets them. Returns how many
  // folders it went through.
  int SyncAll();

 private:
  std::mutex mutex_;
  std::set<std::string> pending_;
};

// Syncs `folder` ("" the working folder) now, making the renames into it durable.
void SyncFolder(const std::string& folder);
