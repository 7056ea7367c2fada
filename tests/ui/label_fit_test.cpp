// The main window's static labels hold their texts whole: the ink of each text, measured with the
// label's own font and placed as the label places it, lies inside the label's box, with counters of
// seven digits and both words of the transparency label, in both interface languages; and fitting
// the labels moves no other control.
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "support/scoped_language.h"
#include "ui_fixture.h"

namespace {

using LabelFitTest = UiFixture;

// The part of `label`'s contents box that carries ink: the pixels of the drawn label that differ
// clearly from its background, in contents coordinates (empty when nothing is drawn).
QRect InkBox(QLabel& label) {
  const QImage picture = label.grab(label.contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
  const QColor background = label.palette().color(label.backgroundRole());
  QRect ink;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
              std::abs(pixel.blue() - background.blue()) >= 96)
        ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// Labels whose text is cut, as "text: measured, ink, box". The text as the label's font measures
// it (its advance and its line's height) must fit the contents box, and the drawn ink must stop
// short of the box's top, right and bottom edges: glyph strokes that reach an edge go on beyond
// it. (Left-aligned text starts at the left edge by design.)
std::vector<std::string> LabelsCut(CDialog& dlg) {
  std::vector<std::string> cut;
  for (QLabel* label : dlg.GetSafeHwnd()->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    const QFontMetrics metrics(label->font());
    const QSize measured(metrics.horizontalAdvance(label->text()), metrics.boundingRect(label->text()).height());
    const QRect ink = InkBox(*label);
    const QSize box = label->contentsRect().size();
    const bool whole = measured.width() <= box.width() && measured.height() <= box.height() && !ink.isEmpty() &&
                       ink.top() > 0 && ink.right() < box.width() - 1 && ink.bottom() < box.height() - 1;
    if (!whole) {
      cut.push_back(label->text().toStdString() + ": measured " + std::to_string(measured.width()) + "x" +
                    std::to_string(measured.height()) + ", ink " + std::to_string(ink.left()) + "," +
                    std::to_string(ink.top()) + " to " + std::to_string(ink.right()) + "," +
                    std::to_string(ink.bottom()) + ", box " + std::to_string(box.width()) + "x" +
                    std::to_string(box.height()));
    }
  }
  return cut;
}

TEST_F(LabelFitTest, EveryLabelHoldsItsTextWithSevenDigitCountersAndTheTransparencyWords) {
  for (const shell::Language language : {shell::Language::kChinese, shell::Language::kEnglish}) {
    SCOPED_TRACE(language == shell::Language::kChinese ? "Chinese" : "English");
    const ScopedLanguage scoped(language);
    CStamperDlg& dlg = OpenWindow();
    // What every control other than a text label looks like before the labels take long texts.
    std::map<QWidget*, QRect> others;
    for (QWidget* child : dlg.GetSafeHwnd()->findChildren<QWidget*>())
      if (!qobject_cast<QLabel*>(child)) others[child] = child->geometry();

    for (const int id : {IDC_FOUND_COUNT, IDC_STAMPED_COUNT, IDC_FAILED_COUNT}) dlg.SetItemText(id, "8888888");
    // The transparency label at both ends of the trackbar, as dragging it there shows them.
    for (const int position : {0, 100}) {
      SCOPED_TRACE(position);
      Item(IDC_TRANSPARENCY)->SendMessage(TBM_SETPOS, TRUE, position);
      dlg.OnHScroll(TB_THUMBPOSITION, static_cast<UINT>(position), Item(IDC_TRANSPARENCY));
      for (const std::string& text : LabelsCut(dlg)) ADD_FAILURE() << text;
    }
    for (const auto& [widget, geometry] : others) EXPECT_EQ(widget->geometry(), geometry) << widget->metaObject()->className();

    // A shorter text again keeps the box it was given by the template, at least.
    const QRect counter_box = Item(IDC_FOUND_COUNT)->GetSafeHwnd()->geometry();
    dlg.SetItemText(IDC_FOUND_COUNT, "0");
    EXPECT_LE(Item(IDC_FOUND_COUNT)->GetSafeHwnd()->width(), counter_box.width());
    EXPECT_TRUE(LabelsCut(dlg).empty());
    dlg.DestroyWindow();
  }
}

}  // namespace
