// CAboutDlg: the About box (template 100): product, version, icon, the makers' lines, and the
// button "帮助文档" that opens the help text ReadMe.txt in the desktop's text viewer. That button
// carries the cancel id, so Escape and the close box open the help text too; the box closes
// through "关闭" or Enter.
#pragma once

#include <functional>
#include <string>

#include "platform/framework/afxwin.h"
#include "platform/shell/ui_text.h"

class CAboutDlg : public CDialog {
 public:
  // What opens a text file for reading: shell::OpenInTextViewer unless a test put a recorder
  // in its place (SetHelpViewer). Returns whether the viewer started.
  using HelpViewer = std::function<bool(const std::string& file)>;

  CAboutDlg();
  ~CAboutDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  // Button 2 (and with it Escape and the close box): opens the help text; the box stays open.
  void OnHelpDocument();
  // Opens the help text in the viewer, as button 2 does; also the main window's system-menu
  // entry "帮助文档(&D)". The result is not examined: a missing viewer is the desktop's to report.
  static void OpenHelpDocument();

  // The help text's path for the running program: HelpFilePathFor its folder and the interface
  // language.
  static std::string HelpFilePath();
  // The help text of a program in `program_folder`: ReadMe.txt (ReadMe.en.txt for English,
  // where it exists) in the installed data folder share/pictora beside the program's bin
  // folder, else beside the program itself, as in a build tree. When neither holds it, the path
  // beside the program, so the viewer reports the missing file.
  static std::string HelpFilePathFor(const std::string& program_folder, shell::Language language);
  // Replaces the viewer for every About box (an empty function restores the default).
  static void SetHelpViewer(HelpViewer viewer);
};
