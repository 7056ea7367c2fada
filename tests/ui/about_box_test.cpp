// The About box: opened from the system menu's entry and from button 1016; its help button,
// Escape and close box open the help text and keep it open; "关闭" and Enter close it. The help
// text is found where it is installed or beside the program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ui_fixture.h"

namespace {

using AboutBoxTest = UiFixture;

// Runs the main window modally; `in_main` acts in it, `in_about` in each About box it opens.
struct Session {
  std::function<void(CStamperDlg&)> in_main;
  std::function<void(CDialog&)> in_about;
  std::vector<std::string> about_captions;
  int main_result = 0;
};

void RunSession(Session& session) {
  CStamperDlg dlg;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    if (open.GetTemplate() && open.GetTemplate()->id == IDD_ABOUTBOX) {
      session.about_captions.push_back(open.GetWindowText());
      session.in_about(open);
    } else {
      session.in_main(dlg);
      if (dlg.IsOpen()) dlg.EndDialog(IDCANCEL);
    }
  });
  session.main_result = dlg.DoModal();
}

TEST_F(AboutBoxTest, SystemMenuEntryAndHelpButtonOpenTheAboutBox) {
  struct Case {
    const char* name;
    std::function<void(CStamperDlg&)> open_about;
  };
  const Case kCases[] = {
      {"system menu command 16", [](CStamperDlg& dlg) { dlg.OnSysCommand(IDM_ABOUTBOX, 0); }},
      // The system keeps the low four bits for itself.
      {"command 16 with low bits", [](CStamperDlg& dlg) { dlg.OnSysCommand(IDM_ABOUTBOX | 0x3, 0); }},
      {"button 1016", [](CStamperDlg& dlg) { static_cast<CButton*>(dlg.GetDlgItem(IDC_VIEW_HELP))->Click(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Session session;
    int about_result = -2;
    bool about_is_modal = false;
    session.in_main = [&](CStamperDlg& dlg) {
      c.open_about(dlg);
      EXPECT_TRUE(dlg.IsOpen());
    };
    session.in_about = [&](CDialog& about) {
      // The main window takes no input while the box is open.
      about_is_modal = QApplication::activeModalWidget() == about.GetSafeHwnd()->window();
      static_cast<CButton*>(about.GetDlgItem(IDOK))->Click();
      about_result = about.GetEndDialogResult();
    };
    RunSession(session);
    ASSERT_EQ(session.about_captions.size(), 1u);
    EXPECT_EQ(session.about_captions[0], "关于 Pictora");
    EXPECT_EQ(about_result, IDOK);
    EXPECT_TRUE(about_is_modal);
    EXPECT_TRUE(help_opened_.empty());
  }
}

TEST_F(AboutBoxTest, ShowsTheProductLineAndTheMakersLines) {
  Session session;
  std::vector<std::string> texts;
  session.in_main = [](CStamperDlg& dlg) { dlg.OnSysCommand(IDM_ABOUTBOX, 0); };
  session.in_about = [&](CDialog& about) {
    for (QWidget* child : about.GetSafeHwnd()->findChildren<QWidget*>()) {
      if (auto* label = qobject_cast<QLabel*>(child)) texts.push_back(label->text().toStdString());
    }
    EXPECT_EQ(about.GetDlgItemText(IDOK), "关闭");
    EXPECT_EQ(about.GetDlgItemText(IDC_HELP_DOCUMENT), "帮助文档");
    EXPECT_TRUE(static_cast<CButton*>(about.GetDlgItem(IDOK))->IsDefault());
    about.EndDialog(IDOK);
  };
  RunSession(session);
  const auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(has("Pictora      V1.0"));
  EXPECT_TRUE(has("2005 -11 - 1"));
  EXPECT_TRUE(has("作者：Pictora 开发组"));
}

TEST_F(AboutBoxTest, HelpButtonEscapeAndCloseBoxOpenTheHelpTextAndKeepTheBoxOpen) {
  Session session;
  bool open_after_each = true;
  session.in_main = [](CStamperDlg& dlg) { dlg.OnSysCommand(IDM_ABOUTBOX, 0); };
  session.in_about = [&](CDialog& about) {
    static_cast<CButton*>(about.GetDlgItem(IDC_HELP_DOCUMENT))->Click();
    open_after_each = open_after_each && about.IsOpen();
    PressKey(&about, Qt::Key_Escape);
    open_after_each = open_after_each && about.IsOpen();
    about.GetSafeHwnd()->close();  // the caption's close box
    open_after_each = open_after_each && about.IsOpen();
    // Enter presses the default button "关闭".
    about.GetDlgItem(IDOK)->SetFocus();
    PressKey(&about, Qt::Key_Return);
  };
  RunSession(session);
  EXPECT_TRUE(open_after_each);
  ASSERT_EQ(help_opened_.size(), 3u);
  for (const std::string& file : help_opened_) EXPECT_EQ(file, CAboutDlg::HelpFilePath());
  EXPECT_EQ(CAboutDlg::HelpFilePath().substr(CAboutDlg::HelpFilePath().size() - 11), "/ReadMe.txt");
  // The main window is still open after the box closed: the session's driver ended it.
  EXPECT_EQ(session.main_result, IDCANCEL);
}

TEST_F(AboutBoxTest, MainWindowCloseBoxStillClosesTheMainWindow) {
  Session session;
  session.in_main = [](CStamperDlg& dlg) {
    dlg.GetSafeHwnd()->close();
    EXPECT_EQ(dlg.GetEndDialogResult(), IDCANCEL);
  };
  session.in_about = [](CDialog& about) { about.EndDialog(IDOK); };
  RunSession(session);
  EXPECT_TRUE(session.about_captions.empty());
  EXPECT_EQ(session.main_result, IDCANCEL);
}

}  // namespace

namespace {

TEST_F(AboutBoxTest, HelpTextIsFoundInTheInstalledDataFolderElseBesideTheProgram) {
  namespace fs = std::filesystem;
  const fs::path bin = fs::path(root_) / "usr" / "bin", data = fs::path(root_) / "usr" / "share" / "pictora";
  const fs::path build = fs::path(root_) / "build";
  fs::create_directories(bin);
  fs::create_directories(build);
  const auto put = [](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "help";
  };
  put(data / "ReadMe.txt");
  put(data / "ReadMe.en.txt");
  put(build / "ReadMe.txt");  // a build tree: the help beside the program, in Chinese only
  put(bin / "ReadMe.txt");    // left over beside an installed program: the data folder wins

  struct Case {
    fs::path program_folder;
    shell::Language language;
    fs::path expected;
  };
  const Case cases[] = {
      {bin, shell::Language::kChinese, data / "ReadMe.txt"},
      {bin, shell::Language::kEnglish, data / "ReadMe.en.txt"},
      {build, shell::Language::kChinese, build / "ReadMe.txt"},
      {build, shell::Language::kEnglish, build / "ReadMe.txt"},
      {fs::path(root_) / "empty", shell::Language::kEnglish, fs::path(root_) / "empty" / "ReadMe.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_folder.string());
    const std::string found = CAboutDlg::HelpFilePathFor(c.program_folder.string(), c.language);
    EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(c.expected)) << found;
  }
}

}  // namespace
