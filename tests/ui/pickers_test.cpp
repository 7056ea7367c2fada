// The folder, font and overlay-picture choosers behind the main window's buttons.
#include "platform/gdi/font.h"
#include "ui_fixture.h"

namespace {

using UiPickersTest = UiFixture;

TEST_F(UiPickersTest, FolderPickersKeepTypedTextOnCancelAndTakeTheChoiceOnOk) {
  struct Case {
    int button;
    int edit;
    const char* title;
    std::string StampSettings::*field;
  };
  const Case kCases[] = {
      {IDC_BROWSE_SOURCE, IDC_SOURCE_EDIT, "请选择待处理图片所在的文件夹：", &StampSettings::SourceFolder},
      {IDC_BROWSE_TARGET, IDC_TARGET_EDIT, "请选择添加水印后图片的保存位置：", &StampSettings::TargetFolder},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    CStamperDlg& dlg = OpenWindow();
    // The first case leaves its own prompts behind, and they would upset the count of one below.
    hook_.Clear();
    // Only the edit is set here. Finding the text in Settings after a cancel shows that the click
    // itself copies the edit into the field, and the outer spaces show that nothing is trimmed.
    dlg.SetDlgItemText(c.edit, " typed by hand ");
    Button(c.button)->Click();  // the hook cancels
    ASSERT_EQ(hook_.Prompts().size(), 1u);
    EXPECT_EQ(hook_.Prompts()[0].kind, framework::PromptKind::kFolderBrowser);
    EXPECT_EQ(hook_.Prompts()[0].text, c.title);
    EXPECT_EQ(dlg.Settings.*c.field, " typed by hand ");
    EXPECT_EQ(dlg.GetDlgItemText(c.edit), " typed by hand ");

    // The click runs the picker to its end, so the answer has to be queued first. With nothing
    // queued the hook cancels, as above.
    hook_.Queue(framework::PromptAnswer::Path(root_));
    Button(c.button)->Click();
    EXPECT_EQ(dlg.Settings.*c.field, root_);
    EXPECT_EQ(dlg.GetDlgItemText(c.edit), root_);
    dlg.DestroyWindow();
  }
}

TEST_F(UiPickersTest, FontPickerOpensOnTheCurrentFontAndReplacesItOnlyOnOk) {
  CStamperDlg& dlg = OpenWindow();
  const gdi::HFONT original = dlg.Settings.TextFont;
  Button(IDC_CHOOSE_FONT)->Click();  // cancelled
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  const framework::Prompt& asked = hook_.Prompts()[0];
  EXPECT_EQ(asked.kind, framework::PromptKind::kFontDialog);
  EXPECT_EQ(asked.style & (CF_SCREENFONTS | CF_EFFECTS), CF_SCREENFONTS | CF_EFFECTS);
  EXPECT_STREQ(asked.font.lfFaceName, "隶书");
  // A negative lfHeight gives the character height without the internal leading, so -48 asks for
  // characters 48 units high.
  EXPECT_EQ(asked.font.lfHeight, -48);
  EXPECT_EQ(asked.color, 0xFFFFFFu);
  EXPECT_EQ(dlg.Settings.TextFont, original);
  EXPECT_EQ(dlg.Settings.TextColor, 0xFFFFFFu);

  // Starting from the font the dialog was opened with keeps the other fields valid; only face,
  // height and underline change.
  gdi::LOGFONT chosen = asked.font;
  std::snprintf(chosen.lfFaceName, sizeof chosen.lfFaceName, "%s", "黑体");
  chosen.lfHeight = -32;
  chosen.lfUnderline = 1;
  hook_.Queue(framework::PromptAnswer::Font(chosen, gdi::RGB(255, 0, 0)));
  Button(IDC_CHOOSE_FONT)->Click();
  // OK must leave a different font handle in Settings. The checks below read through it, so the
  // test stops if it is still the old one.
  ASSERT_NE(dlg.Settings.TextFont, original);
  gdi::LOGFONT now{};
  // GetObject returns the number of bytes it stored, so the full size means that the whole LOGFONT
  // was filled.
  ASSERT_EQ(gdi::GetObject(dlg.Settings.TextFont, sizeof now, &now), static_cast<int>(sizeof now));
  EXPECT_STREQ(now.lfFaceName, "黑体");
  EXPECT_EQ(now.lfHeight, -32);
  EXPECT_EQ(now.lfUnderline, 1);
  EXPECT_EQ(dlg.Settings.TextColor, gdi::RGB(255, 0, 0));
  // The second opening starts from the new font and colour.
  Button(IDC_CHOOSE_FONT)->Click();
  EXPECT_STREQ(hook_.Prompts().back().font.lfFaceName, "黑体");
  EXPECT_EQ(hook_.Prompts().back().color, gdi::RGB(255, 0, 0));
}

TEST_F(UiPickersTest, OverlayPicturePickerOffersTheDecodersAndFillsThePath) {
  CStamperDlg& dlg = OpenWindow();
  // The window opens in text mode, where the picture edit and its button are disabled.
  Button(IDC_IMAGE_MODE)->Click();
  dlg.SetDlgItemText(IDC_OVERLAY_IMAGE, "typed.png");
  Button(IDC_CHOOSE_IMAGE)->Click();  // cancelled
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  const framework::Prompt& asked = hook_.Prompts()[0];
  EXPECT_EQ(asked.kind, framework::PromptKind::kFileDialog);
  // The framework adds the explorer style, as its own open dialogs always have it.
  EXPECT_EQ(asked.style & ~OFN_EXPLORER, OFN_FILEMUSTEXIST);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(asked.filter.rfind("All Image Files|", 0), 0u) << asked.filter;
  EXPECT_NE(asked.filter.find("*.PNG"), std::string::npos);
  EXPECT_NE(asked.filter.find("*.JPG"), std::string::npos);
  // A cancel copies nothing, not even the typed text.
  EXPECT_EQ(dlg.Settings.OverlayImagePath, "");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OVERLAY_IMAGE), "typed.png");

  const std::string logo = root_ + "/logo.png";
  ASSERT_TRUE(WritePicture(logo, 16, 16));
  hook_.Queue(framework::PromptAnswer::Path(logo));
  Button(IDC_CHOOSE_IMAGE)->Click();
  EXPECT_EQ(dlg.Settings.OverlayImagePath, logo);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OVERLAY_IMAGE), logo);
}

}  // namespace
