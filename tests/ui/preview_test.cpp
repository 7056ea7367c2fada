// The preview window: it follows every setting of both windows, shows what a run would make
// (the real run's copy reduced, within a small tolerance), leaves the main window free while it
// draws, and shows the run's own message where the settings are incomplete.
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <future>

#include "engine/check_inputs.h"
#include "preview_fixture.h"

namespace {

using PreviewTest = PreviewFixture;

// A 160 x 90 logo: a red disc on a transparent ground.
bool WriteLogo(const std::string& path) {
  QImage logo(160, 90, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setBrush(QColor(220, 30, 30));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(20, 5, 120, 80);
  painter.end();
  return logo.save(QString::fromStdString(path));
}

// The pixels where two pictures differ by more than 24 in a channel (the earlier one reduced to
// the later one's size when the window's room changed in between).
int ChangedPixels(const QImage& before, const QImage& after) {
  const QImage a = (before.size() == after.size() ? before : ReducedImage(before, after.width(), after.height()))
                       .convertToFormat(QImage::Format_RGB32);
  const QImage b = after.convertToFormat(QImage::Format_RGB32);
  int changed = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
      if (std::abs(qRed(u) - qRed(v)) > 24 || std::abs(qGreen(u) - qGreen(v)) > 24 || std::abs(qBlue(u) - qBlue(v)) > 24)
        ++changed;
    }
  return changed;
}

struct SettingStep {
  const char* what;
  // Changes one setting in one of the two windows.
  std::function<void(CStamperDlg& dlg, SettingsPanel& panel, const std::string& root)> change;
  const char* copy;  // the name of the run's copy
  // How far a stamp's pixels may lie from the copy's: a glyph's edge, or the tiled grid whose
  // steps are whole pixels at either size.
  int shift = 2;
};

const SettingStep kSteps[] = {
    {"the text as typed", [](CStamperDlg&, SettingsPanel&, const std::string&) {}, "Text_a.png"},
    {"transparency",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_TRANSPARENCY))->SetPos(15);
     },
     "Text_a.png"},
    {"text", [](CStamperDlg& dlg, SettingsPanel&, const std::string&) { dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "Wide stamp WWW"); },
     "Text_a.png"},
    {"anchor cell",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       static_cast<CButton*>(dlg.GetDlgItem(IDC_ANCHOR_LAST))->Click();
     },
     "Text_a.png"},
    {"font size in points", [](CStamperDlg&, SettingsPanel& panel, const std::string&) { panel.Size->setValue(60); },
     "Text_a.png"},
    {"colour (as the font dialog sets it)",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) { dlg.Settings.TextColor = gdi::RGB(230, 20, 20); },
     "Text_a.png"},
    {"angle at the centre cell",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       static_cast<CButton*>(dlg.GetDlgItem(IDC_ANCHOR_CENTRE))->Click();
       dlg.SetDlgItemText(IDC_ANGLE, "30");
     },
     "Text_a.png"},
    {"size as a share of the width",
     [](CStamperDlg&, SettingsPanel& panel, const std::string&) {
       panel.SizeUnit->setCurrentIndex(1);
       panel.Size->setValue(40);
     },
     "Text_a.png"},
    {"top-left cell",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       static_cast<CButton*>(dlg.GetDlgItem(IDC_ANCHOR_FIRST))->Click();
     },
     "Text_a.png"},
    {"margin as a share of the shorter side",
     [](CStamperDlg&, SettingsPanel& panel, const std::string&) {
       panel.MarginUnit->setCurrentIndex(1);
       panel.Margin->setValue(10);
     },
     "Text_a.png"},
    {"outline",
     [](CStamperDlg&, SettingsPanel& panel, const std::string&) {
       panel.OutlineColor->setText("102030");
       panel.OutlineWidth->setValue(6);
     },
     "Text_a.png"},
    {"shadow",
     [](CStamperDlg&, SettingsPanel& panel, const std::string&) {
       panel.ShadowX->setValue(8);
       panel.ShadowY->setValue(6);
       panel.ShadowBlur->setValue(3);
       panel.Shadow->setChecked(true);
     },
     "Text_a.png"},
    {"tiled", [](CStamperDlg& dlg, SettingsPanel&, const std::string&) { static_cast<CButton*>(dlg.GetDlgItem(IDC_TILE))->Click(); },
     "Text_a.png", 8},
    {"picture overlay, tiled",
     [](CStamperDlg& dlg, SettingsPanel& panel, const std::string& root) {
       ASSERT_TRUE(WriteLogo(root + "/logo.png"));
       panel.Shadow->setChecked(false);
       panel.OutlineWidth->setValue(0);
       panel.SizeUnit->setCurrentIndex(0);
       static_cast<CButton*>(dlg.GetDlgItem(IDC_IMAGE_MODE))->Click();
       dlg.SetDlgItemText(IDC_OVERLAY_IMAGE, root + "/logo.png");
     },
     "Image_a.png", 8},
    {"picture overlay at an exact position",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       static_cast<CButton*>(dlg.GetDlgItem(IDC_EXACT))->Click();
       dlg.SetDlgItemText(IDC_EXACT_X, "300");
       dlg.SetDlgItemText(IDC_EXACT_Y, "200");
       dlg.SetDlgItemText(IDC_ANGLE, "0");
     },
     "Image_a.png"},
    {"picture overlay with an outline",
     [](CStamperDlg&, SettingsPanel& panel, const std::string&) { panel.OutlineWidth->setValue(12); },
     "Image_a.png"},
};

TEST_F(PreviewTest, FollowsEachSettingAndShowsTheRunsCopyReduced) {
  PreviewWindow& preview = OpenPreview();
  SettingsPanel& panel = *preview.Panel();
  const QImage plain_full = LoadedPicture(source_ + "/a.png");
  QImage before;
  for (const SettingStep& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.change(*dlg_, panel, root_);
    Shown(preview);
    ASSERT_TRUE(preview.MessageText().isEmpty()) << preview.MessageText().toStdString();
    const QImage shown = preview.Picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(shown.width(), 1200);  // a reduced copy
    const QImage plain = ReducedImage(plain_full, shown.width(), shown.height());
    const QImage real = RealCopyReduced(step.copy, shown.size());
    ASSERT_FALSE(real.isNull());
    const PictureDistance to_real = DistanceOf(shown, real, plain, step.shift);
    SCOPED_TRACE(testing::Message() << "to the copy: " << to_real.ink_mean << " over " << to_real.ink_pixels
                                    << " pixels, stamped share " << to_real.ink_ratio);
    EXPECT_GT(to_real.ink_pixels, 500);
    EXPECT_LT(to_real.ink_mean, 8.0);
    // As much of the picture stamped: a thin glyph at the smaller size covers a little less.
    EXPECT_GT(to_real.ink_ratio, 0.85);
    EXPECT_LT(to_real.ink_ratio, 1.12);
    if (!before.isNull()) EXPECT_GT(ChangedPixels(before, shown), 100) << "the preview did not follow";
    before = shown;
  }
}

}  // namespace
