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

#include <QAbstractButton>
#include <QGroupBox>
#include <QLinearGradient>
#include <QMimeData>
#include <QPushButton>
#include <qpa/qwindowsysteminterface.h>
#include <QPainterPath>
#include <QUrl>

#include "engine/check_inputs.h"
#include "engine/stamp_pass.h"
#include "platform/framework/framework_texts.h"
#include "preview_fixture.h"
#include "support/scoped_language.h"
#include "ui/preview_texts.h"

namespace {

using PreviewTest = PreviewFixture;

// A 160 x 90 logo: a red disc on a transparent ground.
bool WriteLogo(const std::string& path) {
  // The format carries alpha, so the cleared ground stays transparent in the saved file and only
  // the disc is stamped. A new QImage holds undefined pixels until it is filled.
  QImage logo(160, 90, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setBrush(QColor(220, 30, 30));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(20, 5, 120, 80);
  // The painter has to let go of the image before the image is saved.
  painter.end();
  return logo.save(QString::fromStdString(path));
}

// The pixels where two pictures differ by more than 24 in a channel (the earlier one reduced to
// the later one's size when the window's room changed in between).
int ChangedPixels(const QImage& before, const QImage& after) {
  // Both pictures end up with the later one's size, so the loops below can read `a` with `b`'s
  // coordinates without leaving it.
  const QImage a = (before.size() == after.size() ? before : ReducedImage(before, after.width(), after.height()))
                       .convertToFormat(QImage::Format_RGB32);
  const QImage b = after.convertToFormat(QImage::Format_RGB32);
  int changed = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      // A pixel counts once however many channels changed, and a difference of exactly 24 does not
      // count.
      if (Differs(a.pixel(x, y), b.pixel(x, y))) ++changed;
    }
  return changed;
}

// One row of the table below. The steps share one pair of windows and nothing is reset between
// them, so each runs on top of what the earlier ones left.
struct SettingStep {
  const char* what;
  // Changes one setting in one of the two windows.
  std::function<void(CStamperDlg& dlg, SettingsPanel& panel, const std::string& root)> change;
  // It must match the mode the step leaves behind: Text_ for text, Image_ for a picture overlay.
  // The test does not empty the target folder, so a wrong Text_ name in a picture step could find
  // the copy of an earlier step.
  const char* copy;  // the name of the run's copy
  // How far a stamp's pixels may lie from the copy's: a glyph's edge, or the tiled grid whose
  // steps are whole pixels at either size.
  int shift = 2;
};

// The order matters. The first step changes nothing and gives the picture the second is compared
// with; every later step must alter more than 100 pixels of the preview before it. A step inserted
// or moved changes the starting point of those after it.
const SettingStep kSteps[] = {
    {"the text as typed", [](CStamperDlg&, SettingsPanel&, const std::string&) {}, "Text_a.png"},
    {"transparency",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_TRANSPARENCY))->SetPos(15);
     },
     "Text_a.png"},
    {"text",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "Wide stamp WWW");
     },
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
       // No step sets the angle again until the exact position puts it back to 0, so the sizes,
       // margin, outline, shadow and tiling in between are compared at 30 as well.
       static_cast<CButton*>(dlg.GetDlgItem(IDC_ANCHOR_CENTRE))->Click();
       dlg.SetDlgItemText(IDC_ANGLE, "30");
     },
     "Text_a.png"},
    {"size as a share of the width",
     [](CStamperDlg&, SettingsPanel& panel, const std::string&) {
       // Unit first, number second: whatever the switch of unit does to the 60 left by the earlier
       // size step, 40 is the value in force at the end.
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
       // This builds on the step before: with the stamp in the top-left cell, a new margin moves
       // it visibly.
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
    {"tiled",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       // The 8 in this row lets a stamped pixel find its match within 17 x 17 pixels, where the
       // default of 2 searches 5 x 5.
       static_cast<CButton*>(dlg.GetDlgItem(IDC_TILE))->Click();
     },
     "Text_a.png", 8},
    {"picture overlay, tiled",
     [](CStamperDlg& dlg, SettingsPanel& panel, const std::string& root) {
       // A failed ASSERT inside this lambda leaves the lambda only; the test body goes on with the
       // settings as they then stand.
       ASSERT_TRUE(WriteLogo(root + "/logo.png"));
       // Shadow and outline are taken off and the first size unit is restored, so that the logo is
       // compared plain. The tiling and the angle of 30 stay on from the earlier steps.
       panel.Shadow->setChecked(false);
       panel.OutlineWidth->setValue(0);
       panel.SizeUnit->setCurrentIndex(0);
       static_cast<CButton*>(dlg.GetDlgItem(IDC_IMAGE_MODE))->Click();
       dlg.SetDlgItemText(IDC_OVERLAY_IMAGE, root + "/logo.png");
     },
     "Image_a.png", 8},
    {"picture overlay at an exact position",
     [](CStamperDlg& dlg, SettingsPanel&, const std::string&) {
       // This choice replaces the tiling, and the angle of 0 ends the turn set at the centre cell.
       // 300 and 200 are each a quarter of the 1200 x 800 picture's sides.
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

// Each step is checked twice: against the copy that the run button writes from the same settings,
// and against the preview of the step before. The first shows that the preview is right, the
// second that the step had an effect at all.
TEST_F(PreviewTest, FollowsEachSettingAndShowsTheRunsCopyReduced) {
  PreviewWindow& preview = OpenPreview();
  SettingsPanel& panel = *preview.Panel();
  // The source picture stays the same through all steps, so one decoding serves to tell stamped
  // pixels from plain ones.
  const QImage plain_full = LoadedPicture(source_ + "/a.png");
  QImage before;
  for (const SettingStep& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.change(*dlg_, panel, root_);
    // Shown asks for a new drawing itself. The colour step relies on that, as it writes to the
    // settings directly and touches no control.
    Shown(preview);
    ASSERT_TRUE(preview.MessageText().isEmpty()) << preview.MessageText().toStdString();
    const QImage shown = preview.Picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(shown.width(), 1200);  // a reduced copy
    // The plain picture and the copy are reduced to exactly the preview's size, because DistanceOf
    // gives 1e9 for pictures of unequal size.
    const QImage plain = ReducedImage(plain_full, shown.width(), shown.height());
    const QImage real = RealCopyReduced(step.copy, shown.size());
    ASSERT_FALSE(real.isNull());
    // The order of the arguments matters for the ratio: the preview's stamped pixels are divided
    // by the copy's. With 900 in the preview and 1000 in the copy it is 0.9, which passes.
    const PictureDistance to_real = DistanceOf(shown, real, plain, step.shift);
    SCOPED_TRACE(testing::Message() << "to the copy: " << to_real.ink_mean << " over " << to_real.ink_pixels
                                    << " pixels, stamped share " << to_real.ink_ratio);
    // If neither picture held a stamp, the mean would be 0 and pass the next check, so enough
    // pixels must have been weighed. Both pictures' stamps count: 251 pixels in each make 502.
    EXPECT_GT(to_real.ink_pixels, 500);
    // The mean is per channel: 500 weighed pixels whose best matches differ by 9000 in total give
    // 9000 / 1500 = 6.
    EXPECT_LT(to_real.ink_mean, 8.0);
    // As much of the picture stamped: a thin glyph at the smaller size covers a little less.
    EXPECT_GT(to_real.ink_ratio, 0.85);
    EXPECT_LT(to_real.ink_ratio, 1.12);
    if (!before.isNull()) {
      EXPECT_GT(ChangedPixels(before, shown), 100) << "the preview did not follow";
    }
    before = shown;
  }
}

// Keys typed into the main window go in while a preview is being drawn: the worker is held in
// the middle of a drawing until the typing is done.
TEST_F(PreviewTest, MainWindowTakesInputWhileThePreviewDraws) {
  PreviewWindow& preview = OpenPreview();
  // The first drawing is finished before the gate is installed, so the one held back below is the
  // one with the new text.
  Shown(preview);
  std::promise<void> release;
  // A shared future can be copied into the hook and waited on by several drawings. Once the
  // promise is kept it stays open, so the drawing that Shown asks for at the end passes straight
  // through.
  const std::shared_future<void> gate = release.get_future().share();
  bool released = false;
  // Setting a promise's value twice throws, and this is called both by the test and by the guard,
  // so the flag lets only the first call through.
  const auto open_gate = [&] {
    if (!released) release.set_value();
    released = true;
  };
  // Declared after the promise and the flag, hence destroyed before them: when an ASSERT returns
  // early, the gate is opened while both still exist.
  struct Guard {
    std::function<void()> leave;
    ~Guard() { leave(); }  // never leaves the worker waiting, whatever fails
  } guard{open_gate};
  preview.SetBeforeRender([gate] { gate.wait(); });

  dlg_->SetDlgItemText(IDC_OVERLAY_TEXT, "A");
  preview.Refresh();
  // Without a drawing under way the typing below would prove nothing, so the test stops here if
  // none has begun.
  ASSERT_TRUE(preview.IsRendering());
  QWidget* edit = Item(IDC_OVERLAY_TEXT)->GetSafeHwnd();
  edit->setFocus();
  for (const char* key : {"B", "C"}) {
    // For capital letters Qt's key codes equal the character codes, so key[0] serves as the key; a
    // lower-case letter would not.
    QKeyEvent press(QEvent::KeyPress, key[0], Qt::NoModifier, QString::fromLatin1(key));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release_key(QEvent::KeyRelease, key[0], Qt::NoModifier, QString::fromLatin1(key));
    QApplication::sendEvent(edit, &release_key);
    // Pending events run after each key, so whatever the windows do in answer to the change
    // happens while the worker is still held.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(dlg_->GetDlgItemText(IDC_OVERLAY_TEXT), "ABC");
  static_cast<CSliderCtrl*>(dlg_->GetDlgItem(IDC_TRANSPARENCY))->SetPos(30);
  EXPECT_TRUE(preview.IsRendering()) << "the drawing was held back all along";

  // The gate must open before Shown, which would otherwise wait for the held worker until its
  // one-minute limit.
  open_gate();
  Shown(preview);
  // The preview shows what was typed meanwhile.
  const QImage shown = preview.Picture();
  const QImage real = RealCopyReduced("Text_a.png", shown.size());
  const QImage plain = ReducedImage(LoadedPicture(source_ + "/a.png"), shown.width(), shown.height());
  EXPECT_LT(DistanceOf(shown, real, plain, 2).ink_mean, 8.0);
}

// A single change made to settings that draw, and the text expected in place of the picture.
struct MessageCase {
  const char* what;
  std::function<void(CStamperDlg& dlg, const std::string& root)> change;
  std::string message;  // empty: the stamped picture is shown
};

// The message has to appear inside the preview window; a message box, which the run would use,
// counts as a failure.
TEST_F(PreviewTest, ShowsTheRunsMessageForIncompleteSettingsAsText) {
  PreviewWindow& preview = OpenPreview();
  const std::string root = root_;
  std::filesystem::create_directories(root + "/empty");
  ASSERT_TRUE(WritePicture(root + "/logo.png", 50, 30));
  {
    // This file exists and has a picture's name but no picture in it, which separates the message
    // for an unreadable overlay from the one for a missing overlay.
    std::FILE* file = std::fopen((root + "/not-a-picture.png").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("plain text", file);
    std::fclose(file);
  }
  const auto picture_mode = [](CStamperDlg& dlg, const std::string& path) {
    static_cast<CButton*>(dlg.GetDlgItem(IDC_IMAGE_MODE))->Click();
    dlg.SetDlgItemText(IDC_OVERLAY_IMAGE, path);
  };
  // Every message is read here, in the language in force at this point. The source folder of two
  // blanks expects the same message as having none, and the angle "3x" expects the framework's own
  // message about numbers.
  const MessageCase cases[] = {
      {"no source folder", [](CStamperDlg& dlg, const std::string&) { dlg.SetDlgItemText(IDC_SOURCE_EDIT, "  "); },
       kNoSource.Get()},
      {"a source folder that does not exist",
       [](CStamperDlg& dlg, const std::string& r) { dlg.SetDlgItemText(IDC_SOURCE_EDIT, r + "/missing"); },
       kBadSource.Get()},
      {"no text", [](CStamperDlg& dlg, const std::string&) { dlg.SetDlgItemText(IDC_OVERLAY_TEXT, ""); },
       kNoOverlayText.Get()},
      {"no overlay picture", [&](CStamperDlg& dlg, const std::string&) { picture_mode(dlg, ""); },
       kNoOverlayImage.Get()},
      {"an overlay picture that does not exist",
       [&](CStamperDlg& dlg, const std::string& r) { picture_mode(dlg, r + "/missing.png"); },
       kBadOverlayImage.Get()},
      {"an overlay picture that does not decode",
       [&](CStamperDlg& dlg, const std::string& r) { picture_mode(dlg, r + "/not-a-picture.png"); },
       kOverlayUnreadableText.Get()},
      {"a malformed angle", [](CStamperDlg& dlg, const std::string&) { dlg.SetDlgItemText(IDC_ANGLE, "3x"); },
       framework::kNumberMessage.Get()},
      {"a folder without pictures",
       [](CStamperDlg& dlg, const std::string& r) { dlg.SetDlgItemText(IDC_SOURCE_EDIT, r + "/empty"); },
       kPreviewNoPicture.Get()},
      // The preview writes nothing: the target folder plays no part in it.
      {"no target folder", [](CStamperDlg& dlg, const std::string&) { dlg.SetDlgItemText(IDC_TARGET_EDIT, ""); }, ""},
      {"a picture overlay", [&](CStamperDlg& dlg, const std::string& r) { picture_mode(dlg, r + "/logo.png"); }, ""},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // From settings that draw, change one thing.
    static_cast<CButton*>(Item(IDC_TEXT_MODE))->Click();
    // The overlay picture's path is not put back: the cases that start in text mode do without it,
    // and each picture case writes its own.
    dlg_->SetDlgItemText(IDC_SOURCE_EDIT, source_);
    dlg_->SetDlgItemText(IDC_TARGET_EDIT, target_);
    dlg_->SetDlgItemText(IDC_OVERLAY_TEXT, "Pictora");
    dlg_->SetDlgItemText(IDC_ANGLE, "0");
    c.change(*dlg_, root);
    // Cleared after the change, so that the prompts checked below come from the drawing alone.
    hook_.Clear();
    Shown(preview);
    EXPECT_EQ(preview.MessageText().toStdString(), c.message);
    // Picture and message exclude each other: the picture must be null exactly when a message is
    // expected.
    EXPECT_EQ(preview.Picture().isNull(), !c.message.empty());
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(hook_.Prompts().empty()) << "a message box was shown: " << hook_.Prompts().front().text;
  }
}

// The cases form one walk through the folder, each starting at the picture where the one before it
// stopped, so they cannot be reordered or run singly.
TEST_F(PreviewTest, StepsThroughTheFolderAndShowsADroppedPicture) {
  PreviewWindow& preview = OpenPreview();
  ASSERT_TRUE(WritePicture(source_ + "/c.png", 400, 300));
  {
    std::FILE* file = std::fopen((source_ + "/b.png").c_str(), "w");  // no picture: passed over
    ASSERT_NE(file, nullptr);
    std::fputs("plain text", file);
    std::fclose(file);
  }
  ASSERT_TRUE(WritePicture(root_ + "/dropped.png", 500, 100));
  // Keys as the desktop sends them, to the window that has the focus (a button of the panel).
  preview.activateWindow();
  // A focused button normally uses the arrow keys to move the focus, so the keys below also show
  // that the window gets them for stepping.
  preview.Panel()->SaveButton->setFocus();
  // With synchronous delivery the window has handled the key when the call returns, so Shown can
  // follow at once.
  const auto press = [&](int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(preview.windowHandle(), type,
                                                                                        key, Qt::NoModifier);
  };
  // The mime data lives on this stack frame and serves both events, which are sent directly and
  // handled before the function returns.
  const auto drop = [&](const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // As the desktop delivers a drop: the drag enters the window (which takes it), then drops.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &event);
  };
  struct StepCase {
    const char* what;
    std::function<void()> act;
    const char* info;  // how the info line begins
  };
  // Only a.png and c.png can be shown, so two steps to the right lead back to a.png. The dropped
  // file lies outside the source folder, and a step left from it lands on a.png. The pattern in
  // the last case turns number 1 and stem "a" into 1-a.webp.
  const StepCase cases[] = {
      {"the first picture", [] {}, "Text_a.png — 1200 × 800"},
      {"right: the next picture", [&] { press(Qt::Key_Right); }, "Text_c.png — 400 × 300"},
      {"right from the last: the first", [&] { press(Qt::Key_Right); }, "Text_a.png — 1200 × 800"},
      {"left from the first: the last", [&] { press(Qt::Key_Left); }, "Text_c.png — 400 × 300"},
      {"a picture dropped", [&] { drop(root_ + "/dropped.png"); }, "Text_dropped.png — 500 × 100"},
      {"left from there: back in the folder", [&] { press(Qt::Key_Left); }, "Text_a.png — 1200 × 800"},
      {"a name pattern and format", [&] {
         preview.Panel()->Format->setCurrentText("webp");
         preview.Panel()->NamePattern->setText("{n}-{stem}.{ext}");
       }, "1-a.webp — 1200 × 800"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    Shown(preview);
    EXPECT_TRUE(preview.MessageText().isEmpty()) << preview.MessageText().toStdString();
    // The length is taken in characters after decoding, not in bytes: "Text_a.png — 1200 × 800"
    // has 23 characters but 26 bytes in UTF-8.
    EXPECT_EQ(preview.InfoText().left(QString::fromUtf8(c.info).size()).toStdString(), c.info);
  }
  // 100 %: the copy's own pixels.
  preview.SetFullSize(true);
  Shown(preview);
  EXPECT_EQ(preview.Picture().size(), QSize(1200, 800));
}

// A landscape drawn for the pictures of the README: sky, sun, hills and a lake.
bool WriteLandscape(const std::string& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The gradient ends at 60 % of the height, and below that its last colour goes on. The fill
  // covers the whole image, which a new QImage needs.
  QLinearGradient sky(0, 0, 0, height * 0.6);
  sky.setColorAt(0, QColor(70, 130, 200));
  sky.setColorAt(1, QColor(250, 200, 150));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 235, 170));
  painter.drawEllipse(QPointF(width * 0.7, height * 0.3), height * 0.08, height * 0.08);
  // Heights are shares measured from the top, so a peak is the smaller number. The second hill is
  // painted over the first.
  const struct {
    double base, peak, shift;
    QColor colour;
  } kHills[] = {{0.62, 0.32, 0.1, QColor(90, 110, 140)}, {0.7, 0.45, 0.55, QColor(60, 100, 80)}};
  for (const auto& hill : kHills) {
    // Inside this loop the name hides the file's path; the save at the end uses the parameter
    // again.
    QPainterPath path(QPointF(0, height * hill.base));
    // The step is an integer division, so the width must be at least 40 for x to advance; 1600
    // gives steps of 40. The squared sine runs from 0 at the base to 1 at the peak: in a 1600 x
    // 1000 picture the first hill peaks at x = 640, y = 320.
    for (int x = 0; x <= width; x += width / 40)
      path.lineTo(x, height * (hill.base - (hill.base - hill.peak) *
                                              std::pow(std::sin(3.14159 * (x / double(width) + hill.shift)), 2)));
    // The outline runs on through the two bottom corners, so that everything under the curve is
    // filled.
    path.lineTo(width, height);
    path.lineTo(0, height);
    painter.setBrush(hill.colour);
    painter.drawPath(path);
  }
  QLinearGradient lake(0, height * 0.75, 0, height);
  lake.setColorAt(0, QColor(80, 130, 170));
  lake.setColorAt(1, QColor(30, 60, 90));
  // Painted last, the lake covers the feet of both hills; at a height of 1000 it reaches from 780
  // to the bottom.
  painter.fillRect(QRectF(0, height * 0.78, width, height * 0.22), lake);
  painter.end();
  return image.save(QString::fromStdString(path));
}

// True if any character lies in U+3000 to U+9FFF, which takes in CJK punctuation and kana as well
// as the common ideographs. Empty text gives false.
bool HasChinese(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) return true;
  return false;
}

// The window as a user sees it, in both languages: every caption fits its control, the English
// window shows no Chinese, and with PICTORA_SCREENSHOT_DIR set the drawings are written there as
// preview_window.png and preview_window_en.png (the pictures of the README).
TEST_F(PreviewTest, CaptionsFitInBothLanguages) {
  struct LanguageCase {
    shell::Language language;
    const char* picture;
    const char* text;
  };
  constexpr LanguageCase kLanguages[] = {{shell::Language::kChinese, "preview_window.png", "Pictora 水印 © 2026"},
                                         {shell::Language::kEnglish, "preview_window_en.png", "Pictora © 2026"}};
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.picture);
    // Set before the windows are opened, so that they are built in this language, and given back
    // only after the window is destroyed at the end of the round.
    const ScopedLanguage language(c.language);
    PreviewWindow& preview = OpenPreview();
    // This replaces the 1200 x 800 picture that OpenPreview has just written under the same name.
    ASSERT_TRUE(WriteLandscape(source_ + "/a.png", 1600, 1000));
    dlg_->SetDlgItemText(IDC_OVERLAY_TEXT, c.text);
    static_cast<CSliderCtrl*>(Item(IDC_TRANSPARENCY))->SetPos(20);
    Button(IDC_ANCHOR_LAST)->Click();
    SettingsPanel& panel = *preview.Panel();
    panel.SizeUnit->setCurrentIndex(1);
    panel.Size->setValue(35);
    panel.MarginUnit->setCurrentIndex(1);
    panel.Margin->setValue(4);
    panel.OutlineWidth->setValue(2);
    panel.Shadow->setChecked(true);
    panel.ShadowX->setValue(4);
    panel.ShadowY->setValue(4);
    panel.ShadowBlur->setValue(6);
    preview.resize(900, 900);
    // The new size takes effect before the drawing is asked for, so the picture is made for the
    // enlarged window.
    QCoreApplication::processEvents();
    Shown(preview);
    ASSERT_FALSE(preview.Picture().isNull()) << preview.MessageText().toStdString();
    // The layout takes the texts the preview set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // Text is gathered by kind of widget. Kinds not named here, such as spin boxes and line edits,
    // leave it empty and are passed over.
    for (QWidget* child : preview.findChildren<QWidget*>()) {
      if (!child->isVisible()) continue;
      QString text;
      if (auto* label = qobject_cast<QLabel*>(child)) text = label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
      if (auto* group = qobject_cast<QGroupBox*>(child)) text = group->title();
      if (auto* box = qobject_cast<QComboBox*>(child)) text = box->currentText();
      if (text.isEmpty()) continue;
      SCOPED_TRACE(text.toStdString());
      if (c.language == shell::Language::kEnglish) {
        EXPECT_FALSE(HasChinese(text));
      }
      // A wrapping label may be narrower than its text on one line, so its width is not measured;
      // the check for Chinese above still covers it.
      if (qobject_cast<QLabel*>(child) != nullptr && static_cast<QLabel*>(child)->wordWrap()) continue;
      // The ampersand marks the shortcut letter and is not drawn: "&Save" is measured as "Save".
      const int needed = child->fontMetrics().horizontalAdvance(QString(text).remove('&'));
      EXPECT_LE(needed, child->width()) << "clipped";
      EXPECT_LE(child->fontMetrics().height(), child->height()) << "clipped";
    }
    const QPixmap picture = preview.grab();
    ASSERT_FALSE(picture.isNull());
    // An unset or empty variable writes nothing. The folder must exist already, as saving does not
    // create it.
    if (const char* folder = std::getenv("PICTORA_SCREENSHOT_DIR"); folder != nullptr && folder[0] != '\0') {
      EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folder) + "/" + c.picture));
    }
    // The next round opens a main window of its own.
    dlg_->DestroyWindow();
  }
}

// While the main window runs its modal loop, the preview still takes clicks as the desktop
// delivers them.
TEST_F(PreviewTest, TakesInputWhileTheMainWindowRunsModally) {
  const std::string source = root_ + "/source";
  std::filesystem::create_directories(source);
  ASSERT_TRUE(WritePicture(source + "/a.png", 300, 200));
  ASSERT_TRUE(WritePicture(source + "/b.png", 160, 120));
  CStamperDlg dlg;
  std::string first, second;
  // The driver acts inside DoModal's loop, so everything up to EndDialog happens while the main
  // window is modal. The texts are kept in the outer variables and compared after the loop has
  // ended.
  framework::ScopedDialogDriver driver([&](CDialog&) {
    dlg.SetDlgItemText(IDC_SOURCE_EDIT, source);
    dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "Pictora");
    PressKey(dlg.GetDlgItem(IDC_SOURCE_EDIT), Qt::Key_F5);
    PreviewWindow* preview = dlg.OnPreview();
    Shown(*preview);
    first = preview->InfoText().toStdString();
    QPushButton* next = nullptr;
    // The button is found by its caption, so changing that character means changing it here too.
    for (QPushButton* button : preview->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("›")) next = button;
    ASSERT_NE(next, nullptr);
    // The click goes to the preview's window, not to the button, so it needs window coordinates.
    // On this way it passes Qt's check for windows blocked by a modal one, which a direct call of
    // the button's click would go round.
    const QPointF local = next->mapTo(preview, next->rect().center());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
          preview->windowHandle(), local, preview->mapToGlobal(local.toPoint()),
          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, type);
    }
    Shown(*preview);
    second = preview->InfoText().toStdString();
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  // Both pictures are small enough to be shown at their own size, hence 100 %.
  EXPECT_EQ(first, "Text_a.png — 300 × 200 像素（显示 100%）");
  EXPECT_EQ(second, "Text_b.png — 160 × 120 像素（显示 100%）");
}

// The windows' preview windows (at most one is expected).
std::vector<PreviewWindow*> PreviewsOf(CStamperDlg& dlg) {
  // The search goes through all levels of child widgets, so a second preview made by mistake would
  // show up in the list's length.
  std::vector<PreviewWindow*> previews;
  for (QWidget* child : dlg.GetSafeHwnd()->findChildren<QWidget*>())
    if (auto* preview = dynamic_cast<PreviewWindow*>(child)) previews.push_back(preview);
  return previews;
}

TEST_F(PreviewTest, OpensFromTheSystemMenuAndF5) {
  CStamperDlg& dlg = OpenWindow();
  CMenu* menu = dlg.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = menu->GetMenuItemCount();
  // The checks below count back from the end. With 12 entries, the separators are at 7 and 9, the
  // preview between them at 8, and About at 11.
  ASSERT_GE(count, 5);
  // Its own group just before the group of the help entry and About, which stays last.
  EXPECT_EQ(menu->Items()[count - 5].flags & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(menu->GetMenuItemID(count - 4), IDM_PREVIEW);
  EXPECT_EQ(menu->GetMenuString(count - 4), "预览效果(&P)...");
  EXPECT_EQ(menu->Items()[count - 3].flags & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(menu->GetMenuItemID(count - 1), IDM_ABOUTBOX);
  EXPECT_TRUE(PreviewsOf(dlg).empty());

  // F5 as the desktop delivers it to the main window.
  dlg.GetSafeHwnd()->activateWindow();
  // The activation has to be processed first, so that F5 meets an active main window.
  QCoreApplication::processEvents();
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        dlg.GetSafeHwnd()->windowHandle(), type, Qt::Key_F5, Qt::NoModifier);
  ASSERT_EQ(PreviewsOf(dlg).size(), 1u);
  PreviewWindow* preview = PreviewsOf(dlg).front();
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->windowTitle().toStdString(), "预览");
  EXPECT_FALSE(preview->isModal());

  // Closed and opened again from the menu: the same window, shown again.
  preview->close();
  // The system uses the low four bits of such a command itself, so the entry must be recognised
  // with them set.
  dlg.OnSysCommand(IDM_PREVIEW | 0x3, 0);
  ASSERT_EQ(PreviewsOf(dlg).size(), 1u);
  // The pointer taken before closing is compared: closing must only hide the window, and reopening
  // must not make another.
  EXPECT_EQ(PreviewsOf(dlg).front(), preview);
  EXPECT_TRUE(preview->isVisible());
}

// The picture decoded and reduced for one drawing serves the next while its file is unchanged;
// a file replaced in between is decoded again.
TEST_F(PreviewTest, ADrawingAfterTheFileChangedDecodesItAgain) {
  const std::string source = root_ + "/source", scratch = root_ + "/scratch";
  std::filesystem::create_directories(source);
  std::filesystem::create_directories(scratch);
  ASSERT_TRUE(WritePicture(source + "/a.png", 640, 480));
  // The job holds only a pointer to the cache, so the cache has to outlive the drawings; all three
  // share it.
  PreviewCache cache;
  PreviewJob job;
  job.Settings.SourceFolder = source;
  job.Settings.OverlayText = "Pictora";
  job.ScratchFolder = scratch;
  job.Cache = &cache;
  job.MaxWidth = 320;
  job.MaxHeight = 320;
  const PreviewResult first = RenderPreview(job);
  ASSERT_EQ(first.Message, "");
  // Width tells the full size of the picture, not that of the drawing, which is limited to 320.
  EXPECT_EQ(first.Width, 640);
  job.Settings.Transparency = 0;  // only the settings change: the reduced copy is reused
  const PreviewResult second = RenderPreview(job);
  ASSERT_EQ(second.Message, "");
  EXPECT_EQ(second.Picture.size(), first.Picture.size());
  EXPECT_GT(ChangedPixels(first.Picture, second.Picture), 50);
  // Another size and another colour: a reused old copy would fail on the measurements as well as
  // on the pixels.
  ASSERT_TRUE(WritePicture(source + "/a.png", 300, 500, QColor(200, 30, 30)));
  const PreviewResult third = RenderPreview(job);
  ASSERT_EQ(third.Message, "");
  EXPECT_EQ(third.Width, 300);
  EXPECT_EQ(third.Height, 500);
  const QImage plain = ReducedImage(LoadedPicture(source + "/a.png"), third.Picture.width(), third.Picture.height());
  // Only the stamp may differ from the plain new picture, and it must cover less than a quarter of
  // it. In a drawing of 192 x 320 that allows fewer than 15360 pixels.
  EXPECT_LT(ChangedPixels(plain, third.Picture), third.Picture.width() * third.Picture.height() / 4)
      << "the new picture under the stamp";
}

}  // namespace
