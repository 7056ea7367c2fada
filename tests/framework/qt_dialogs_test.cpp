// Qt's own dialogs (the folder browser, the file dialog, the colour dialog of the font chooser)
// speak the interface language: their buttons and titles come from Qt's catalogue, which the
// framework loads for Chinese and takes out again for English.
#include "platform/framework/file_dialog.h"
#include "platform/framework/folder_browser.h"
#include "platform/framework/font_chooser.h"
#include "platform/framework/qt_translations.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What Qt's dialog shows, read from inside its own modal loop before it is closed.
struct Seen {
  QString title;
  QString cancel;  // the text of its cancel button
};

// Runs `open` (which shows a Qt dialog modally) and reads the dialog once it runs; the dialog is
// then rejected, so the call comes back.
Seen ReadModalDialog(const std::function<void()>& open) {
  Seen seen;
  QTimer::singleShot(0, [&seen] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) return;
    seen.title = dialog->windowTitle();
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
      if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) seen.cancel = cancel->text();
    }
    dialog->reject();
  });
  open();
  return seen;
}

struct LanguageCase {
  shell::Language language;
  const char* cancel;        // Qt's cancel button
  const char* color_title;   // the colour dialog's title
};

constexpr LanguageCase kLanguages[] = {
    {shell::Language::kChinese, "取消", "选择颜色"},
    {shell::Language::kEnglish, "Cancel", "Select Color"},
    // Back to Chinese after English: the catalogue goes in again.
    {shell::Language::kChinese, "取消", "选择颜色"},
};

TEST(FrameworkQtDialogs, FolderFileAndColourDialogsSpeakTheInterfaceLanguage) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.cancel);
    const ScopedLanguage language(c.language);

    std::string folder = "unchanged";
    const Seen browser = ReadModalDialog([&] { EXPECT_FALSE(framework::BrowseForFolder(nullptr, "选择", &folder)); });
    EXPECT_EQ(browser.title, QStringLiteral(u"选择"));
    EXPECT_EQ(browser.cancel, QString::fromUtf8(c.cancel));
    EXPECT_EQ(folder, "unchanged");

    const Seen files = ReadModalDialog([] {
      CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "All Image Files|*.PNG||");
      EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    });
    EXPECT_EQ(files.cancel, QString::fromUtf8(c.cancel));

    gdi::LOGFONT font;
    font.lfHeight = -16;
    framework::FontChooser chooser(font, 0xFFFFFF, /*effects=*/true, nullptr);
    const Seen colour = ReadModalDialog([&] { chooser.color_button()->click(); });
    EXPECT_EQ(colour.title, QString::fromUtf8(c.color_title));
    EXPECT_EQ(colour.cancel, QString::fromUtf8(c.cancel));
    EXPECT_EQ(chooser.Color(), 0xFFFFFFu);  // cancelled: the colour stays
  }
}

}  // namespace
