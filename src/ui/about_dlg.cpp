#include "ui/about_dlg.h"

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

void CAboutDlg::OnHelpDocument() {
  // An argument vector to the desktop's opener, never a command line; the result is not
  // examined, as a missing viewer is left to the desktop. The box does not end here.
  const std::string file = HelpFilePath();
  if (Viewer()) {
    Viewer()(file);
  } else {
    shell::OpenInTextViewer(file);
  }
}

std::string CAboutDlg::HelpFilePath() { return shell::ExecutableFolder() + "/ReadMe.txt"; }

void CAboutDlg::SetHelpViewer(HelpViewer viewer) { Viewer() = std::move(viewer); }
