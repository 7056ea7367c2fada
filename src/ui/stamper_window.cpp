// The main window as the engine's window: the engine's calls land on the controls.
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <thread>

#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"

namespace {

// What the user types and clicks while a run holds the thread is dropped, neither carried out
// now nor later, once the run is over (the run and exit buttons are disabled meanwhile anyway).
// Everything else goes through: painting, a second start's raise request, and the desktop's
// close request, which the window system counts as input and which would otherwise wait until
// after the run, when the completion message blocks the window and the request is lost.
class InputDuringRun : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::NativeGesture:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::InputMethod:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

bool CStamperDlg::TakeInputs() { return UpdateData(TRUE) != FALSE; }

void CStamperDlg::SetItemText(int id, const std::string& text) { SetDlgItemText(id, text); }

void CStamperDlg::SetProgress(int position) {
  if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS))) progress->SetPos(position);
  // The run holds the thread from file to file: let the counters and the bar show their new
  // values, the desktop see a live window and its close request reach the window, while clicks
  // and keys are dropped.
  InputDuringRun input;
  QCoreApplication::instance()->installEventFilter(&input);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&input);
}

int CStamperDlg::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return CWnd::MessageBox(text, caption.c_str(), style);
}

void CStamperDlg::SetFocus(int id) {
  if (CWnd* control = GetDlgItem(id)) control->SetFocus();
}

void CStamperDlg::EnableItem(int id, bool enable) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

bool CStamperDlg::IsAngleEditEnabled() {
  const CWnd* angle = GetDlgItem(IDC_ANGLE);
  return angle != nullptr && angle->IsWindowEnabled() != FALSE;
}

void CStamperDlg::OpenFolder(const std::string& folder) {
  // The launch's result is not examined: a missing file manager goes unnoticed.
  if (OpenFolderLauncher) OpenFolderLauncher(folder);
}

int CStamperDlg::StampJobs() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool CStamperDlg::StopRequested() { return close_pending_; }
