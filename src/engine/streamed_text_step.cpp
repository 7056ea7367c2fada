/*
 * Stamps text on a large JPEG in one decode-and-code run, or returns nothing so that the caller
 * can take another route. The pass supplies the folders, save options and permission to lend jobs,
 * while `stamp_for` supplies the drawing once the size is known. The save callback fills `end`,
 * and that value is read after SaveOutcome to choose between the outcome and a failure.
 */
#include "engine/streamed_text_step.h"

#include "engine/file_steps.h"
#include "engine/per_file_steps.h"
#include "image/jpeg_in_place.h"

bool LendsJobsToFiles(const RunJobs& jobs, const RunState& state) {
  const std::size_t files = ListedFiles(state).size();
  // With 4 files, 8 jobs lend and 7 do not. Without files the second test would hold for any
  // count, so zero is excluded first.
  return files > 0 && static_cast<std::size_t>(std::max(jobs.Count, 0)) >= 2 * files;
}

std::optional<FileOutcome> StampTextFileStreamed(TextOverlayPass& pass, const FileNode& file,
                                                 const BandStampFor& stamp_for) {
  if (!pass.LendJobs) return std::nullopt;
  const std::string output = OutputOf(file, pass.TargetFolder, kPrefixText);
  if (!SavesAsJpeg(output.c_str(), &pass.Save)) return std::nullopt;
  StreamedJpegStamp stream;
  if (FAILED(stream.Open(SourceOf(file, pass.SourceFolder).c_str()))) return std::nullopt;
  const int width = stream.GetWidth(), height = stream.GetHeight();
  if (std::int64_t{width} * height < kMinStreamedPixels) return std::nullopt;

  const StreamedJpegStamp::BandStamp stamp = stamp_for(width, height);
  FileOutcome outcome;
  outcome.Width = width;
  outcome.Height = height;
  // This starting value matches neither test below, so the outcome filled by SaveOutcome stands if
  // the callback never runs.
  StreamedJpegStamp::End end = StreamedJpegStamp::End::kNotSaved;
  const SaveStep save = [&](const char* path, SaveFailure* failure) {
    return stream.StampAndSave(stamp, path, &pass.Save, &end, failure);
  };
  SaveOutcome(save, output, outcome, pass.MakeFolders);
  if (end == StreamedJpegStamp::End::kNotDecoded) return FileOutcome{};  // as a file that no longer decodes
  if (end == StreamedJpegStamp::End::kNotStamped) {
    // Decoded, but no room for the stamp: failed unwritten, as without the bands.
    FileOutcome failed;
    failed.Width = width;
    failed.Height = height;
    failed.Failure = FileFailure::kNoMemory;
    return failed;
  }
  return outcome;
}
