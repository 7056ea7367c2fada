// The font dialog as the user meets it: the Chinese face names the stamp's faces are known by are
// offered first, the labels' mnemonics take the keyboard to their boxes, and the sample shows the
// installed face, size and colour the stamp will be drawn with, whole at 48 points. Driven through
// the dialog's own widgets from inside its modal loop.
#include "platform/framework/font_chooser.h"
#include "platform/framework/font_dialog.h"
#include "platform/gdi/face_names.h"
#include "platform/gdi/font.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// True when a pixel of `picture` in row `y` (or column `x` when `column`) is `colour`.
bool LineHolds(const QImage& picture, int index, bool column, QRgb colour) {
  const int length = column ? picture.height() : picture.width();
  for (int i = 0; i < length; ++i) {
    const QRgb pixel = column ? picture.pixel(index, i) : picture.pixel(i, index);
    if ((pixel & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  }
  return false;
}

TEST(FrameworkFontDialog, OffersTheChineseFacesFirstAndReturnsClericalScriptDrawnWhole) {
  gdi::LOGFONT initial;
  initial.lfHeight = framework::LogFontHeightFromPoints(12);
  std::strcpy(initial.lfFaceName, "DejaVu Sans");
  CFontDialog dialog(&initial, CF_SCREENFONTS | CF_EFFECTS);
  dialog.m_cf.rgbColors = 0xFFFFFF;

  QStringList offered;
  bool alt_s_went_to_size = false;
  QString family_shown;
  QImage sample;
  QSize shown;
  bool pressed_ok = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = dynamic_cast<framework::FontChooser*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    for (int i = 0; i < chooser->face_box()->count(); ++i) offered << chooser->face_box()->itemText(i);
    // Alt+S, the size label's mnemonic, goes to the size box.
    QApplication::setActiveWindow(chooser);
    chooser->face_box()->setFocus();
    QTest::keyClick(chooser, Qt::Key_S, Qt::AltModifier);
    alt_s_went_to_size = QApplication::focusWidget() == chooser->size_box();

    // Picked from the lists as a user picks: 隶书, 48 points.
    chooser->face_box()->setCurrentIndex(chooser->face_box()->findText(QStringLiteral(u"隶书")));
    chooser->size_box()->setCurrentIndex(chooser->size_box()->findText(QStringLiteral("48")));
    family_shown = chooser->sample_face()->text();
    sample = chooser->sample();
    shown = chooser->preview()->pixmap().size();
    for (QDialogButtonBox* box : chooser->findChildren<QDialogButtonBox*>()) {
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
        ok->click();
        pressed_ok = true;
      }
    }
    if (chooser->isVisible()) chooser->reject();
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_TRUE(pressed_ok);

  // The mapped Chinese names lead the list, in the mapping's order, 隶书 among them.
  const std::vector<std::string> mapped = gdi::MappedChineseFaceNames();
  ASSERT_GE(offered.size(), static_cast<qsizetype>(mapped.size()));
  for (std::size_t i = 0; i < mapped.size(); ++i) EXPECT_EQ(offered[static_cast<qsizetype>(i)].toStdString(), mapped[i]);
  EXPECT_TRUE(offered.contains(QStringLiteral(u"隶书")));
  for (const char* name : {"宋体", "黑体", "楷体"}) EXPECT_TRUE(offered.contains(QString::fromUtf8(name))) << name;
  EXPECT_TRUE(alt_s_went_to_size);

  // What comes back is 隶书 at 48 points in white.
  EXPECT_EQ(dialog.GetFaceName(), "隶书");
  EXPECT_EQ(dialog.GetSize(), 480);
  EXPECT_EQ(dialog.GetColor(), 0xFFFFFFu);
  gdi::LOGFONT chosen;
  dialog.GetCurrentFont(&chosen);
  EXPECT_EQ(chosen.lfHeight, -64);

  // The sample names the installed family the stamp will use for 隶书 ...
  const std::string family = gdi::CreateFontIndirect(chosen)->MatchedFamily();
  ASSERT_FALSE(family.empty());
  EXPECT_TRUE(family_shown.contains(QString::fromUtf8(family.c_str()))) << family_shown.toStdString();
  // ... and is drawn in white at the full 64 pixels, whole: no white reaches its edges, and it is
  // shown whole (reduced in proportion when it is larger than the box).
  ASSERT_FALSE(sample.isNull());
  EXPECT_GT(sample.height(), 64);
  EXPECT_TRUE(LineHolds(sample, sample.height() / 2, false, qRgb(255, 255, 255)));
  for (const int row : {0, static_cast<int>(sample.height()) - 1}) EXPECT_FALSE(LineHolds(sample, row, false, qRgb(255, 255, 255))) << row;
  for (const int column : {0, static_cast<int>(sample.width()) - 1}) EXPECT_FALSE(LineHolds(sample, column, true, qRgb(255, 255, 255))) << column;
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_NEAR(static_cast<double>(shown.width()) / shown.height(), static_cast<double>(sample.width()) / sample.height(), 0.05);
}

}  // namespace
