/*
 * Lists the header's constants by hand and builds a fresh vector on each call, so a text added to
 * the header stays unchecked until it is named here too.
 */
#include "platform/framework/framework_texts.h"

namespace framework {

std::vector<shell::UiText> FrameworkTexts() {
  return {kRestoreEntry,   kMoveEntry,    kMinimizeEntry, kCloseEntry,  kOkButton,        kCancelButton,
          kYesButton,      kNoButton,     kIntegerMessage, kNumberMessage, kFontTitle,     kFaceLabel,
          kStyleLabel,     kSizeLabel,    kRegularStyle,  kItalicStyle, kBoldStyle,       kBoldItalicStyle,
          kEffectsTitle,   kStrikeOutBox, kUnderlineBox,  kColorButton, kSampleTitle,     kSampleText,
          kSampleFace};
}

}  // namespace framework
