// Start-up: the single-instance rule between a running window and a second start, and the
// start-up error when the instance lock cannot be made.
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "app/stamper_app.h"
#include "platform/shell/single_instance.h"
#include "ui/raise_server.h"
#include "ui_fixture.h"

namespace {

using AppStartupTest = UiFixture;


TEST_F(AppStartupTest, SecondStartOfTheProgramRaisesTheRunningWindowAndEnds) {
  CStamperApp app;
  int windows = 0;
  bool raised = false;
  bool restored = false;
  int second_exit = -1;
  QProcess::ExitStatus second_status = QProcess::CrashExit;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    ++windows;
    auto* dlg = dynamic_cast<CStamperDlg*>(&open);
    ASSERT_NE(dlg, nullptr);
    dlg->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(dlg->IsIconic());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root_));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(PICTORA_APP_PATH, QStringList());
    // The second start shows nothing and ends by itself; a window of its own would keep it
    // running until the guard below gives up.
    ASSERT_TRUE(second.waitForFinished(20000));
    second_exit = second.exitCode();
    second_status = second.exitStatus();

    raised = HandleRaiseRequest(*dlg);
    restored = !dlg->IsIconic();
    dlg->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(second_status, QProcess::NormalExit);
  EXPECT_EQ(second_exit, 0);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(restored);
}

TEST_F(AppStartupTest, SecondStartInTheSameProcessAsksTheFirstWindowAndOpensNothing) {
  CStamperApp first;
  int windows = 0;
  BOOL second_result = TRUE;
  bool raised = false;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    ++windows;
    auto* dlg = dynamic_cast<CStamperDlg*>(&open);
    ASSERT_NE(dlg, nullptr);
    {
      CStamperApp second;
      second_result = second.InitInstance();
    }
    raised = HandleRaiseRequest(*dlg);
    dlg->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(first.InitInstance(), FALSE);
  EXPECT_EQ(second_result, FALSE);
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(hook_.Prompts().empty());
}

TEST_F(AppStartupTest, LockHeldButNobodyServingRunsAsAFirstInstance) {
  // Another start holds the lock but has no window yet (or has closed it); a socket file left
  // behind answers nobody.
  shell::SingleInstance starting(kInstanceMarker);
  ASSERT_EQ(starting.outcome(), shell::SingleInstance::Outcome::kFirst);
  EXPECT_EQ(starting.SocketPath(), InstanceSocketPathFor(kInstanceMarker));
  std::ofstream(starting.SocketPath()) << "stale";

  CStamperApp app;
  app.RaiseWaitMs = 0;  // the holder never serves: no point in waiting for it here
  int windows = 0;
  bool serving = false;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    ++windows;
    // This window now serves the marker itself: a further start finds it.
    serving = AskRunningInstanceToRaise(starting.SocketPath());
    open.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(serving);
  EXPECT_TRUE(hook_.Prompts().empty());
  // Closed, the window serves nothing any more.
  EXPECT_FALSE(AskRunningInstanceToRaise(starting.SocketPath()));
}

TEST_F(AppStartupTest, WindowStartsWhateverStateTheRuntimeFolderIsIn) {
  struct Case {
    const char* what;
    std::function<bool(const std::string& root)> make;  // false: not as this user
  };
  const std::string uid = std::to_string(::geteuid());
  const Case cases[] = {
      {"XDG_RUNTIME_DIR unset", [](const std::string&) { return ::unsetenv("XDG_RUNTIME_DIR") == 0; }},
      {"XDG_RUNTIME_DIR missing", [](const std::string& root) { return ::setenv("XDG_RUNTIME_DIR", (root + "/gone").c_str(), 1) == 0; }},
      {"a file where its folder goes", [](const std::string& root) { return static_cast<bool>(std::ofstream(root + "/pictora") << "x"); }},
      {"XDG_RUNTIME_DIR another user's (after su)",
       [](const std::string& root) { return ::geteuid() == 0 && ::chown(root.c_str(), 65534, 65534) == 0; }},
      {"the temporary folder's taken by another user", [&uid](const std::string& root) {
         const std::string taken = root + "/tmp/pictora-" + uid;
         return ::geteuid() == 0 && ::unsetenv("XDG_RUNTIME_DIR") == 0 && ::mkdir(taken.c_str(), 0700) == 0 &&
                ::chown(taken.c_str(), 65534, 65534) == 0;
       }},
      {"no folder of ours to be had", [&uid](const std::string& root) {
         // Only a user the permissions apply to can be kept out of the temporary folder.
         return ::geteuid() != 0 && ::unsetenv("XDG_RUNTIME_DIR") == 0 && ::chmod((root + "/tmp").c_str(), 0555) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    ASSERT_EQ(::chown(root_.c_str(), ::geteuid(), ::getegid()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(root_ + "/pictora", ignored);
    std::filesystem::permissions(root_ + "/tmp", std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/tmp")) std::filesystem::remove_all(entry, ignored);
    if (!c.make(root_)) continue;
    CStamperApp app;
    int windows = 0;
    framework::ScopedDialogDriver driver([&](CDialog& open) {
      ++windows;
      open.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(hook_.Prompts().empty()) << hook_.Prompts()[0].text;
  }
  EXPECT_EQ(::chown(root_.c_str(), ::geteuid(), ::getegid()), 0);
}

TEST_F(AppStartupTest, LockThatCannotBeMadeShowsTheStartUpErrorAndEnds) {
  // A folder where the lock file goes in the private runtime folder: the marker cannot be made.
  std::filesystem::create_directories(root_ + "/pictora/brivolt");
  std::filesystem::permissions(root_ + "/pictora", std::filesystem::perms::owner_all);
  CStamperApp app;
  int windows = 0;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    ++windows;
    open.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(windows, 0);
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, "程序出现异常错误，请与作者联系。\n出错代码：01");
  EXPECT_EQ(hook_.Prompts()[0].caption, app.GetAppName());
  EXPECT_EQ(hook_.Prompts()[0].style & MB_TYPEMASK, MB_OK);
}

}  // namespace

namespace {

TEST(AppFilesTest, HelpTextLiesBesideTheProgram) {
  const std::filesystem::path program(PICTORA_APP_PATH);
  std::ifstream in(program.parent_path() / "ReadMe.txt", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("使用说明"), std::string::npos);
  EXPECT_NE(text.find("添加水印"), std::string::npos);
}

}  // namespace
