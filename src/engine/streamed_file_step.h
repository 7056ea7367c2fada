// One large JPEG photograph stamped while it is read and written (StreamedJpegStamp), for a pass
// with jobs to spare: a run of fewer files than jobs would otherwise leave cores idle while one
// large picture is decoded, stamped and coded on one of them. The stamp is laid band by band with
// the pass's own drawing, so the copy is the very file the whole-picture step writes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/file_outcome.h"
#include "engine/file_steps.h"
#include "engine/run_jobs.h"
#include "engine/run_state.h"
#include "image/save_options.h"
#include "image/streamed_jpeg_stamp.h"

// Pictures of fewer pixels than this take the whole-picture step: they bound no run.
inline constexpr std::int64_t kMinStreamedPixels = std::int64_t{1} << 21;

// Whether a pass over the listed files lends spare jobs to each file: the run has more jobs than
// listed files. Each file then takes three threads (decoding, stamping, coding), of which the
// stamp's is mostly idle; a banded copy also takes less processor time than a whole one (its few
// bands are not faulted in afresh), so the run ends sooner even where threads outnumber cores.
bool LendsJobsToFiles(const RunJobs& jobs, const RunState& state);

// Given a picture's size, the stamp of each of its bands (called on the calling thread, once per
// file, before any band is stamped; the band stamp then runs on a thread of its own).
using BandStampFor = std::function<StreamedJpegStamp::BandStamp(int width, int height)>;

// One file of a pass, as the streamed step reads and writes it.
struct StreamedFile {
  std::string Source, Output;   // the paths read and written
  const SaveOptions* Save = nullptr;  // how the copy is written (the pass's)
  bool MakeFolder = false;      // the output's folder is made first when missing
};

// The streamed step's view of `file` in `pass` (a text or picture pass: its folders, save
// options and whether it lends its spare jobs), its output named with `prefix`; no source when
// the pass has no jobs to lend, so the whole-picture step is taken.
template <class Pass>
StreamedFile StreamedFileOf(const Pass& pass, const FileNode& file, const char* prefix) {
  StreamedFile streamed;
  if (!pass.LendJobs) return streamed;
  streamed.Source = SourceOf(file, pass.SourceFolder);
  streamed.Output = OutputOf(file, pass.TargetFolder, prefix);
  streamed.Save = &pass.Save;
  streamed.MakeFolder = pass.MakeFolders;
  return streamed;
}

// Stamps `file` band by band when it names a source and that is a colour JPEG of at least kMinStreamedPixels shown as
// stored whose copy is written as JPEG; its outcome as the whole-picture step would give it
// (kNoMemory, unwritten, when the stamp cannot be laid). Nothing when the file takes the
// whole-picture step instead.
std::optional<FileOutcome> StampFileStreamed(const StreamedFile& file, const BandStampFor& stamp_for);
