/*
 * Runs the open or save chooser and remembers the confirmed path. DoModal gets its answer from the
 * current prompt hook when there is one, and otherwise from a QFileDialog set up from the flags,
 * the converted filter, the extension and the initial name. GetFileName cuts its result from the
 * stored path and GetFileExt cuts from that name, so both follow the last confirmed run; a
 * cancelled run leaves the earlier path in place.
 */
#include "platform/framework/file_dialog.h"

#include "platform/framework/internals.h"
#include "platform/framework/qt_translations.h"
#include "platform/framework/test_hook.h"
#include "platform/framework/text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace framework {

// For example "Text|*.a; *.b|All|*.*||" splits into five fields, the last one empty, and gives
// "Text (*.a *.b);;All (*.*)".
std::string ConvertFilterForQt(const std::string& filter) {
  // "Label|patterns|Label|patterns||": pairs of fields. The "|" become the terminators of the
  // system's list, so an empty field (two "|" in a row) ends the list there.
  std::vector<std::string> fields;
  std::string field;
  for (const char c : filter) {
    if (c == '|') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // A last field without a closing "|" still counts; a label left without a partner is passed over
  // by the pair loop.
  if (!field.empty()) fields.push_back(field);
  std::string joined;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& label = fields[i];
    if (label.empty() || fields[i + 1].empty()) break;
    std::string patterns;
    std::string pattern;
    const std::string& list = fields[i + 1];
    // The index runs one past the end so that the last pattern is flushed by the same branch as
    // one ended by ";".
    for (std::size_t k = 0; k <= list.size(); ++k) {
      if (k == list.size() || list[k] == ';') {
        if (!pattern.empty()) patterns += (patterns.empty() ? "" : " ") + pattern;
        pattern.clear();
      } else if (list[k] != ' ') {
        pattern += list[k];
      }
    }
    // A list of only semicolons and blanks drops this pair but goes on to the next, unlike an
    // empty field, which ends the loop.
    if (patterns.empty()) continue;
    if (!joined.empty()) joined += ";;";
    joined += label + " (" + patterns + ")";
  }
  return joined;
}

}  // namespace framework

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd, DWORD)
    : open_(bOpenFileDialog != FALSE),
      default_ext_(lpszDefExt ? lpszDefExt : ""),
      initial_name_(lpszFileName ? lpszFileName : ""),
      flags_(dwFlags | OFN_EXPLORER),
      filter_(lpszFilter ? lpszFilter : ""),
      parent_(pParentWnd) {}

int CFileDialog::DoModal() {
  if (framework::ScopedPromptHook* hook = framework::ScopedPromptHook::Current()) {
    framework::Prompt prompt;
    prompt.kind = framework::PromptKind::kFileDialog;
    prompt.style = flags_;
    prompt.filter = filter_;
    prompt.file_name = initial_name_;
    const framework::PromptAnswer answer = hook->Answer(prompt);
    // An OK with no path counts as a cancel, so IDOK implies a non-empty path here.
    if (answer.result != IDOK || answer.path.empty()) return IDCANCEL;
    path_ = answer.path;
    return IDOK;
  }
  framework::InstallQtTranslations();
  QWidget* parent = parent_ && parent_->GetSafeHwnd() ? parent_->GetSafeHwnd()
                                                      : framework::ActiveOwnerWidget();
  QFileDialog dialog(parent);
  dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open_ && (flags_ & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
  const QString filters = framework::ToQString(framework::ConvertFilterForQt(filter_));
  if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));
  if (!default_ext_.empty()) dialog.setDefaultSuffix(framework::ToQString(default_ext_));
  if (!initial_name_.empty()) dialog.selectFile(framework::ToQString(initial_name_));
  // Qt asks before overwriting by default, so the question has to be switched off when the flag is
  // absent.
  if (!(flags_ & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  path_ = framework::ToNarrow(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
  return IDOK;
}

// "/home/a/x.tar.gz" gives "x.tar.gz"; a path without "/" is returned whole.
std::string CFileDialog::GetFileName() const {
  const std::size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// Searching the name rather than the path keeps a dot in a folder name from counting: "/a.b/c" has
// no extension, and "x.tar.gz" gives "gz".
std::string CFileDialog::GetFileExt() const {
  const std::string name = GetFileName();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
