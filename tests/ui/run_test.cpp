// Whole runs from the run button: the question about a missing target folder, the counters and
// the progress bar, the completion message, opening the target folder, and what the window
// handles while a run holds the thread.
#include <QEvent>
#include <QProgressBar>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include "ui/raise_server.h"

#include "ui_fixture.h"

namespace {

// Gives each run three pictures in three formats plus one text file. The target folder is not
// created: a test that makes it first gets no question about it, and one that does not is asked.
class UiRunTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    source_ = root_ + "/in";
    // Two levels below root_, neither of which exists, so a yes to the question has to create the
    // parent folder too.
    target_ = root_ + "/out/stamped";
    std::filesystem::create_directory(source_);
    ASSERT_TRUE(WritePicture(source_ + "/a.png", 64, 48));
    ASSERT_TRUE(WritePicture(source_ + "/b.bmp", 50, 40, QColor(200, 30, 30)));
    ASSERT_TRUE(WritePicture(source_ + "/c.jpg", 80, 60, QColor(10, 160, 60)));
    // Not a picture: the scan leaves it out.
    std::FILE* notes = std::fopen((source_ + "/notes.txt").c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs("not an image", notes);
    std::fclose(notes);
  }

  // Sets the edits only. The values reach Settings when the run button takes them over.
  void FillInputs(CStamperDlg& dlg) {
    dlg.SetDlgItemText(IDC_SOURCE_EDIT, source_);
    dlg.SetDlgItemText(IDC_TARGET_EDIT, target_);
    dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "Pictora 水印");
  }

  std::string source_;
  std::string target_;
};

TEST_F(UiRunTest, RunButtonStampsTheFolderAndReportsCompletion) {
  CStamperDlg& dlg = OpenWindow();
  FillInputs(dlg);
  // Goes to the first prompt. The completion message that follows has no answer queued for it.
  hook_.Queue(framework::PromptAnswer::Button(IDYES));  // create the missing target folder

  // The click returns only when the run is over, so the checks below need no waiting.
  Button(IDC_RUN)->Click();

  const auto& prompts = hook_.Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].text, target_ + "\n\n路径不存在，是否新建？");
  // This caption has a tab after the dash, while the warning about a missing source folder has a
  // space there.
  EXPECT_EQ(prompts[0].caption, "Stampora -\t警告");
  EXPECT_EQ(prompts[0].style, MB_YESNO | MB_ICONEXCLAMATION);
  EXPECT_EQ(prompts[1].text, "水印添加完毕！\n\n点击确定自动打开目标文件夹。");
  EXPECT_EQ(prompts[1].caption, "消息");
  EXPECT_EQ(prompts[1].style, MB_ICONINFORMATION);
  EXPECT_EQ(folders_opened_, std::vector<std::string>{target_});

  // Four files lie in the source folder, but notes.txt counts neither as found nor as failed.
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FOUND_COUNT), "3");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_STAMPED_COUNT), "3");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FAILED_COUNT), "0");
  EXPECT_EQ(static_cast<CProgressCtrl*>(Item(IDC_PROGRESS))->GetPos(), 100);
  for (const char* name : {"Text_a.png", "Text_b.bmp", "Text_c.jpg"}) {
    SCOPED_TRACE(name);
    // QImage is null for a missing file as well as for one it cannot decode, so this checks both.
    const QImage out(QString::fromStdString(target_ + "/" + name));
    EXPECT_FALSE(out.isNull());
  }
  EXPECT_FALSE(std::filesystem::exists(target_ + "/Text_notes.txt"));
  EXPECT_TRUE(Enabled(IDC_RUN));
  EXPECT_TRUE(Enabled(IDOK));
}

TEST_F(UiRunTest, PictureChosenInThePickerIsTiledOverEveryImage) {
  CStamperDlg& dlg = OpenWindow();
  FillInputs(dlg);
  std::filesystem::create_directories(target_);
  const std::string logo = root_ + "/logo.png";
  ASSERT_TRUE(WritePicture(logo, 12, 8, QColor(250, 250, 250)));
  Button(IDC_IMAGE_MODE)->Click();
  hook_.Queue(framework::PromptAnswer::Path(logo));
  Button(IDC_CHOOSE_IMAGE)->Click();
  Button(IDC_TILE)->Click();
  // The box opens checked, so one click turns it off and the short message is expected.
  Button(IDC_OPEN_WHEN_DONE)->Click();

  Button(IDC_RUN)->Click();

  ASSERT_FALSE(hook_.Prompts().empty());
  EXPECT_EQ(hook_.Prompts().back().text, "水印添加完毕！");
  EXPECT_EQ(dlg.Settings.OverlayKind, 1);
  EXPECT_EQ(dlg.Settings.PlacementMode, 2);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_STAMPED_COUNT), "3");
  for (const char* name : {"Image_a.png", "Image_b.bmp", "Image_c.jpg"}) {
    SCOPED_TRACE(name);
    // Drops the six characters of "Image_": "Image_a.png" becomes "a.png", the name in the source
    // folder.
    const QImage in(QString::fromStdString(source_ + "/" + std::string(name).substr(6)));
    const QImage out(QString::fromStdString(target_ + "/" + name));
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.size(), in.size());
    // QImage compares formats as well as pixels. With both sides in RGB32 and of equal size, a
    // difference can come only from the pixels.
    EXPECT_NE(out.convertToFormat(QImage::Format_RGB32), in.convertToFormat(QImage::Format_RGB32));
  }
}

TEST_F(UiRunTest, ShortCompletionMessageWithoutOpeningTheFolder) {
  CStamperDlg& dlg = OpenWindow();
  FillInputs(dlg);
  std::filesystem::create_directories(target_);
  Button(IDC_OPEN_WHEN_DONE)->Click();
  Button(IDC_RUN)->Click();
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, "水印添加完毕！");
  EXPECT_EQ(hook_.Prompts()[0].caption, "消息");
  EXPECT_TRUE(folders_opened_.empty());
  EXPECT_TRUE(std::filesystem::exists(target_ + "/Text_a.png"));
}

TEST_F(UiRunTest, NoToTheFolderQuestionCreatesNothingAndFocusesTheTargetEdit) {
  CStamperDlg& dlg = OpenWindow();
  FillInputs(dlg);
  hook_.Queue(framework::PromptAnswer::Button(IDNO));
  Button(IDC_RUN)->Click();
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, target_ + "\n\n路径不存在，是否新建？");
  // Looks at the parent, so that even a half-made path would be noticed.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/out"));
  EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Item(IDC_TARGET_EDIT)->GetSafeHwnd());
  EXPECT_EQ(dlg.GetDlgItemText(IDC_FOUND_COUNT), "0");
  EXPECT_EQ(dlg.State.FileListHead, nullptr);
}

TEST_F(UiRunTest, InputProblemsAreReportedByTheWindowWithTheFocusOnTheControlToMend) {
  CStamperDlg& dlg = OpenWindow();
  Button(IDC_RUN)->Click();
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, "请选择一个源图片所在的文件夹！");
  EXPECT_EQ(hook_.Prompts()[0].caption, "Stampora - 警告");
  EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Item(IDC_SOURCE_EDIT)->GetSafeHwnd());

  hook_.Clear();
  // Everything but the overlay text is now in order, target folder included, so the one prompt can
  // come only from the text check.
  FillInputs(dlg);
  std::filesystem::create_directories(target_);
  dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "");
  Button(IDC_RUN)->Click();
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].text, "请输入一段用作水印的文字！");
  EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), Item(IDC_OVERLAY_TEXT)->GetSafeHwnd());
}

// A window whose close box is pressed after the first file, while the run goes on: the desktop's
// request is queued as the window system queues it, and reaches the window when it handles
// events between files.
class BusyWindowDlg : public CStamperDlg {
 public:
  // One file at a time, so that the files not yet begun at the close are known.
  int StampJobs() override { return 1; }
  void SetProgress(int position) override {
    if (!acted && position > 0) {
      acted = true;
      QWindowSystemInterface::handleCloseEvent(GetSafeHwnd()->windowHandle());
      CStamperDlg::SetProgress(position);
      // Taken, but not carried out yet: the close waits for the run.
      still_open_after_close = GetEndDialogResult() == -1 && GetSafeHwnd()->isVisible();
      return;
    }
    CStamperDlg::SetProgress(position);
  }
  bool acted = false;
  bool still_open_after_close = false;
};

// Counts paint events of one widget.
class PaintCounter : public QObject {
 public:
  // Returning false lets the event go on to the widget, so counting does not stop the painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

TEST_F(UiRunTest, BetweenFilesTheWindowPaintsAndACloseEndsTheRunAfterTheCurrentFile) {
  BusyWindowDlg dlg;
  dlg.OpenFolderLauncher = [](const std::string&) { return true; };
  ASSERT_TRUE(dlg.Create());
  FillInputs(dlg);
  std::filesystem::create_directories(target_);
  PaintCounter counter;
  QWidget* bar = dlg.GetDlgItem(IDC_PROGRESS)->GetSafeHwnd();
  bar->installEventFilter(&counter);
  QCoreApplication::processEvents();
  counter.paints = 0;

  static_cast<CButton*>(dlg.GetDlgItem(IDC_RUN))->Click();

  EXPECT_TRUE(dlg.acted);
  // The close asked for while the first file was shown waited for that file: it is written, no
  // further file was begun, no completion message came, and then the window closed with the
  // cancel result.
  EXPECT_TRUE(dlg.still_open_after_close);
  EXPECT_EQ(dlg.State.StampedCount, 1);
  EXPECT_EQ(dlg.State.FailedCount, 0);
  EXPECT_TRUE(std::filesystem::exists(target_ + "/Text_a.png"));
  EXPECT_FALSE(std::filesystem::exists(target_ + "/Text_b.bmp"));
  EXPECT_FALSE(std::filesystem::exists(target_ + "/Text_c.jpg"));
  EXPECT_TRUE(hook_.Prompts().empty());
  EXPECT_EQ(dlg.GetEndDialogResult(), IDCANCEL);
  // The progress bar was painted while the run held the thread.
  EXPECT_GT(counter.paints, 0);
}

// A window whose run button is clicked again after the first file, the click queued as the
// window system queues it.
class ClickedDuringRunDlg : public CStamperDlg {
 public:
  int StampJobs() override { return 1; }
  void SetProgress(int position) override {
    if (!clicked && position > 0) {
      clicked = true;
      QWidget* button = GetDlgItem(IDC_RUN)->GetSafeHwnd();
      QWindow* window = GetSafeHwnd()->windowHandle();
      const QPointF local = button->mapTo(GetSafeHwnd(), button->rect().center());
      const QPointF global = GetSafeHwnd()->mapToGlobal(local.toPoint());
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QWindowSystemInterface::handleMouseEvent(window, local, global,
                                                 type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                 Qt::LeftButton, type);
      }
    }
    CStamperDlg::SetProgress(position);
  }
  bool clicked = false;
};

TEST_F(UiRunTest, ClicksDuringARunAreDroppedNotCarriedOutAfterIt) {
  ClickedDuringRunDlg dlg;
  dlg.OpenFolderLauncher = [](const std::string&) { return true; };
  ASSERT_TRUE(dlg.Create());
  FillInputs(dlg);
  std::filesystem::create_directories(target_);
  static_cast<CButton*>(dlg.GetDlgItem(IDC_RUN))->Click();
  QCoreApplication::processEvents();  // what the window system still holds

  EXPECT_TRUE(dlg.clicked);
  // One run, one completion message: the click on the disabled button did not start a second
  // run once the button was enabled again.
  ASSERT_EQ(hook_.Prompts().size(), 1u);
  EXPECT_EQ(hook_.Prompts()[0].caption, "消息");
  EXPECT_EQ(dlg.State.StampedCount, 3);
  dlg.DestroyWindow();
}

// A window that, after the first file, is handed a second start's folders over its instance
// socket and has a folder dropped on its target edit, both as the window system delivers them.
class HandedPathsDuringRunDlg : public CStamperDlg {
 public:
  int StampJobs() override { return 1; }
  void SetProgress(int position) override {
    if (!acted && position > 0) {
      acted = true;
      handed = AskRunningInstanceToRaise(InstanceSocketPath, {other_source, other_target});
      QWidget* edit = GetDlgItem(IDC_TARGET_EDIT)->GetSafeHwnd();
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other_target))});
      const QPoint point = edit->mapTo(GetSafeHwnd(), edit->rect().center());
      QWindow* window = GetSafeHwnd()->windowHandle();
      QWindowSystemInterface::handleDrag(window, &data, point, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
      QWindowSystemInterface::handleDrop(window, &data, point, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
      // Carried out while the run goes on, the paths would have changed its target.
      target_during_run = GetDlgItemText(IDC_TARGET_EDIT);
    }
    CStamperDlg::SetProgress(position);
  }
  std::string other_source, other_target;
  bool acted = false;
  bool handed = false;
  std::string target_during_run;
};

TEST_F(UiRunTest, PathsHandedOverDuringARunWaitForItsEndAndDropsAreRefused) {
  HandedPathsDuringRunDlg dlg;
  dlg.OpenFolderLauncher = [](const std::string&) { return true; };
  dlg.other_source = root_ + "/later";
  dlg.other_target = root_ + "/later-out";
  std::filesystem::create_directories(dlg.other_source);
  std::filesystem::create_directories(dlg.other_target);
  ASSERT_TRUE(dlg.Create());
  FillInputs(dlg);
  std::filesystem::create_directories(target_);
  static_cast<CButton*>(dlg.GetDlgItem(IDC_RUN))->Click();

  EXPECT_TRUE(dlg.acted);
  EXPECT_TRUE(dlg.handed);
  EXPECT_EQ(dlg.target_during_run, target_);
  // Every file went where the run began to write.
  EXPECT_EQ(dlg.State.StampedCount, 3);
  for (const char* name : {"/Text_a.png", "/Text_b.bmp", "/Text_c.jpg"}) {
    EXPECT_TRUE(std::filesystem::exists(target_ + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dlg.other_target + name)) << name;
  }
  // Then the second start's folders show.
  EXPECT_EQ(dlg.GetDlgItemText(IDC_SOURCE_EDIT), dlg.other_source);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_TARGET_EDIT), dlg.other_target);
  dlg.DestroyWindow();
}

}  // namespace
