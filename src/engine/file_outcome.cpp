/*
 * Turns the result of saving one stamped copy into a FileOutcome, and a FileOutcome into the
 * sentence shown for it. A save fills in a SaveFailure, which is translated into the outcome's
 * Failure and SystemError. A copy still waiting for its sync passes through that translation
 * twice, first when written and again in SettleOutcome, whose result replaces the provisional one.
 */
#include "engine/file_outcome.h"

#include <cstring>

#include "image/raster_image.h"
#include "image/sync_lane.h"
#include "platform/codec/guid.h"
#include "platform/shell/shell.h"

namespace {

// The return type copies the text into a string before `buffer` goes out of scope.
std::string SystemErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r, which returns its text (in `buffer` or a static string).
  return ::strerror_r(error, buffer, sizeof buffer);
}

// Reads outcome.Saved for its last test, so callers set Saved before calling it.
void NoteSaveFailure(const SaveFailure& failure, FileOutcome& outcome) {
  // An outcome may be noted twice, so text from the first time must not linger.
  outcome.SystemError.clear();
  switch (failure.kind) {
    case SaveFailure::Kind::kNone: outcome.Failure = FileFailure::kNone; break;
    case SaveFailure::Kind::kNoPicture: outcome.Failure = FileFailure::kNotDecoded; break;
    case SaveFailure::Kind::kNoEncoder: outcome.Failure = FileFailure::kNoEncoder; break;
    case SaveFailure::Kind::kNameTooLong: outcome.Failure = FileFailure::kNameTooLong; break;
    case SaveFailure::Kind::kReplaced: outcome.Failure = FileFailure::kReplaced; break;
    case SaveFailure::Kind::kNoMemory: outcome.Failure = FileFailure::kNoMemory; break;
    case SaveFailure::Kind::kExists: outcome.Failure = FileFailure::kExists; break;
    case SaveFailure::Kind::kWriteFailed:
      outcome.Failure = FileFailure::kWriteFailed;
      // Error 0 means no system error was recorded; its text would read as a success.
      if (failure.error != 0) outcome.SystemError = SystemErrorText(failure.error);
      break;
  }
  // A status that says failure always comes with a reason.
  if (outcome.Failure == FileFailure::kNone && !outcome.Stamped()) outcome.Failure = FileFailure::kWriteFailed;
}

}  // namespace

void SaveOutcome(const CRasterImage& image, const std::string& output_path, FileOutcome& outcome,
                 const SaveOptions* options, bool make_folder) {
  SaveOutcome(
      [&](const char* path, SaveFailure* failure) { return image.Save(path, codec::kGuidNull, failure, options); },
      output_path, outcome, make_folder);
}

void SaveOutcome(const SaveStep& save, const std::string& output_path, FileOutcome& outcome, bool make_folder) {
  SaveFailure failure;
  outcome.OutputPath = output_path;
  if (make_folder) {
    // Mirrored subfolders are made as their first file is saved; several jobs may make the
    // same one at once, which the creation takes as success.
    const std::size_t slash = output_path.rfind('/');
    // For "/out/a/b.png" this makes "/out/a"; a bare name or a file directly under "/" has no
    // folder to make. The creation's result is not examined here: the outcome comes from the save
    // that follows.
    if (slash != std::string::npos && slash > 0 && !shell::PathIsDirectory(output_path.substr(0, slash)))
      shell::CreateDirectoryWithParents(output_path.substr(0, slash));
  }
  outcome.Saved = save(output_path.c_str(), &failure);
  outcome.Waiting = std::move(failure.waiting);
  NoteSaveFailure(failure, outcome);
}

void SettleOutcome(FileOutcome& outcome) {
  // Waiting is cleared below, so settling an outcome a second time changes nothing.
  if (!outcome.Waiting) return;
  const SaveFailure failure = outcome.Waiting->Finish();
  outcome.Waiting.reset();
  outcome.Saved = failure.kind == SaveFailure::Kind::kNone ? S_OK : E_FAIL;
  NoteSaveFailure(failure, outcome);
}

std::string FailureReason(const FileOutcome& outcome) {
  const shell::UiText* text = nullptr;
  switch (outcome.Failure) {
    // A failed status without a reason still yields a text, so only a stamped file gives an empty
    // string.
    case FileFailure::kNone: return outcome.Stamped() ? std::string() : kWriteFailedText.Get();
    case FileFailure::kNotDecoded: text = &kNotDecodedText; break;
    case FileFailure::kNoMemory: text = &kNoMemoryText; break;
    case FileFailure::kNoEncoder: text = &kNoEncoderText; break;
    case FileFailure::kNameTooLong: text = &kNameTooLongText; break;
    case FileFailure::kWriteFailed: text = &kWriteFailedText; break;
    case FileFailure::kReplaced: text = &kReplacedText; break;
    case FileFailure::kSameOutput: text = &kSameOutputText; break;
    case FileFailure::kExists: text = &kExistsText; break;
    case FileFailure::kBadOutputName: text = &kBadOutputNameText; break;
    case FileFailure::kReplacesInput: text = &kReplacesInputText; break;
  }
  std::string reason = text->Get();
  if (!outcome.SystemError.empty()) reason += ": " + outcome.SystemError;
  return reason;
}
