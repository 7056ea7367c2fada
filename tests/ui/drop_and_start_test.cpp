// What the main window takes from outside: folders and pictures dropped on its edits (drop events
// sent to the real widgets, as a drag from the file manager delivers them), the paths the program
// is started with, and a second start's paths handed over the instance socket.
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <QEventLoop>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <filesystem>

#include <unistd.h>

#include "app/stamper_app.h"
#include "ui/raise_server.h"
#include "ui_fixture.h"

namespace {

using DropAndStartTest = UiFixture;

// A drag carrying `urls` (or `text`) from outside, let go over the middle of `wnd`'s widget,
// delivered through the window system as the desktop delivers it. True when the window took the
// drop.
bool Drop(CWnd* wnd, const QList<QUrl>& urls, const QString& text = QString()) {
  QWidget* widget = wnd->GetSafeHwnd();
  QWindow* window = widget->window()->windowHandle();
  if (!window) return false;
  QMimeData data;
  if (!urls.isEmpty()) data.setUrls(urls);
  if (!text.isEmpty()) data.setText(text);
  const QPoint point = widget->mapTo(widget->window(), widget->rect().center());
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QWindowSystemInterface::handleDrag(window, &data, point, actions, Qt::LeftButton, Qt::NoModifier);
  const QPlatformDropQtResponse response =
      QWindowSystemInterface::handleDrop(window, &data, point, actions, Qt::LeftButton, Qt::NoModifier);
  return response.isAccepted();
}

QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())); }

TEST_F(DropAndStartTest, DroppedFoldersAndPicturesFillTheirEdits) {
  const std::string photos = root_ + "/图片 旅行";
  const std::string out = root_ + "/out";
  std::filesystem::create_directories(photos);
  std::filesystem::create_directories(out);
  const std::string logo = root_ + "/logo.png";
  ASSERT_TRUE(WritePicture(logo, 16, 8));
  ASSERT_TRUE(WritePicture(photos + "/a.png", 8, 8));
  CStamperDlg& dlg = OpenWindow();

  // A folder on the source edit; a file on the target edit stands for its folder.
  EXPECT_TRUE(Drop(Item(IDC_SOURCE_EDIT), {Local(photos)}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SOURCE_EDIT), photos);
  EXPECT_EQ(dlg.Settings.SourceFolder, photos);
  EXPECT_TRUE(Drop(Item(IDC_TARGET_EDIT), {Local(out + "/"), Local(photos)}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_TARGET_EDIT), out);
  EXPECT_TRUE(Drop(Item(IDC_TARGET_EDIT), {Local(photos + "/a.png")}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_TARGET_EDIT), photos);

  // A picture on the overlay picture edit, disabled in text mode: it fills it and the window
  // goes over to the picture overlay as a click on its radio button would.
  ASSERT_FALSE(Enabled(IDC_OVERLAY_IMAGE));
  EXPECT_TRUE(Drop(Item(IDC_OVERLAY_IMAGE), {Local(photos), Local(logo)}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OVERLAY_IMAGE), logo);
  EXPECT_EQ(dlg.Settings.OverlayImagePath, logo);
  EXPECT_TRUE(Checked(IDC_IMAGE_MODE));
  EXPECT_FALSE(Checked(IDC_TEXT_MODE));
  EXPECT_TRUE(Enabled(IDC_OVERLAY_IMAGE));
  EXPECT_TRUE(Enabled(IDC_CHOOSE_IMAGE));
  EXPECT_FALSE(Enabled(IDC_OVERLAY_TEXT));
  EXPECT_FALSE(Enabled(IDC_CHOOSE_FONT));
  // The run takes the picture overlay from the radio buttons.
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.Settings.OverlayKind, 1);

  // What cannot serve changes nothing: text and remote drags are refused, a folder is no picture.
  dlg.SetDlgItemText(IDC_SOURCE_EDIT, "typed");
  EXPECT_FALSE(Drop(Item(IDC_SOURCE_EDIT), {}, QStringLiteral("/etc")));
  EXPECT_FALSE(Drop(Item(IDC_SOURCE_EDIT), {QUrl(QStringLiteral("https://example.org/pics"))}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SOURCE_EDIT), "typed");
  Drop(Item(IDC_OVERLAY_IMAGE), {Local(photos)});
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OVERLAY_IMAGE), logo);
  // Other controls take no drops.
  EXPECT_FALSE(Drop(Item(IDC_OVERLAY_TEXT), {Local(photos)}));
  EXPECT_EQ(dlg.GetDlgItemText(IDC_OVERLAY_TEXT), "");
}

TEST_F(DropAndStartTest, StartArgumentsFillTheEditsAtStart) {
  const std::string photos = root_ + "/photos";
  std::filesystem::create_directories(photos);
  const std::string logo = root_ + "/logo.png";
  ASSERT_TRUE(WritePicture(logo, 16, 8));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_);

  struct Case {
    std::vector<std::string> arguments;
    const char* source;  // relative to root_, "" for empty
    const char* target;
    const char* picture;
  };
  const Case cases[] = {
      {{"photos"}, "/photos", "", ""},
      {{"./photos/", "new/out"}, "/photos", "/new/out", ""},
      {{"photos", "logo.png", "out", "ignored"}, "/photos", "/out", "/logo.png"},
      // Options are passed over; after "--" a name that starts with "-" is a folder.
      {{"--help", "photos", "--", "-out"}, "/photos", "/-out", ""},
      {{}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CStamperApp app;
    app.SetStartArguments(c.arguments);
    std::string source, target, picture;
    bool picture_mode = false;
    framework::ScopedDialogDriver driver([&](CDialog& open) {
      source = open.GetDlgItemText(IDC_SOURCE_EDIT);
      target = open.GetDlgItemText(IDC_TARGET_EDIT);
      picture = open.GetDlgItemText(IDC_OVERLAY_IMAGE);
      picture_mode = static_cast<CButton*>(open.GetDlgItem(IDC_IMAGE_MODE))->GetCheck() == BST_CHECKED;
      open.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(app.InitInstance(), FALSE);
    const auto expected = [this](const char* relative) { return *relative ? root_ + relative : std::string(); };
    EXPECT_EQ(source, expected(c.source));
    EXPECT_EQ(target, expected(c.target));
    EXPECT_EQ(picture, expected(c.picture));
    EXPECT_EQ(picture_mode, *c.picture != '\0');
  }
  std::filesystem::current_path(before);
}


TEST_F(DropAndStartTest, SecondStartHandsItsArgumentsToTheRunningWindow) {
  const std::string photos = root_ + "/第二 start\nphotos";
  std::filesystem::create_directories(photos);
  const std::string logo = root_ + "/logo.png";
  ASSERT_TRUE(WritePicture(logo, 16, 8));
  CStamperApp app;
  std::string source, target, picture;
  bool raised = false;
  int second_exit = -1;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    auto* dlg = dynamic_cast<CStamperDlg*>(&open);
    ASSERT_NE(dlg, nullptr);
    dlg->SetDlgItemText(IDC_TARGET_EDIT, "typed before");
    // The built program started again, from another folder, with a relative folder, a target and
    // a picture: it hands them over and ends.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root_));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(QString::fromStdString(root_));
    second.start(PICTORA_APP_PATH, {QString::fromLocal8Bit(std::filesystem::path(photos).filename().c_str()),
                                    QString::fromStdString(root_ + "/out"), QString::fromStdString(logo)});
    ASSERT_TRUE(second.waitForFinished(20000));
    second_exit = second.exitCode();
    raised = HandleRaiseRequest(*dlg);
    source = dlg->GetDlgItemText(IDC_SOURCE_EDIT);
    target = dlg->GetDlgItemText(IDC_TARGET_EDIT);
    picture = dlg->GetDlgItemText(IDC_OVERLAY_IMAGE);
    dlg->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(second_exit, 0);
  EXPECT_TRUE(raised);
  EXPECT_EQ(source, photos);
  EXPECT_EQ(target, root_ + "/out");
  EXPECT_EQ(picture, logo);
}

TEST_F(DropAndStartTest, SecondStartInTheSameProcessWithoutArgumentsLeavesTheEdits) {
  CStamperApp first;
  std::string source;
  bool raised = false;
  framework::ScopedDialogDriver driver([&](CDialog& open) {
    auto* dlg = dynamic_cast<CStamperDlg*>(&open);
    ASSERT_NE(dlg, nullptr);
    dlg->SetDlgItemText(IDC_SOURCE_EDIT, "typed");
    {
      CStamperApp second;
      EXPECT_EQ(second.InitInstance(), FALSE);
    }
    raised = HandleRaiseRequest(*dlg);
    source = dlg->GetDlgItemText(IDC_SOURCE_EDIT);
    dlg->EndDialog(IDCANCEL);
  });
  EXPECT_EQ(first.InitInstance(), FALSE);
  EXPECT_TRUE(raised);
  EXPECT_EQ(source, "typed");
}

}  // namespace
