// The windows in English: every caption, label, menu entry and message of the main window and
// the About box is English, and a window built after a change of language shows the new one.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "support/chinese_text.h"
#include "support/scoped_language.h"
#include "ui_fixture.h"

namespace {

using WindowLanguageTest = UiFixture;

// Every text a window shows: its title, its controls' captions, its system menu's entries.
std::vector<std::string> ShownTexts(CDialog& dlg) {
  std::vector<std::string> texts = {dlg.GetSafeHwnd()->windowTitle().toStdString()};
  for (QWidget* child : dlg.GetSafeHwnd()->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(child)) texts.push_back(label->text().toStdString());
    if (auto* button = qobject_cast<QAbstractButton*>(child)) texts.push_back(button->text().toStdString());
    if (auto* group = qobject_cast<QGroupBox*>(child)) texts.push_back(group->title().toStdString());
  }
  if (CMenu* menu = dlg.GetSystemMenu(FALSE)) {
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) texts.push_back(menu->GetMenuString(i));
  }
  return texts;
}

TEST_F(WindowLanguageTest, EnglishWindowsShowNoChinese) {
  const ScopedLanguage english(shell::Language::kEnglish);
  CStamperDlg dlg;
  std::vector<std::string> main_texts, about_texts;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    if (open.GetTemplate()->id == IDD_ABOUTBOX) {
      about_texts = ShownTexts(open);
      open.EndDialog(IDOK);
      return;
    }
    main_texts = ShownTexts(dlg);
    dlg.OnSysCommand(IDM_ABOUTBOX, 0);
    // The input check's first message, and the framework's own for a malformed number.
    static_cast<CButton*>(dlg.GetDlgItem(IDC_RUN))->Click();
    dlg.SetDlgItemText(IDC_EXACT_X, "12a");
    static_cast<CButton*>(dlg.GetDlgItem(IDC_RUN))->Click();
    // The trackbar at its ends names them.
    dlg.GetDlgItem(IDC_TRANSPARENCY)->SendMessage(TBM_SETPOS, TRUE, 100);
    dlg.OnHScroll(0, 0, nullptr);
    main_texts.push_back(dlg.GetDlgItemText(IDC_TRANSPARENCY_LABEL));
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();

  for (const auto& [what, texts] : {std::pair{"main window", main_texts}, std::pair{"About box", about_texts}}) {
    SCOPED_TRACE(what);
    EXPECT_GT(texts.size(), 8u);
    for (const std::string& text : texts) EXPECT_FALSE(ContainsChinese(text)) << text;
  }
  const auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has(main_texts, "&Add stamp"));
  EXPECT_TRUE(has(main_texts, "&About Pictora..."));
  EXPECT_TRUE(has(main_texts, "&Close\tAlt+F4"));
  EXPECT_TRUE(has(main_texts, "Invisible"));
  EXPECT_TRUE(has(about_texts, "About Pictora"));
  EXPECT_TRUE(has(about_texts, "Help file"));

  ASSERT_EQ(hook_.Prompts().size(), 2u);
  EXPECT_EQ(hook_.Prompts()[0].text, "Please choose the folder that holds the source pictures!");
  EXPECT_EQ(hook_.Prompts()[0].caption, "Stampora - Warning");
  EXPECT_EQ(hook_.Prompts()[1].text, "Please enter an integer.");
}

TEST_F(WindowLanguageTest, EachWindowIsBuiltInTheLanguageOfItsMoment) {
  std::string title;
  {
    const ScopedLanguage english(shell::Language::kEnglish);
    CStamperDlg& dlg = OpenWindow();
    title = dlg.GetDlgItemText(IDC_RUN);
    dlg.DestroyWindow();
  }
  EXPECT_EQ(title, "&Add stamp");
  const ScopedLanguage chinese(shell::Language::kChinese);
  CStamperDlg& dlg = OpenWindow();
  EXPECT_EQ(dlg.GetDlgItemText(IDC_RUN), "添加水印(&A)");
  EXPECT_EQ(dlg.GetSystemMenu(FALSE)->GetMenuString(dlg.GetSystemMenu(FALSE)->GetMenuItemCount() - 1),
            "关于 Pictora(&A)...");
}

}  // namespace
