// One large JPEG photograph stamped with text while it is read and written (StreamedJpegStamp),
// for a pass with jobs to spare: a run of fewer files than jobs would otherwise leave cores idle
// while one large picture is decoded, stamped and coded on one of them. The text is laid band by
// band with the pass's own drawing, so the copy is the very file the whole-picture step writes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/file_outcome.h"
#include "engine/run_jobs.h"
#include "engine/run_state.h"
#include "engine/text_overlay_pass.h"
#include "image/streamed_jpeg_stamp.h"

// Pictures of fewer pixels than this take the whole-picture step: they bound no run.
inline constexpr std::int64_t kMinStreamedPixels = std::int64_t{1} << 21;

// Whether a pass over the listed files lends spare jobs to each file: the run has at least two
// jobs for every listed file (one to decode, one to code; the stamp rides along).
bool LendsJobsToFiles(const RunJobs& jobs, const RunState& state);

// Given a picture's size, the stamp of each of its bands (called on the calling thread, once per
// file, before any band is stamped; the band stamp then runs on a thread of its own).
using BandStampFor = std::function<StreamedJpegStamp::BandStamp(int width, int height)>;

// Stamps the listed file band by band when the pass lends jobs to its files (pass.LendJobs) and
// the file is a colour JPEG of at least kMinStreamedPixels shown as stored whose copy is written
// as JPEG; its outcome as the whole-picture step would give it. Nothing when the file takes the
// whole-picture step instead.
std::optional<FileOutcome> StampTextFileStreamed(TextOverlayPass& pass, const FileNode& file,
                                                 const BandStampFor& stamp_for);
