// A fixture for the window tests: the Qt application (offscreen), a unique temporary folder
// (removed after each test) that also serves as the private runtime folder of the instance
// marker and holds the temporary folder (TMPDIR) the marker falls back to, a prompt hook answering message boxes and common dialogs, and helpers that write
// generated pictures and press keys on controls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/framework/afxwin.h"
#include "platform/framework/test_hook.h"
#include "ui/about_dlg.h"
#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"

// The Qt application for the whole test program, made on first use.
inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Writes a `width` x `height` picture (a gradient with a disc) in the format `path`'s extension
// names. False when Qt cannot write it.
inline bool WritePicture(const std::string& path, int width, int height, QColor colour = QColor(40, 90, 200)) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(colour.red(), (colour.green() + 2 * y) % 256, (colour.blue() + x) % 256));
  QPainter painter(&image);
  painter.setBrush(Qt::yellow);
  painter.drawEllipse(width / 4, height / 4, width / 2, height / 2);
  painter.end();
  return image.save(QString::fromLocal8Bit(path.c_str()));
}

// Runs the event loop until `dlg` has carried out a raise request. A 20-second guard ends the
// loop should the request never come, so a broken rule fails instead of hanging.
inline bool HandleRaiseRequest(CStamperDlg& dlg) {
  QEventLoop loop;
  bool raised = false;
  dlg.OnRaised = [&] {
    raised = true;
    loop.quit();
  };
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(20000);
  loop.exec();
  dlg.OnRaised = nullptr;
  return raised;
}

// Sends a key press and release to the widget behind `wnd`, as typed.
inline void PressKey(CWnd* wnd, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_NE(wnd, nullptr);
  QWidget* widget = wnd->GetSafeHwnd();
  ASSERT_NE(widget, nullptr);
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-ui-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The instance marker's lock and socket live below the runtime folder: a private one per
    // test, so tests running side by side never meet.
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      if (const char* old = std::getenv(name)) saved_environment_[name] = old;
    }
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    // Where the marker goes when the runtime folder cannot serve: inside the test's folder too.
    std::filesystem::create_directory(root_ + "/tmp");
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    CAboutDlg::SetHelpViewer([this](const std::string& file) {
      help_opened_.push_back(file);
      return true;
    });
  }

  void TearDown() override {
    if (dlg_ && dlg_->IsOpen()) dlg_->DestroyWindow();
    dlg_.reset();
    CAboutDlg::SetHelpViewer(nullptr);
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      if (saved_environment_.count(name)) {
        ::setenv(name, saved_environment_[name].c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Opens the main window without a modal loop; the test then acts on it directly.
  CStamperDlg& OpenWindow() {
    dlg_ = std::make_unique<CStamperDlg>();
    dlg_->OpenFolderLauncher = [this](const std::string& folder) {
      folders_opened_.push_back(folder);
      return true;
    };
    EXPECT_TRUE(dlg_->Create());
    return *dlg_;
  }

  CWnd* Item(int id) { return dlg_->GetDlgItem(id); }
  CButton* Button(int id) { return static_cast<CButton*>(dlg_->GetDlgItem(id)); }
  bool Enabled(int id) { return Item(id)->IsWindowEnabled() != FALSE; }
  bool Visible(int id) { return Item(id)->IsWindowVisible() != FALSE; }
  bool Checked(int id) { return Button(id)->GetCheck() == BST_CHECKED; }

  std::string root_;
  std::unique_ptr<CStamperDlg> dlg_;
  framework::ScopedPromptHook hook_;
  std::vector<std::string> help_opened_;
  std::vector<std::string> folders_opened_;

 private:
  std::map<std::string, std::string> saved_environment_;
};
