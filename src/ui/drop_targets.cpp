// What the main window takes from outside: files and folders dropped on its edits, and the paths
// a start was given (its own, or a second start's handed over the instance socket).
#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "ui/resource_ids.h"
#include "ui/stamper_dlg.h"

namespace {

// The folder a dropped path stands for: itself, or the folder holding a dropped file.
std::string FolderOf(const std::string& path) {
  if (shell::PathIsDirectory(path)) return path;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsFile(const std::string& path) { return shell::PathFileExists(path) && !shell::PathIsDirectory(path); }

}  // namespace

void CStamperDlg::OnDropFiles(int nID, const std::vector<std::string>& files) {
  if (files.empty() || running_) return;
  if (nID == IDC_SOURCE_EDIT || nID == IDC_TARGET_EDIT) {
    const std::string folder = FolderOf(files.front());
    if (folder.empty()) return;
    std::string& field = nID == IDC_SOURCE_EDIT ? Settings.SourceFolder : Settings.TargetFolder;
    field = folder;
    SetDlgItemText(nID, field);
    return;
  }
  if (nID == IDC_OVERLAY_IMAGE) {
    for (const std::string& file : files) {
      if (!IsFile(file)) continue;
      Settings.OverlayImagePath = file;
      SetDlgItemText(IDC_OVERLAY_IMAGE, file);
      // As a click on the picture overlay's radio button: it is checked, then its rule runs.
      static_cast<CButton*>(GetDlgItem(IDC_TEXT_MODE))->SetCheck(BST_UNCHECKED);
      static_cast<CButton*>(GetDlgItem(IDC_IMAGE_MODE))->SetCheck(BST_CHECKED);
      OnImageMode();
      return;
    }
  }
}

void CStamperDlg::OpenStartArguments(const std::vector<std::string>& paths) {
  if (running_) {
    pending_start_arguments_ = paths;
    return;
  }
  int folders = 0;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    if (IsFile(path)) {
      OnDropFiles(IDC_OVERLAY_IMAGE, {path});
    } else if (folders < 2) {
      const int id = folders++ == 0 ? IDC_SOURCE_EDIT : IDC_TARGET_EDIT;
      (id == IDC_SOURCE_EDIT ? Settings.SourceFolder : Settings.TargetFolder) = path;
      SetDlgItemText(id, path);
    }
  }
}
