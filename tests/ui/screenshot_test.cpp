// The windows as drawn, in both interface languages: every caption fits its control and the
// anchor grid is square; the font dialog opens on the stamp's font with its sample whole, and Qt's
// folder browser speaks Chinese. With PICTORA_SCREENSHOT_DIR set, the drawings are also written
// there as main_window.png, about_box.png, font_dialog.png and folder_dialog.png, and
// main_window_en.png, about_box_en.png and font_dialog_en.png in English (the pictures of the
// README).
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QUrl>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "platform/framework/font_chooser.h"
#include "platform/framework/qt_translations.h"
#include "platform/gdi/font.h"
#include "support/scoped_language.h"
#include "ui/stamper_resources.h"
#include "ui_fixture.h"

namespace {

using UiLayoutTest = UiFixture;

// Captions whose text is wider than their control, as "id: text".
std::vector<std::string> ClippedCaptions(CDialog& dlg) {
  std::vector<std::string> clipped;
  for (QWidget* child : dlg.GetSafeHwnd()->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    QString text;
    QSize needed;
    if (auto* label = qobject_cast<QLabel*>(child)) {
      text = label->text();
      needed = label->sizeHint();
      if (label->hasHeightForWidth()) needed.setHeight(label->heightForWidth(label->width()));
      // A framed label's size hint adds an indent on the side it is aligned to; the text itself
      // is one line, as for the unframed ones.
      if (label->frameWidth() > 0) needed.setHeight(label->contentsRect().height());
    } else if (auto* button = qobject_cast<QPushButton*>(child)) {
      // A push button's size hint carries the style's minimum width; the text is what counts.
      text = button->text();
      const QFontMetrics metrics(button->font());
      needed = QSize(metrics.horizontalAdvance(QString(text).remove('&')) + 4, metrics.height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
      // Radio buttons and check boxes: their size hint pads the height beyond the text's.
      text = button->text();
      needed = QSize(button->sizeHint().width(), QFontMetrics(button->font()).height());
    }
    if (text.isEmpty()) continue;
    if (needed.width() > child->width() + 1 || needed.height() > child->height() + 1)
      clipped.push_back(text.toStdString() + " needs " + std::to_string(needed.width()) + "x" +
                        std::to_string(needed.height()) + " has " + std::to_string(child->width()) + "x" +
                        std::to_string(child->height()));
  }
  return clipped;
}

struct LanguageCase {
  shell::Language language;
  const char* main_window;  // the pictures' file names
  const char* about_box;
  const char* font_dialog;
  const char* target;       // what the edits show
  const char* text;
};

constexpr LanguageCase kLanguages[] = {
    {shell::Language::kChinese, "main_window.png", "about_box.png", "font_dialog.png", "/home/user/图片/旅行/水印", "Pictora 水印 © 2026"},
    {shell::Language::kEnglish, "main_window_en.png", "about_box_en.png", "font_dialog_en.png", "/home/user/Pictures/trip/stamped",
     "Pictora © 2026"},
};

void Save(const QPixmap& picture, const char* name) {
  const char* folder = std::getenv("PICTORA_SCREENSHOT_DIR");
  if (folder == nullptr || folder[0] == '\0') return;
  EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folder) + "/" + name)) << name;
}

TEST_F(UiLayoutTest, MainWindowCaptionsFitAndTheAnchorGridIsSquare) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.main_window);
    const ScopedLanguage language(c.language);
    CStamperDlg& dlg = OpenWindow();
    const std::string target = c.target;
    dlg.SetDlgItemText(IDC_SOURCE_EDIT, target.substr(0, target.rfind('/')));
    dlg.SetDlgItemText(IDC_TARGET_EDIT, target);
    dlg.SetDlgItemText(IDC_OVERLAY_TEXT, c.text);
    for (const std::string& text : ClippedCaptions(dlg)) ADD_FAILURE() << text;

    QWidget* frame = Item(1036)->GetSafeHwnd();
    EXPECT_EQ(frame->width(), frame->height());
    // The nine cells lie inside the frame.
    for (int id = IDC_ANCHOR_FIRST; id <= IDC_ANCHOR_LAST; ++id) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(frame->geometry().contains(Item(id)->GetSafeHwnd()->geometry()));
    }
    QCoreApplication::processEvents();
    Save(dlg.GetSafeHwnd()->grab(), c.main_window);
    dlg.DestroyWindow();
  }
}

TEST_F(UiLayoutTest, AboutBoxCaptionsFit) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.about_box);
    const ScopedLanguage language(c.language);
    CStamperDlg dlg;
    std::vector<std::string> clipped;
    bool drawn = false;
    framework::ScopedDialogDriver driver([&](CDialog& open) {
      if (open.GetTemplate()->id == IDD_ABOUTBOX) {
        clipped = ClippedCaptions(open);
        QCoreApplication::processEvents();
        const QPixmap picture = open.GetSafeHwnd()->grab();
        drawn = !picture.isNull();
        Save(picture, c.about_box);
        open.EndDialog(IDOK);
      } else {
        dlg.OnSysCommand(IDM_ABOUTBOX, 0);
        dlg.EndDialog(IDCANCEL);
      }
    });
    dlg.DoModal();
    EXPECT_TRUE(drawn);
    for (const std::string& text : clipped) ADD_FAILURE() << text;
  }
}

TEST_F(UiLayoutTest, FontDialogOpensOnTheStampsFontWithItsSampleWhole) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.font_dialog);
    const ScopedLanguage language(c.language);
    CStamperDlg& dlg = OpenWindow();
    // The chooser as the "字体..." button opens it: on the stamp's font (36-point 隶书) in white.
    gdi::LOGFONT font{};
    gdi::GetObject(dlg.Settings.TextFont, sizeof font, &font);
    framework::FontChooser chooser(font, dlg.Settings.TextColor, /*effects=*/true, nullptr);
    chooser.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.face_box()->currentText(), QStringLiteral(u"隶书"));
    EXPECT_EQ(chooser.face_box()->itemText(0), QStringLiteral(u"隶书"));
    // The sample is shown at its own size, whole, and names the face the stamp is drawn with.
    EXPECT_EQ(chooser.preview()->pixmap().size(), chooser.sample().size());
    EXPECT_GE(chooser.preview()->width(), chooser.sample().width());
    EXPECT_GE(chooser.preview()->height(), chooser.sample().height());
    EXPECT_TRUE(chooser.sample_face()->text().contains(
        QString::fromUtf8(gdi::CreateFontIndirect(font)->MatchedFamily().c_str())));
    Save(chooser.grab(), c.font_dialog);
    chooser.close();
    dlg.DestroyWindow();
  }
}

TEST_F(UiLayoutTest, QtFolderBrowserSpeaksChinese) {
  // A little tree of the user's pictures to browse.
  for (const char* folder : {"/图片/旅行", "/图片/水印", "/图片/家人", "/文档"}) std::filesystem::create_directories(root_ + "/home" + folder);
  ASSERT_TRUE(framework::InstallQtTranslations());
  CStamperDlg& dlg = OpenWindow();
  // The browser as the folder pickers open it: folders only, titled with the picker's question.
  QFileDialog browser(nullptr, QString::fromUtf8(kSourceTitle.Get()), QString::fromStdString(root_ + "/home/图片"));
  browser.setFileMode(QFileDialog::Directory);
  browser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
  browser.setSidebarUrls({QUrl::fromLocalFile(QString::fromStdString(root_ + "/home"))});
  browser.resize(640, 400);
  browser.show();
  QCoreApplication::processEvents();
  QString cancel;
  for (QDialogButtonBox* box : browser.findChildren<QDialogButtonBox*>())
    if (QPushButton* button = box->button(QDialogButtonBox::Cancel)) cancel = button->text();
  EXPECT_EQ(cancel, QStringLiteral(u"取消"));
  Save(browser.grab(), "folder_dialog.png");
  browser.close();
  dlg.DestroyWindow();
}

}  // namespace
