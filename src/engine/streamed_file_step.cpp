/*
 * Tries to stamp a large JPEG while it is decoded and coded again, and returns nothing when a
 * check before the save rules that out. The checks come before the stamp is asked for, so giving
 * up there has written no output. SaveOutcome receives the actual work as a callback; the callback
 * reports through `end`, which decides whether the filled outcome stands or is replaced.
 */
#include "engine/streamed_file_step.h"

#include <algorithm>

#include "engine/file_steps.h"
#include "image/jpeg_in_place.h"

bool LendsJobsToFiles(const RunJobs& jobs, const RunState& state) {
  const std::size_t files = ListedFiles(state).size();
  // Strictly more: 5 jobs for 4 files lend, 4 for 4 do not. A negative count becomes 0 before the
  // cast, which would otherwise make it huge.
  return files > 0 && static_cast<std::size_t>(std::max(jobs.Count, 0)) > files;
}

std::optional<FileOutcome> StampFileStreamed(const StreamedFile& file, const BandStampFor& stamp_for) {
  if (file.Source.empty() || !SavesAsJpeg(file.Output.c_str(), file.Save)) return std::nullopt;
  StreamedJpegStamp stream;
  if (FAILED(stream.Open(file.Source.c_str()))) return std::nullopt;
  const int width = stream.GetWidth(), height = stream.GetHeight();
  // Widened before multiplying, as 50000 x 50000 overflows a 32-bit int. 2048 x 1024 is exactly
  // the minimum and passes.
  if (std::int64_t{width} * height < kMinStreamedPixels) return std::nullopt;

  const StreamedJpegStamp::BandStamp stamp = stamp_for(width, height);
  FileOutcome outcome;
  outcome.Width = width;
  outcome.Height = height;
  StreamedJpegStamp::End end = StreamedJpegStamp::End::kNotSaved;
  const SaveStep save = [&](const char* path, SaveFailure* failure) {
    return stream.StampAndSave(stamp, path, file.Save, &end, failure);
  };
  SaveOutcome(save, file.Output, outcome, file.MakeFolder);
  if (end == StreamedJpegStamp::End::kNotDecoded) return FileOutcome{};  // as a file that no longer decodes
  if (end == StreamedJpegStamp::End::kNotStamped) {
    // Decoded, but the stamp could not be laid: failed unwritten, as without the bands.
    FileOutcome failed;
    failed.Width = width;
    failed.Height = height;
    failed.Failure = FileFailure::kNoMemory;
    return failed;
  }
  return outcome;
}
