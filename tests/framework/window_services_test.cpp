#include "test_dialog.h"

#include <QEvent>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using namespace framework_test;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

TEST(FrameworkWindowServices, PumpingPaintsPendingChanges) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  QCoreApplication::processEvents();

  PaintCounter counter;
  QWidget* label = dialog.GetDlgItem(kIdLabel)->GetSafeHwnd();
  label->installEventFilter(&counter);
  // A label changes while the program holds the thread: pumping paints it.
  dialog.SetDlgItemText(kIdLabel, "3");
  EXPECT_EQ(counter.paints, 0);
  CWnd::PumpPaintEvents();
  EXPECT_GE(counter.paints, 1);
  label->removeEventFilter(&counter);
  dialog.DestroyWindow();
}

TEST(FrameworkWindowServices, IconsFromResourcesFilesAndTheProgram) {
  QPixmap red(64, 64);
  red.fill(Qt::red);
  framework::RegisterIconResource(kIconResource, QIcon(red));
  EXPECT_FALSE(framework::LoadIconResource(kIconResource).isNull());
  EXPECT_TRUE(framework::LoadIconResource(kIconResource + 1).isNull());

  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto* icon_static = static_cast<CStatic*>(dialog.GetDlgItem(kIdIcon));
  ASSERT_NE(icon_static, nullptr);
  EXPECT_FALSE(icon_static->GetIcon().isNull());
  EXPECT_EQ(icon_static->GetSafeHwnd()->size(), QSize(32, 32));  // an icon static takes the icon's size

  EXPECT_TRUE(dialog.GetIcon(TRUE).isNull());
  dialog.SetIcon(framework::LoadIconResource(kIconResource), TRUE);
  dialog.SetIcon(framework::LoadIconResource(kIconResource), FALSE);
  EXPECT_FALSE(dialog.GetSafeHwnd()->windowIcon().isNull());
  EXPECT_FALSE(dialog.OnQueryDragIcon().isNull());
  // An image file that does not load gives no icon (the previous one is returned).
  EXPECT_FALSE(dialog.SetIcon(std::string("/nonexistent/icon.png"), TRUE).isNull());
  EXPECT_TRUE(dialog.GetIcon(TRUE).isNull());

  EXPECT_FALSE(dialog.IsIconic());
  dialog.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(dialog.IsIconic());
  dialog.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(dialog.IsIconic());
  EXPECT_TRUE(dialog.SetForegroundWindow());
  dialog.DestroyWindow();
}

}  // namespace
