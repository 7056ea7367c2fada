#include "engine/check_inputs.h"

#include "platform/shell/shell.h"

namespace {

constexpr unsigned kWarning = kMbOk | kMbIconExclamation;

int Refuse(StampWindow& window, const shell::UiText& text, const shell::UiText& caption, int focus) {
  window.MessageBox(text.Get(), caption.Get(), kWarning);
  window.SetFocus(focus);
  return 0;
}

}  // namespace

std::string TrimWhiteSpace(const std::string& text) {
  constexpr const char* kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

int CheckInputs(StampSettings& settings, StampWindow& window) {
  // A malformed number has been reported by the window itself, with the focus on it.
  if (!window.TakeInputs()) return 0;

  // The edits keep showing what was typed; only the fields are trimmed.
  settings.SourceFolder = TrimWhiteSpace(settings.SourceFolder);
  settings.TargetFolder = TrimWhiteSpace(settings.TargetFolder);
  settings.OverlayImagePath = TrimWhiteSpace(settings.OverlayImagePath);

  if (settings.Inputs.empty()) {
    // A source path naming a file passes: the scan then finds nothing and the run says so.
    if (settings.SourceFolder.empty()) return Refuse(window, kNoSource, kWarningCaption, kIdSourceEdit);
    if (!shell::PathFileExists(settings.SourceFolder))
      return Refuse(window, kBadSource, kWarningCaption, kIdSourceEdit);
  }
  for (const std::string& input : settings.Inputs) {
    if (shell::PathFileExists(input)) continue;
    if (settings.Inputs.size() == 1) return Refuse(window, kBadSource, kWarningCaption, kIdSourceEdit);
    window.MessageBox(shell::FormatText(kMissingInput.Get(), input.c_str()), kWarningCaption.Get(), kWarning);
    window.SetFocus(kIdSourceEdit);
    return 0;
  }

  if (settings.TargetFolder.empty()) return Refuse(window, kNoTarget, kTargetWarningCaption, kIdTargetEdit);
  if (shell::PathFileExists(settings.TargetFolder)) {
    if (!shell::PathIsDirectory(settings.TargetFolder))
      return Refuse(window, kTargetNotFolder, kTargetWarningCaption, kIdTargetEdit);
  } else {
    // The question shows the path as a C string would: up to its first NUL.
    const std::string question = std::string(settings.TargetFolder.c_str()) + kCreateTargetQuestion.Get();
    if (window.MessageBox(question, kTargetWarningCaption.Get(), kMbYesNo | kMbIconExclamation) != kIdYes) {
      window.SetFocus(kIdTargetEdit);
      return 0;
    }
    const int created = shell::CreateDirectoryWithParents(settings.TargetFolder);
    const bool usable = created == shell::kErrorSuccess ||
                        (created == shell::kErrorAlreadyExists && shell::PathIsDirectory(settings.TargetFolder));
    if (!usable) {
      // The focus stays where it is: the path may be right and the file system wrong.
      window.MessageBox(kCannotCreateTarget.Get(), kTargetWarningCaption.Get(), kWarning);
      return 0;
    }
  }

  if (settings.OverlayKind != 0) {
    // Whether the picture decodes is the picture renderers' test.
    if (settings.OverlayImagePath.empty())
      return Refuse(window, kNoOverlayImage, kWarningCaption, kIdOverlayImageEdit);
    if (!shell::PathFileExists(settings.OverlayImagePath))
      return Refuse(window, kBadOverlayImage, kWarningCaption, kIdOverlayImageEdit);
    return 1;
  }
  // Blanks alone are a text.
  if (settings.OverlayText.empty()) return Refuse(window, kNoOverlayText, kWarningCaption, kIdOverlayTextEdit);
  return 1;
}
