#include "engine/run_stamping.h"

#include <algorithm>
#include <set>

#include "engine/check_inputs.h"
#include "engine/file_steps.h"
#include "engine/jpeg_in_place_step.h"
#include "engine/memory_budget.h"
#include "engine/output_names.h"
#include "engine/per_file_steps.h"
#include "engine/run_jobs.h"
#include "engine/scan_source_folder.h"
#include "engine/stamp_pass.h"
#include "image/codec_session.h"
#include "image/folder_syncs.h"
#include "image/load_cost.h"
#include "image/partial_files.h"

void RunStamping(StampSettings& settings, RunState& state, StampWindow& window) {
  if (!CheckInputs(settings, window)) return;

  state.StampedCount = 0;
  window.SetItemText(kIdStampedLabel, FormatCount(0));
  state.FailedCount = 0;
  window.SetItemText(kIdFailedLabel, FormatCount(0));
  state.SkippedCount = 0;

  // The codec platform runs from the search to the last stamped file, not stopped and started
  // again between them; it is let go before the empty-folder warning or the closing message.
  CodecHold codecs;

  // One budget for the whole run: each trial of the search and each file stamped reserves what
  // its header says it will take.
  MemoryBudget budget(settings.MemoryBudgetBytes != 0 ? settings.MemoryBudgetBytes : DefaultMemoryBudget());
  RunJobs search(window.StampJobs());
  search.Budget = &budget;
  // A search that reads each picture's date for its names decodes it in full.
  const bool dates = NamesNeedDate(settings);
  search.FileCost = [dates](const std::string& path) {
    const LoadCost cost = EstimateLoadCost(path.c_str());
    return dates ? cost.Load : cost.Check;
  };
  RunJobs stamping(window.StampJobs());
  stamping.Budget = &budget;
  // The decoded file and a second picture of one frame's size: the text copy of a text overlay,
  // the encoder's working copy of a picture overlay; or what a JPEG stamped in place holds, when
  // that is more.
  stamping.FileCost = [in_place = MayStampInPlace(settings)](const std::string& path) {
    const LoadCost cost = EstimateLoadCost(path.c_str());
    return std::max(cost.Load + cost.Frame, in_place ? cost.InPlace : 0);
  };

  // A list released by Exit (the window stayed open because its OK step refused) is never
  // walked: no list means scan again, whatever LastScannedFolder says.
  // Batch inputs are gathered afresh for every run.
  if (settings.SourceFolder != state.LastScannedFolder || settings.RescanEveryRun == 1 || !state.FileListHead ||
      !settings.Inputs.empty()) {
    ReleaseFileList(state);
    const bool searched = ScanSourceFolder(settings, state, window, search);
    state.LastScannedFolder = settings.SourceFolder;
    if (!searched) {
      // A search cut short lists only part of the folder: the next run searches again.
      ReleaseFileList(state);
      return;
    }
  }
  // Asked to stop once the search is done: nothing is stamped and nothing is said.
  if (window.StopRequested()) return;

  if (state.FoundCount == 0) {
    codecs.Release();
    window.MessageBox(kEmptyFolderText.Get(), kEmptyFolderCaption.Get(), kMbOk | kMbIconExclamation);
    return;
  }

  window.EnableItem(kIdRunButton, false);
  window.EnableItem(kIdExitButton, false);
  // Where each file's copy goes, and which are not to be stamped at all, in list order (the
  // prefixes without their separator).
  PlanOutputs(settings, state, settings.OverlayKind == 0 ? kPrefixText + 1 : kPrefixImage + 1);
  // What a killed run left in the target: partial files nobody holds any more, in every folder
  // this run writes into.
  RemoveStalePartialFiles(settings.TargetFolder);
  if (settings.Recursive) {
    std::set<std::string> folders;
    for (const FileNode* file : ListedFiles(state)) {
      if (!file->OutputFolder.empty() && folders.insert(file->OutputFolder).second)
        RemoveStalePartialFiles(settings.TargetFolder + "/" + file->OutputFolder);
    }
  }
  // Every job holds the overlay picture, and the layer's turned copy of it, for the whole pass.
  if (settings.OverlayKind != 0)
    stamping.JobCost = 2 * EstimateLoadCost(settings.OverlayImagePath.c_str()).Picture;
  // Each copy is synced before its rename; the renames are made durable here, one sync of each
  // target folder for the whole run, before the run says it is done (or stopped).
  FolderSyncs folders;
  stamping.Folders = &folders;
  // Each written copy is synced on a lane's thread while its job goes on; the pass ends with
  // every copy named or removed, before the folders are synced.
  stamping.SyncInLane = true;
  const int completed = RunRenderer(settings, state, window, stamping);
  folders.SyncAll();
  codecs.Release();
  if (completed != 0 && !window.StopRequested()) {
    // The same words whatever the counters say: labels 1054 and 1055 tell the outcome.
    if (settings.OpenTargetWhenDone == 1) {
      window.MessageBox(kDoneOpenText.Get(), kDoneCaption.Get(), kMbOk | kMbIconInformation);
      window.OpenFolder(settings.TargetFolder);
    } else {
      window.MessageBox(kDoneText.Get(), kDoneCaption.Get(), kMbOk | kMbIconInformation);
    }
  }
  window.EnableItem(kIdRunButton, true);
  window.EnableItem(kIdExitButton, true);
}
