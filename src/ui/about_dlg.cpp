#include "ui/about_dlg.h"

#include <filesystem>

#include "platform/shell/shell.h"
#include "ui/resource_ids.h"
#include "ui/stamper_resources.h"

namespace {

CAboutDlg::HelpViewer& Viewer() {
  static CAboutDlg::HelpViewer viewer;
  return viewer;
}

UINT RegisteredTemplate(UINT id) {
  RegisterStamperResources();
  return id;
}

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(RegisteredTemplate(IDD_ABOUTBOX)) {
  MapCommand(IDC_HELP_DOCUMENT, &CAboutDlg::OnHelpDocument);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

void CAboutDlg::OnHelpDocument() { OpenHelpDocument(); }

void CAboutDlg::OpenHelpDocument() {
  // An argument vector to the desktop's opener, never a command line; the result is not
  // examined, as a missing viewer is left to the desktop. The box does not end here.
  const std::string file = HelpFilePath();
  if (Viewer()) {
    Viewer()(file);
  } else {
    shell::OpenInTextViewer(file);
  }
}

std::string CAboutDlg::HelpFilePath() {
  return HelpFilePathFor(shell::ExecutableFolder(), shell::InterfaceLanguage());
}

std::string CAboutDlg::HelpFilePathFor(const std::string& program_folder, shell::Language language) {
  // PICTORA_HELP_FROM_PROGRAM is the data folder relative to the installed program's folder
  // ("../share/pictora" for the usual prefix layout), so an installed tree may be moved whole.
  // The program's folder is a resolved path (from /proc/self/exe), so "bin/.." may be taken away
  // lexically.
  const std::string installed =
      std::filesystem::path(program_folder + "/" PICTORA_HELP_FROM_PROGRAM).lexically_normal().string();
  for (const std::string& folder : {installed, program_folder}) {
    if (language == shell::Language::kEnglish && shell::PathFileExists(folder + "/ReadMe.en.txt"))
      return folder + "/ReadMe.en.txt";
    if (shell::PathFileExists(folder + "/ReadMe.txt")) return folder + "/ReadMe.txt";
  }
  return program_folder + "/ReadMe.txt";
}

void CAboutDlg::SetHelpViewer(HelpViewer viewer) { Viewer() = std::move(viewer); }
