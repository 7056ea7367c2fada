// The main window as the engine's window: the engine's calls land on the controls.
#include <algorithm>
#include <thread>

#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"

bool CStamperDlg::TakeInputs() { return UpdateData(TRUE) != FALSE; }

void CStamperDlg::SetItemText(int id, const std::string& text) { SetDlgItemText(id, text); }

void CStamperDlg::SetProgress(int position) {
  if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS))) progress->SetPos(position);
  // The run holds the thread from file to file: let the counters and the bar show their new
  // values, and the desktop see a live window, while clicks and keys wait until the run ends.
  CWnd::PumpPaintEvents();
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
