/*
 * Drives the framework's message boxes, its folder, font and file dialogs and its application
 * entry, and checks both what they return and what they ask. In most tests a ScopedPromptHook
 * stands in for the user: answers are queued before the prompts that use them up in order, and
 * each prompt is recorded for checks afterwards. Two tests work without a hook: one presses the
 * buttons of a real QMessageBox from inside its modal loop, the other sets the font chooser's
 * widgets directly without running it. The font tests share one starting font and one comparison
 * of font descriptions.
 */
#include "platform/framework/font_chooser.h"
#include "platform/framework/font_sample.h"
#include "platform/framework/framework_texts.h"
#include "platform/framework/test_hook.h"
#include "test_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace framework_test;

// The negative height is a character height in pixels: 48 pixels at 96 dpi are 48 * 72 / 96 = 36
// points, the size the chooser must open on. The weight is left unset, and the chooser test relies
// on it being 0.
gdi::LOGFONT ClericalFont() {
  gdi::LOGFONT font;
  font.lfHeight = -48;
  font.lfCharSet = gdi::DEFAULT_CHARSET;
  std::strcpy(font.lfFaceName, "隶书");
  return font;
}

// How many pixels of `picture` are exactly `colour`.
int PixelsOf(const QImage& picture, QRgb colour) {
  // Masking with 0xFFFFFF drops the alpha byte, so only red, green and blue are compared. The
  // match is exact: blended pixels at the edges of smoothed glyphs do not count.
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return count;
}

// The face name is compared as a string, so bytes after its terminator cannot make two equal fonts
// differ.
bool SameFont(const gdi::LOGFONT& a, const gdi::LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
         a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         std::strcmp(a.lfFaceName, b.lfFaceName) == 0;
}

TEST(FrameworkPrompts, MessageBoxesAreAnsweredAndRecorded) {
  framework::ScopedPromptHook hook;
  // Only the first box has an answer waiting; the five after it meet an empty queue.
  hook.Queue(framework::PromptAnswer::Button(IDYES));
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());

  EXPECT_EQ(dialog.MessageBox("/tmp/x\n\n路径不存在，是否新建？", "Stampora -\t警告",
                              MB_YESNO | MB_ICONEXCLAMATION),
            IDYES);
  // With the queue empty: OK boxes answer IDOK, Yes/No boxes IDNO.
  EXPECT_EQ(dialog.MessageBox("完成", "消息", MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(dialog.MessageBox("再来？", "消息", MB_YESNO), IDNO);
  // No caption of its own: the application name; type 0 stays without an icon.
  EXPECT_EQ(dialog.MessageBox("GetExporterFilter调用失败！"), IDOK);
  // The framework's own box adds the exclamation icon to a plain OK box.
  EXPECT_EQ(AfxMessageBox("程序出现异常错误，请与作者联系。\n出错代码：01", 0, 0), IDOK);
  EXPECT_EQ(AfxMessageBox("问题", MB_YESNO), IDNO);

  // Prompts are in the order asked, whether a queued answer or a default closed them, so index 0
  // is the first Yes/No box and index 5 the last AfxMessageBox.
  const std::vector<framework::Prompt>& asked = hook.Prompts();
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0].text, "/tmp/x\n\n路径不存在，是否新建？");
  EXPECT_EQ(asked[0].caption, "Stampora -\t警告");
  // MB_YESNO (4) plus MB_ICONEXCLAMATION (48).
  EXPECT_EQ(asked[0].style, 52u);
  EXPECT_EQ(asked[1].style, 64u);
  EXPECT_EQ(asked[3].caption, framework::ApplicationName());
  EXPECT_EQ(asked[3].style, 0u);
  EXPECT_EQ(asked[4].caption, framework::ApplicationName());
  // The call passed type 0, so the 48 is the icon AfxMessageBox added. MessageBox with type 0, at
  // index 3, stays 0.
  EXPECT_EQ(asked[4].style, 48u);
  // A Yes/No box without an icon gets the question mark from AfxMessageBox, not the exclamation
  // mark.
  EXPECT_EQ(asked[5].style, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(framework::ApplicationName(), "test_framework");
  dialog.DestroyWindow();
}

// No hook is alive here, so MessageBox opens a real QMessageBox and blocks until it is closed.
TEST(FrameworkPrompts, UnhookedMessageBoxShowsTheTextCaptionIconAndButtons) {
  struct Case {
    UINT type;
    const char* press;  // caption of the button to press
    int result;
    QMessageBox::Icon icon;
  };
  static const Case kCases[] = {
      {MB_YESNO | MB_ICONEXCLAMATION, "是(&Y)", IDYES, QMessageBox::Warning},
      {MB_YESNO | MB_ICONEXCLAMATION, "否(&N)", IDNO, QMessageBox::Warning},
      {MB_OK | MB_ICONINFORMATION, "确定", IDOK, QMessageBox::Information},
      {MB_OK, "确定", IDOK, QMessageBox::NoIcon},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.press);
    // Filled while the box is open and checked after MessageBox has returned.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Acts from inside the box's own modal loop, once it runs.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A failed ASSERT inside the lambda leaves only the lambda, not the test.
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QString::fromUtf8(c.press)) button->click();
      }
      // Closes the box if no button had the expected caption; otherwise the modal loop would keep
      // the test waiting.
      if (box->isVisible()) box->done(QMessageBox::Cancel);
    });
    // A CWnd that was never created can still show a box.
    CWnd no_window;
    EXPECT_EQ(no_window.MessageBox("路径不存在，是否新建？", "Stampora -\t警告", c.type), c.result);
    EXPECT_EQ(title, QStringLiteral(u"Stampora -\t警告"));
    EXPECT_EQ(text, QStringLiteral(u"路径不存在，是否新建？"));
    EXPECT_EQ(icon, c.icon);
  }
}

TEST(FrameworkPrompts, FolderBrowserTakesTheChosenPathOnlyOnOk) {
  framework::ScopedPromptHook hook;
  hook.Queue(framework::PromptAnswer::Cancel());
  hook.Queue(framework::PromptAnswer::Path("/home/user/图片"));
  // The leading spaces show that a cancelled browse leaves the string exactly as it was, without
  // even trimming it.
  std::string folder = "  typed by hand";
  EXPECT_FALSE(framework::BrowseForFolder(nullptr, "请选择待处理图片所在的文件夹：", &folder));
  EXPECT_EQ(folder, "  typed by hand");
  EXPECT_TRUE(framework::BrowseForFolder(nullptr, "请选择待处理图片所在的文件夹：", &folder));
  EXPECT_EQ(folder, "/home/user/图片");
  // The cancelled browse is recorded too.
  ASSERT_EQ(hook.Prompts().size(), 2u);
  EXPECT_EQ(hook.Prompts()[0].kind, framework::PromptKind::kFolderBrowser);
  EXPECT_EQ(hook.Prompts()[0].text, "请选择待处理图片所在的文件夹：");
}

TEST(FrameworkPrompts, FontDialogOpensOnTheInitialFontAndReturnsTheChoice) {
  framework::ScopedPromptHook hook;
  const gdi::LOGFONT initial = ClericalFont();
  // Differs from the initial font in height, weight and underline, so a dialog that handed back
  // its initial font would fail the comparison below.
  gdi::LOGFONT chosen = initial;
  chosen.lfHeight = -32;
  chosen.lfWeight = gdi::FW_BOLD;
  chosen.lfUnderline = 1;
  hook.Queue(framework::PromptAnswer::Cancel());
  // Colours are in COLORREF order, with red in the lowest byte: 0x0000FF is red.
  hook.Queue(framework::PromptAnswer::Font(chosen, 0x0000FF));

  CFontDialog cancelled(&initial, CF_SCREENFONTS | CF_EFFECTS);
  cancelled.m_cf.rgbColors = 0xFFFFFF;
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  gdi::LOGFONT unchanged;
  cancelled.GetCurrentFont(&unchanged);
  EXPECT_TRUE(SameFont(unchanged, initial));
  EXPECT_EQ(cancelled.GetColor(), 0xFFFFFFu);

  CFontDialog dialog(&initial, CF_SCREENFONTS | CF_EFFECTS);
  dialog.m_cf.rgbColors = 0xFFFFFF;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  gdi::LOGFONT result;
  dialog.GetCurrentFont(&result);
  EXPECT_TRUE(SameFont(result, chosen));
  EXPECT_EQ(dialog.GetColor(), 0x0000FFu);
  // The size is in tenths of a point: 32 pixels * 72 / 96 = 24 points, so 240.
  EXPECT_EQ(dialog.GetSize(), 240);

  ASSERT_EQ(hook.Prompts().size(), 2u);
  const framework::Prompt& asked = hook.Prompts()[1];
  EXPECT_EQ(asked.kind, framework::PromptKind::kFontDialog);
  // The prompt carries the font the dialog opened on, not the one chosen in it.
  EXPECT_TRUE(SameFont(asked.font, initial));
  EXPECT_EQ(asked.color, 0xFFFFFFu);
  // CF_INITTOLOGFONTSTRUCT was not passed in; the dialog adds it when it is given an initial font.
  EXPECT_EQ(asked.style, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT);
}

TEST(FrameworkPrompts, FontChooserWindowShowsAndBuildsTheDescription) {
  const gdi::LOGFONT initial = ClericalFont();
  framework::FontChooser chooser(initial, 0xFFFFFF, /*effects=*/true, nullptr);
  // Opens on the current face (kept by name though no installed face has it), style and size.
  EXPECT_EQ(chooser.face_box()->currentText(), QStringLiteral(u"隶书"));
  // 48 pixels * 72 / 96 = 36 points.
  EXPECT_EQ(chooser.size_box()->currentText(), QStringLiteral("36"));
  EXPECT_EQ(chooser.style_box()->currentIndex(), 0);
  EXPECT_FALSE(chooser.underline_box()->isChecked());
  EXPECT_EQ(chooser.Color(), 0xFFFFFFu);
  // The sample is drawn in the colour: white text on the checker.
  EXPECT_GT(PixelsOf(chooser.sample(), qRgb(255, 255, 255)), 0);
  // Confirmed without changes: the same description.
  EXPECT_TRUE(SameFont(chooser.Result(), initial));

  // Typed as free text rather than picked, so Result must read the edit fields and not a list
  // index.
  chooser.face_box()->setEditText(QStringLiteral("DejaVu Sans"));
  chooser.style_box()->setCurrentIndex(3);  // bold italic
  chooser.size_box()->setEditText(QStringLiteral("20"));
  chooser.underline_box()->setChecked(true);
  chooser.strike_out_box()->setChecked(true);
  chooser.SetColor(0x00FF00);
  const gdi::LOGFONT result = chooser.Result();
  EXPECT_STREQ(result.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(result.lfHeight, -27);  // 20 pt at 96 dpi, rounded
  EXPECT_EQ(result.lfWeight, gdi::FW_BOLD);
  EXPECT_EQ(result.lfItalic, 1);
  EXPECT_EQ(result.lfUnderline, 1);
  EXPECT_EQ(result.lfStrikeOut, 1);
  EXPECT_EQ(result.lfCharSet, gdi::DEFAULT_CHARSET);
  EXPECT_EQ(chooser.Color(), 0x00FF00u);
  // The sample follows: green now, and underlined and struck out it has more ink than without.
  EXPECT_EQ(PixelsOf(chooser.sample(), qRgb(255, 255, 255)), 0);
  // The same face, size, slant and colour without the two lines, so the extra green pixels can
  // only come from the underline and the strike-out.
  gdi::LOGFONT plain = result;
  plain.lfUnderline = plain.lfStrikeOut = 0;
  EXPECT_GT(PixelsOf(chooser.sample(), qRgb(0, 255, 0)),
            PixelsOf(framework::DrawFontSample(plain, 0x00FF00, framework::kSampleText.Get()).picture, qRgb(0, 255, 0)));

  // Back to regular, as the initial font was: its own weight (0, the default) is kept.
  chooser.style_box()->setCurrentIndex(0);
  EXPECT_EQ(chooser.Result().lfWeight, 0);
  EXPECT_EQ(chooser.Result().lfItalic, 0);
}

TEST(FrameworkPrompts, FileDialogTakesThePathOnOkAndPassesItsFilter) {
  framework::ScopedPromptHook hook;
  const char* filter = "All Image Files|*.BMP;*.JPG|BMP|*.BMP||";
  hook.Queue(framework::PromptAnswer::Cancel());
  hook.Queue(framework::PromptAnswer::Path("/data/水印/logo.png"));
  CFileDialog cancelled(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, filter);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  // A cancelled dialog has no path, and the queued path stays for the next dialog.
  EXPECT_EQ(cancelled.GetPathName(), "");
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, filter);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), "/data/水印/logo.png");
  EXPECT_EQ(dialog.GetFileName(), "logo.png");
  // The extension comes without its dot.
  EXPECT_EQ(dialog.GetFileExt(), "png");
  ASSERT_EQ(hook.Prompts().size(), 2u);
  EXPECT_EQ(hook.Prompts()[1].kind, framework::PromptKind::kFileDialog);
  // The prompt holds the filter in its "|" form, not converted to Qt's.
  EXPECT_EQ(hook.Prompts()[1].filter, filter);
  // Tests one bit only, so the dialog may set other flags of its own.
  EXPECT_TRUE(hook.Prompts()[1].style & OFN_FILEMUSTEXIST);
}

TEST(FrameworkPrompts, FilterTextBecomesQtNameFilters) {
  struct Case {
    const char* filter;
    const char* qt;
  };
  // Descriptions and patterns alternate between "|" signs; patterns are split at ";" and joined by
  // spaces, and pairs are joined by ";;". The closing "||" may be missing, as in the PNG case. In
  // the "Empty" case the list ends before its first pattern, so even the PNG pair after it is
  // dropped.
  static constexpr Case kCases[] = {
      {"All Image Files|*.BMP;*.DIB;*.RLE;*.JPG|BMP|*.BMP;*.DIB;*.RLE||",
       "All Image Files (*.BMP *.DIB *.RLE *.JPG);;BMP (*.BMP *.DIB *.RLE)"},
      {"PNG|*.PNG", "PNG (*.PNG)"},
      {"Empty||PNG|*.PNG||", ""},  // two "|" in a row end the list
      {"", ""},
      {"Spaces|*.a; *.b||", "Spaces (*.a *.b)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(framework::ConvertFilterForQt(c.filter), c.qt);
  }
}

TEST(FrameworkPrompts, HooksNestAndAHandlerAnswersEverything) {
  framework::ScopedPromptHook outer;
  {
    // While it lives, the inner hook takes the prompts in place of the outer one, and its handler
    // computes each answer from the prompt instead of a queue.
    framework::ScopedPromptHook inner([](const framework::Prompt& p) {
      return framework::PromptAnswer::Button(p.text == "yes?" ? IDYES : IDNO);
    });
    EXPECT_EQ(AfxMessageBox("yes?", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("no?", MB_YESNO), IDNO);
    EXPECT_EQ(inner.Prompts().size(), 2u);
  }
  EXPECT_EQ(AfxMessageBox("ok"), IDOK);
  // Only the box asked after the inner scope closed: the inner hook's two prompts are not passed
  // on, and its destruction puts the outer hook back.
  EXPECT_EQ(outer.Prompts().size(), 1u);
}

class NamedApp : public CWinApp {
 public:
  NamedApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override {
    ++init_calls;
    SetRegistryKey("应用程序向导生成的本地应用程序");
    // FALSE is MFC's sign not to enter the message loop, so AfxWinMain returns to the test.
    return FALSE;
  }
  int init_calls = 0;
};

TEST(FrameworkApp, EntryRunsInitInstanceAndNamesTheApplication) {
  framework::ScopedPromptHook hook;
  NamedApp app;
  // Constructing the object is enough to register it as the application, before AfxWinMain runs.
  EXPECT_EQ(AfxGetApp(), &app);
  // The constructor was given a null name and argv has not been passed yet, so the name comes from
  // neither.
  EXPECT_EQ(app.GetAppName(), "test_framework");
  char name[] = "test_framework";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(AfxWinMain(1, argv), 0);
  EXPECT_EQ(app.init_calls, 1);
  EXPECT_EQ(app.GetRegistryKey(), "应用程序向导生成的本地应用程序");
  AfxMessageBox("x");
  ASSERT_EQ(hook.Prompts().size(), 1u);
  // A box without a caption takes the application's name.
  EXPECT_EQ(hook.Prompts()[0].caption, "test_framework");
}

}  // namespace
