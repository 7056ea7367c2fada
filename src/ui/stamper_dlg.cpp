#include "ui/stamper_dlg.h"

#include <QKeySequence>
#include <QShortcut>

#include <cstdio>

#include "engine/run_stamping.h"
#include "platform/shell/shell.h"
#include "platform/shell/single_instance.h"
#include "ui/about_dlg.h"
#include "ui/preview_texts.h"
#include "ui/preview_window.h"
#include "ui/square_grid.h"
#include "ui/raise_server.h"
#include "ui/resource_ids.h"
#include "ui/stamper_resources.h"

namespace {

std::string FormatInt(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// The up-down controls step by 1, then by 5 after a second of holding, 10 after two, 20 after
// three.
constexpr UDACCEL kSpinAccel[4] = {{0, 1}, {1, 5}, {2, 10}, {3, 20}};

// The templates must be registered before the dialog base looks its template up.
UINT RegisteredTemplate(UINT id) {
  RegisterStamperResources();
  return id;
}

}  // namespace

std::string InstanceSocketPathFor(const std::string& marker) {
  const std::string folder = shell::SingleInstance::RuntimeFolder();
  return folder.empty() ? std::string() : folder + "/" + marker + ".socket";
}

CStamperDlg::CStamperDlg(CWnd* pParent)
    : CDialog(RegisteredTemplate(IDD_STAMPER_DIALOG), pParent),
      OpenFolderLauncher(shell::OpenInFileManager),
      InstanceSocketPath(InstanceSocketPathFor(kInstanceMarker)),
      m_hIcon(framework::LoadIconResource(IDR_MAINFRAME)) {
  // The message map, in its order.
  MapCommand(IDC_BROWSE_TARGET, &CStamperDlg::OnBrowseTarget);
  MapCommand(IDC_BROWSE_SOURCE, &CStamperDlg::OnBrowseSource);
  MapCommand(IDC_CHOOSE_FONT, &CStamperDlg::OnChooseFont);
  MapCommand(IDC_RUN, &CStamperDlg::OnRun);
  MapCommand(IDC_VIEW_HELP, &CStamperDlg::OnViewHelp);
  MapCommand(IDC_TEXT_MODE, &CStamperDlg::OnTextMode);
  MapCommand(IDC_IMAGE_MODE, &CStamperDlg::OnImageMode);
  MapCommand(IDC_CHOOSE_IMAGE, &CStamperDlg::OnChooseOverlayImage);
  MapCommandRange(IDC_ANCHOR_FIRST, IDC_ANCHOR_LAST, &CStamperDlg::OnAnchorCell);
  MapCommand(IDC_COARSE, &CStamperDlg::OnCoarsePlacement);
  MapCommand(IDC_EXACT, &CStamperDlg::OnExactPlacement);
  MapCommand(IDC_TILE, &CStamperDlg::OnTilePlacement);
  MapCommand(IDOK, &CStamperDlg::OnExit);
}

CStamperDlg::~CStamperDlg() { delete preview_.data(); }

void CStamperDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SOURCE_EDIT, Settings.SourceFolder);
  DDX_Text(pDX, IDC_TARGET_EDIT, Settings.TargetFolder);
  DDX_Slider(pDX, IDC_TRANSPARENCY, Settings.Transparency);
  DDX_Text(pDX, IDC_OVERLAY_TEXT, Settings.OverlayText);
  DDX_Text(pDX, IDC_OVERLAY_IMAGE, Settings.OverlayImagePath);
  DDX_Radio(pDX, IDC_TEXT_MODE, Settings.OverlayKind);
  DDX_Text(pDX, IDC_ANGLE, Settings.Angle);
  DDX_Text(pDX, IDC_EXACT_X, Settings.ExactX);
  DDX_Text(pDX, IDC_EXACT_Y, Settings.ExactY);
  DDX_Radio(pDX, IDC_ANCHOR_FIRST, Settings.AnchorCell);
  DDX_Radio(pDX, IDC_COARSE, Settings.PlacementMode);
  DDX_Check(pDX, IDC_OPEN_WHEN_DONE, Settings.OpenTargetWhenDone);
  DDX_Check(pDX, IDC_RESCAN, Settings.RescanEveryRun);
}

BOOL CStamperDlg::OnInitDialog() {
  // 1. Fill the controls from the settings.
  CDialog::OnInitDialog();

  // 2. The system menu's own entries end with the preview's entry and, after a separator,
  // the entry that opens the help text (one step away) and About, last.
  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    std::string about;
    framework::LoadStringResource(IDS_ABOUTBOX, &about);
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, IDM_PREVIEW, kPreviewMenuEntry.Get());
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, IDM_HELPDOC, kHelpMenuText.Get());
    if (!about.empty()) pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
  }

  // F5 opens the preview too.
  auto* preview_key = new QShortcut(QKeySequence(Qt::Key_F5), GetSafeHwnd());
  QObject::connect(preview_key, &QShortcut::activated, preview_key, [this] { OnPreview(); });

  // 3. The window's icons, big and small.
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  // 4. The instance marker: the property, and the socket a second start asks to raise us.
  SetProp(kInstanceMarker, 1);
  if (!InstanceSocketPath.empty()) {
    raise_server_ = std::make_unique<RaiseServer>(
        [this] { RaiseFromSecondStart(); },
        [this](const std::vector<std::string>& paths) { OpenStartArguments(paths); });
    raise_server_->Listen(InstanceSocketPath);
  }

  // 5. The transparency trackbar and its label.
  auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_TRANSPARENCY));
  slider->SetRange(0, 100, FALSE);
  slider->SendMessage(TBM_SETPOS, TRUE, Settings.Transparency);
  SetDlgItemText(IDC_TRANSPARENCY_LABEL, FormatInt(static_cast<int>(slider->SendMessage(TBM_GETPOS))));

  // 6. The progress bar, 0 to 100.
  CWnd* progress = GetDlgItem(IDC_PROGRESS);
  progress->SendMessage(PBM_SETRANGE, 0, MAKELONG(0, 100));
  progress->SendMessage(PBM_SETPOS, static_cast<WPARAM>(State.ProgressPosition));

  // 7. Text or picture controls by the overlay kind.
  if (Settings.OverlayKind != 0) {
    GetDlgItem(IDC_OVERLAY_TEXT)->EnableWindow(FALSE);
    GetDlgItem(IDC_CHOOSE_FONT)->EnableWindow(FALSE);
    GetDlgItem(IDC_OVERLAY_IMAGE)->EnableWindow(TRUE);
    GetDlgItem(IDC_CHOOSE_IMAGE)->EnableWindow(TRUE);
  } else {
    GetDlgItem(IDC_OVERLAY_IMAGE)->EnableWindow(FALSE);
    GetDlgItem(IDC_CHOOSE_IMAGE)->EnableWindow(FALSE);
    GetDlgItem(IDC_OVERLAY_TEXT)->EnableWindow(TRUE);
    GetDlgItem(IDC_CHOOSE_FONT)->EnableWindow(TRUE);
  }

  // 8. Anchor placement.
  OnCoarsePlacement();

  // 9. The up-down controls: the angle from -180 to 180 (upper limit in the low word), X and Y
  // from 0 to 999999, all with the same acceleration.
  const LPARAM accel = reinterpret_cast<LPARAM>(kSpinAccel);
  CWnd* angle = GetDlgItem(IDC_SPIN_ANGLE);
  angle->SendMessage(UDM_SETRANGE, 0, MAKELONG(180, static_cast<WORD>(-180)));
  angle->SendMessage(UDM_SETACCEL, 4, accel);
  for (int id : {IDC_SPIN_X, IDC_SPIN_Y}) {
    CWnd* spin = GetDlgItem(id);
    spin->SendMessage(UDM_SETRANGE32, 0, 999999);
    spin->SendMessage(UDM_SETACCEL, 4, accel);
  }

  // 10. The counters.
  SetDlgItemText(IDC_FOUND_COUNT, FormatInt(State.FoundCount));
  SetDlgItemText(IDC_STAMPED_COUNT, FormatInt(State.StampedCount));
  SetDlgItemText(IDC_FAILED_COUNT, FormatInt(State.FailedCount));

  // The anchor grid stays square whatever the proportion of the dialog units.
  SquareAnchorGrid(*this, 1036, IDC_GRID_FIRST, IDC_GRID_LAST);

  // Folders and pictures dragged from the desktop fill the edits; the start's own paths show.
  for (const int id : {IDC_SOURCE_EDIT, IDC_TARGET_EDIT, IDC_OVERLAY_IMAGE})
    GetDlgItem(id)->DragAcceptFiles(TRUE);
  if (!StartArguments.empty()) OpenStartArguments(StartArguments);

  // 11. The focus goes to the first tab stop, the source folder edit.
  return TRUE;
}

void CStamperDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  (void)lParam;
  if (running_ && (nID & 0xFFF0) == SC_CLOSE) {
    close_pending_ = true;
    return;
  }
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else if ((nID & 0xFFF0) == IDM_PREVIEW) {
    OnPreview();
  } else if ((nID & 0xFFF0) == IDM_HELPDOC) {
    CAboutDlg::OpenHelpDocument();
  } else {
    // Move, minimise, close and the other system commands as usual.
    Default();
  }
}

void CStamperDlg::OnViewHelp() {
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
}

void CStamperDlg::OnPaint() {
  if (IsIconic()) {
    // Drawn only where the window system lets a minimised window paint itself: the icon centred
    // in the client area.
    CPaintDC dc(this);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    gdi::RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HICON CStamperDlg::OnQueryDragIcon() { return m_hIcon; }

void CStamperDlg::OnDestroy() {
  delete preview_.data();
  CDialog::OnDestroy();
  RemoveProp(kInstanceMarker);
  // A second start from now on finds nobody serving and runs as a first instance.
  raise_server_.reset();
}

void CStamperDlg::OnRun() {
  running_ = true;
  RunStamping(Settings, State, *this);
  running_ = false;
  if (!pending_start_arguments_.empty()) {
    std::vector<std::string> paths;
    paths.swap(pending_start_arguments_);
    OpenStartArguments(paths);
  }
  if (close_pending_) {
    close_pending_ = false;
    OnCancel();
  }
}

void CStamperDlg::OnExit() {
  // The OK step may refuse (a malformed number) and leave the window open without a list; the
  // run command then scans again because no list exists.
  ReleaseFileList(State);
  OnOK();
}

void CStamperDlg::RaiseFromSecondStart() {
  if (IsIconic()) ShowWindow(SW_RESTORE);
  SetForegroundWindow();
  if (OnRaised) OnRaised();
}

PreviewWindow* CStamperDlg::OnPreview() {
  if (!preview_) preview_ = new PreviewWindow(*this);
  preview_->Open();
  return preview_.data();
}
