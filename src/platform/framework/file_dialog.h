// CFileDialog: the open-file (or save-file) chooser, in the manner of the framework's file
// dialog class, fed with the framework's "|"-separated filter text.
#pragma once

#include "platform/framework/win_types.h"

#include <string>

class CWnd;

class CFileDialog {
 public:
  // bOpenFileDialog TRUE: an open dialog (OFN_FILEMUSTEXIST refuses names of missing files);
  // FALSE: a save dialog. lpszDefExt: extension added to a typed name without one (save only).
  // lpszFileName: initial name. lpszFilter: "Label|*.a;*.b|Label 2|*.c||" (null: every file).
  explicit CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                       const char* lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       const char* lpszFilter = nullptr, CWnd* pParentWnd = nullptr,
                       DWORD dwSize = 0);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // Runs the chooser: IDOK with a chosen file, IDCANCEL otherwise.
  virtual int DoModal();
  // The chosen file's absolute path (narrow), "" before a confirmed DoModal.
  std::string GetPathName() const { return path_; }
  // Its last component, and that component's extension without the dot.
  std::string GetFileName() const;
  std::string GetFileExt() const;

  DWORD GetFlags() const { return flags_; }
  const std::string& GetFilter() const { return filter_; }

 private:
  bool open_ = true;
  std::string default_ext_;
  std::string initial_name_;
  DWORD flags_ = 0;
  std::string filter_;
  CWnd* parent_ = nullptr;
  std::string path_;
};

namespace framework {
// The Qt name filters for a "|"-separated filter: "Label|*.a;*.b|" gives "Label (*.a *.b)".
// Pairs without a pattern are dropped; an empty or null filter gives no filters.
std::string ConvertFilterForQt(const std::string& filter);  // ";;"-joined, narrow
}  // namespace framework
