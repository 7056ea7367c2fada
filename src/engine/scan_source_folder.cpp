#include "engine/scan_source_folder.h"

#include <vector>

#include "engine/per_file_steps.h"
#include "image/raster_image.h"
#include "platform/shell/shell.h"

void ScanSourceFolder(const StampSettings& settings, RunState& state, StampWindow& window) {
  window.SetItemText(kIdScanCaption, kScanningCaption);
  state.FoundCount = 0;
  window.SetItemText(kIdFoundLabel, FormatCount(0));

  {
    CRasterImage trial;
    state.FileListHead = std::make_unique<FileNode>();
    FileNode* tail = state.FileListHead.get();

    // Every entry of the folder, in byte order of the names, so a run is repeatable.
    std::vector<shell::FolderEntry> entries;
    if (shell::ListFolder(settings.SourceFolder, &entries)) {
      for (const shell::FolderEntry& entry : entries) {
        if (entry.is_directory || entry.name == "." || entry.name == "..") continue;
        const std::string path = SourcePathOf(settings.SourceFolder, entry.name);
        if (FAILED(trial.Load(path.c_str()))) continue;  // not an image: neither listed nor counted
        ++state.FoundCount;
        window.SetItemText(kIdFoundLabel, FormatCount(state.FoundCount));
        tail->Next = std::make_unique<FileNode>();
        tail = tail->Next.get();
        tail->Name = entry.name;
        trial.Destroy();
      }
    }
  }
  window.SetItemText(kIdScanCaption, kTotalCaption);
}
