/*
 * Collects the engine's interface texts, declared beside the steps that show them, into one list
 * for the language check.
 */
#include "engine/engine_texts.h"

#include "engine/check_inputs.h"
#include "engine/file_outcome.h"
#include "engine/preset_file.h"
#include "engine/run_stamping.h"
#include "engine/scan_source_folder.h"
#include "engine/stamp_pass.h"

// The list is kept by hand: a text declared elsewhere stays outside the check until it is named
// here and its header is included above.
std::vector<shell::UiText> EngineTexts() {
  return {kWarningCaption, kTargetWarningCaption, kNoSource, kBadSource, kMissingInput, kNoTarget,
          kTargetNotFolder, kCreateTargetQuestion, kCannotCreateTarget, kNoOverlayImage, kBadOverlayImage,
          kNoOverlayText, kOverlayUnreadableText, kInputWarningCaption, kScanningCaption, kTotalCaption,
          kEmptyFolderText, kEmptyFolderCaption, kDoneOpenText, kDoneText, kDoneCaption, kNotDecodedText,
          kNoMemoryText, kNoEncoderText, kNameTooLongText, kWriteFailedText, kReplacedText, kSameOutputText,
          kExistsText, kBadOutputNameText, kReplacesInputText, kPresetUnreadable, kPresetBadValue,
          kPresetUnwritable};
}
