// The two windows as drawn, in both interface languages: every caption fits its control and the
// anchor grid is square. With PICTORA_SCREENSHOT_DIR set, the drawings are also written there as
// main_window.png and about_box.png, and main_window_en.png and about_box_en.png in English (the
// pictures of the README).
#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "support/scoped_language.h"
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
  const char* target;       // what the edits show
  const char* text;
};

constexpr LanguageCase kLanguages[] = {
    {shell::Language::kChinese, "main_window.png", "about_box.png", "/home/user/图片/旅行/水印", "Pictora 水印 © 2026"},
    {shell::Language::kEnglish, "main_window_en.png", "about_box_en.png", "/home/user/Pictures/trip/stamped",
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

}  // namespace
