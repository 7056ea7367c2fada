// FileOutcome: what became of one listed file in a pass, as the run driver counts it and hands it
// to the window (StampWindow::FileFinished).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "image/hresult.h"
#include "image/save_failure.h"
#include "image/save_options.h"
#include "platform/shell/ui_text.h"

class CRasterImage;
class PendingSave;

// Why a listed file was not stamped.
enum class FileFailure {
  kNone,         // stamped
  kNotDecoded,   // it no longer decodes (removed, replaced or damaged since the scan)
  kNoMemory,     // no memory for its pictures or its save
  kNoEncoder,    // no encoder has the extension of its output name
  kNameTooLong,  // its name with the prefix passes the file system's limit for a name
  kWriteFailed,  // its output could not be written (SystemError says why)
  kReplaced,     // its temporary file was replaced by another file while it was written
  kSameOutput,   // an input before it in the list writes the same output name
  kExists,       // its output exists already (ExistingOutputs::kFail)
  kBadOutputName,  // its name pattern gives no usable file name ("", "." or "..")
  kReplacesInput,  // its output name is one of the run's own input files
};

// The reasons FailureReason gives, one per FileFailure.
inline constexpr shell::UiText kNotDecodedText{"无法解码", "cannot be decoded"};
inline constexpr shell::UiText kNoMemoryText{"内存不足", "not enough memory"};
inline constexpr shell::UiText kNoEncoderText{"没有适合其扩展名的编码器", "no encoder for its extension"};
inline constexpr shell::UiText kNameTooLongText{"加上前缀后文件名过长", "name too long for the prefix"};
inline constexpr shell::UiText kWriteFailedText{"写入失败", "write failed"};
inline constexpr shell::UiText kReplacedText{"写入期间临时文件被替换",
                                             "its temporary file was replaced while being written"};
inline constexpr shell::UiText kSameOutputText{"与列表中前面的文件输出同名",
                                               "an earlier input writes the same output name"};
inline constexpr shell::UiText kExistsText{"输出文件已存在", "its output exists already"};
inline constexpr shell::UiText kBadOutputNameText{"命名模式得不到可用的文件名",
                                                  "the name pattern gives no usable file name"};
inline constexpr shell::UiText kReplacesInputText{"输出会覆盖本次运行的一个输入文件",
                                                  "its output would replace one of the run's input files"};

struct FileOutcome {
  HRESULT Saved = E_FAIL;  // the save's status; negative counts the file as failed
  int Width = 0;           // the decoded image's size; 0 x 0 when it no longer decodes
  int Height = 0;
  FileFailure Failure = FileFailure::kNotDecoded;
  // The system's text for the error behind the failure ("No space left on device"), where the
  // system gave one; empty otherwise.
  std::string SystemError;
  // Left alone because its output existed (ExistingOutputs::kSkip): neither stamped nor failed.
  bool Skipped = false;
  // The path the copy was (or was to be) written to; empty when a pass decided none.
  std::string OutputPath;
  // The path read; empty when it is the source folder's file of the listed name.
  std::string SourcePath;
  // Wall-clock time the file's step took, from its start to its save's end.
  long long Milliseconds = 0;
  // A copy written and handed to the run's SyncLane, its sync and rename still to come: until
  // SettleOutcome, Saved and Failure say only that the writing went well. An outcome let go
  // unsettled takes its copy away unnamed. Null otherwise.
  std::shared_ptr<PendingSave> Waiting;

  bool Stamped() const { return SUCCEEDED(Saved); }
};

// Saves `image` to `output_path` with the encoder its extension chooses (or as `options` say)
// and notes the result in `outcome`: Saved, OutputPath, and Failure and SystemError as the save
// gave them. With `make_folder`, the output's folder is made first when it is missing. A save
// that handed its copy to a SyncLane leaves its ticket in Waiting (see SettleOutcome).
void SaveOutcome(const CRasterImage& image, const std::string& output_path, FileOutcome& outcome,
                 const SaveOptions* options = nullptr, bool make_folder = false);
// The same with `save` writing the file (as CRasterImage::Save does, its reason in *failure).
using SaveStep = std::function<HRESULT(const char* path, SaveFailure* failure)>;
void SaveOutcome(const SaveStep& save, const std::string& output_path, FileOutcome& outcome, bool make_folder);

// Gives a copy handed to a SyncLane (Waiting) its final name once it is synced, and notes the
// result as SaveOutcome notes a save's; leaves an outcome without Waiting alone.
void SettleOutcome(FileOutcome& outcome);

// Why the file was not stamped, in the interface language: the reason ("cannot be decoded"),
// followed by ": " and the system's text when there is one ("write failed: File too large").
// Empty for a stamped file.
std::string FailureReason(const FileOutcome& outcome);
