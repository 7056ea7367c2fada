/*
 * Asks for one folder, through the current prompt hook if there is one and otherwise through Qt's
 * directory chooser, and writes the caller's string only on success.
 */
#include "platform/framework/folder_browser.h"

#include "platform/framework/internals.h"
#include "platform/framework/qt_translations.h"
#include "platform/framework/test_hook.h"
#include "platform/framework/text.h"

#include <QDir>
#include <QFileDialog>

namespace framework {

bool BrowseForFolder(CWnd* owner, const std::string& title, std::string* folder) {
  if (ScopedPromptHook* hook = ScopedPromptHook::Current()) {
    Prompt prompt;
    prompt.kind = PromptKind::kFolderBrowser;
    prompt.text = title;
    prompt.style = BIF_RETURNONLYFSDIRS;
    const PromptAnswer answer = hook->Answer(prompt);
    // An OK without a path is treated as a cancel, before the output is touched.
    if (answer.result != IDOK || answer.path.empty()) return false;
    *folder = answer.path;
    return true;
  }
  InstallQtTranslations();
  QWidget* parent = owner && owner->GetSafeHwnd() ? owner->GetSafeHwnd() : ActiveOwnerWidget();
  // The browser starts at the top of the user's own tree each time, never at the typed folder.
  const QString chosen = QFileDialog::getExistingDirectory(
      parent, ToQString(title), QDir::homePath(),
      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  // Qt reports a cancel as an empty string; returning here also matters because QDir of an empty
  // path means the current directory.
  if (chosen.isEmpty()) return false;
  *folder = ToNarrow(QDir::toNativeSeparators(QDir(chosen).absolutePath()));
  return true;
}

}  // namespace framework
