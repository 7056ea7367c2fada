// CStamperDlg: Pictora's main window. A modal dialog built from template 102 that owns the
// user's settings (StampSettings) and the run bookkeeping (RunState) for the whole life of the
// program, and is the engine's window: the engine reads the controls through TakeInputs and
// shows counters, progress and messages through the StampWindow operations.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "platform/framework/afxwin.h"

class PreviewWindow;
class RaiseServer;

// The instance marker's name: the lock file and the local socket that the main window serves.
inline constexpr const char* kInstanceMarker = "brivolt";

class CStamperDlg : public CDialog, public StampWindow {
 public:
  // No parent. Sets the defaults of the settings, loads icon 128 and registers the program's
  // resources when that has not happened yet (the Qt application must exist).
  explicit CStamperDlg(CWnd* pParent = nullptr);
  ~CStamperDlg() override;

  // The settings and bookkeeping, public as the program's handlers and tests read them.
  StampSettings Settings;
  RunState State;

  // --- Engine window (StampWindow) ------------------------------------------------------------
  // Both base classes name a MessageBox and a SetFocus; the dialog offers both sets.
  using CWnd::MessageBox;
  using CWnd::SetFocus;
  bool TakeInputs() override;
  void SetItemText(int id, const std::string& text) override;
  // Moves the progress bar, then handles what waits for the window (paint, the desktop's close
  // request, a second start's raise request), dropping clicks and keys.
  void SetProgress(int position) override;
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void SetFocus(int id) override;
  void EnableItem(int id, bool enable) override;
  bool IsAngleEditEnabled() override;
  void OpenFolder(const std::string& folder) override;
  // The online cores: files are stamped in parallel, results still shown in list order.
  int StampJobs() override;
  // True once a close was asked for during the run: the run ends after the files it has begun,
  // and the window then closes.
  bool StopRequested() override;

  // --- Seams --------------------------------------------------------------------------------
  // What opens the target folder at the end of a run; shell::OpenInFileManager unless a test
  // puts a recorder here.
  std::function<bool(const std::string&)> OpenFolderLauncher;
  // The local socket the window serves while it exists. Defaults to the path the shell's
  // single-instance lock uses for kInstanceMarker; empty: serve nothing.
  std::string InstanceSocketPath;
  // Called after each raise request from a second start has been carried out (tests).
  std::function<void()> OnRaised;

  // --- Handlers -----------------------------------------------------------------------------
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSysCommand(UINT nID, LPARAM lParam) override;
  void OnPaint() override;
  HICON OnQueryDragIcon() override;
  void OnDestroy() override;
  void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

  void OnBrowseSource();
  void OnBrowseTarget();
  void OnChooseFont();
  void OnChooseOverlayImage();
  void OnRun();
  void OnViewHelp();
  void OnTextMode();
  void OnImageMode();
  void OnAnchorCell(UINT nID);
  void OnCoarsePlacement();
  void OnExactPlacement();
  void OnTilePlacement();
  void OnExit();

  // Restores the window when minimised and brings it to the front (a second start asked).
  void RaiseFromSecondStart();

  // Opens the preview window beside this one (made on first use, kept until this window goes)
  // and returns it: the system menu's "预览效果(&P)..." and F5.
  PreviewWindow* OnPreview();

  // --- Drag and drop, start arguments -------------------------------------------------------
  // Files dropped on the source or target folder edit, or on the overlay picture edit. On a
  // folder edit the first dropped folder fills it (a dropped file stands for the folder that holds
  // it); on the picture edit the first dropped file fills it and selects the picture overlay, as
  // a click on "图片水印:" would. The field goes with the edit, as a chooser's OK does. Drops
  // elsewhere, or of nothing usable, change nothing.
  void OnDropFiles(int nID, const std::vector<std::string>& files) override;
  // Shows the paths a start was given (`pictora FOLDER [TARGET]`, or a second start's, handed
  // over the instance socket), absolute: an existing file is the overlay picture (selecting the
  // picture overlay); anything else is the source folder, the next one the target folder (which
  // need not exist yet: a run offers to create it). Further paths are ignored. During a run they
  // wait for its end.
  void OpenStartArguments(const std::vector<std::string>& paths);
  // The paths OnInitDialog shows, once the controls are filled (the start's own arguments).
  std::vector<std::string> StartArguments;

 private:
  // Enables or disables, shows or hides every control of [first, last] in ascending order.
  void EnableRange(int first, int last, BOOL enable);
  void ShowRange(int first, int last, int show);
  // The folder chooser behind the two "选择..." buttons of the folders.
  void BrowseForFolder(std::string& folder, std::string title);

  HICON m_hIcon;
  std::unique_ptr<RaiseServer> raise_server_;
  // The preview, a window of its own parented to this one so that this window's modal loop lets
  // it take input; deleted with this window, or before it when this window is destroyed.
  QPointer<PreviewWindow> preview_;
  // While a run holds the thread, the window paints but takes no input; a close request that
  // the desktop sends meanwhile stops the run after the files begun, and is carried out once the
  // run has ended.
  bool running_ = false;
  bool close_pending_ = false;
  // A second start's paths that came during a run: the run works on the settings, so they are
  // shown once it has ended. Drops during a run are refused, as clicks are.
  std::vector<std::string> pending_start_arguments_;
};

// The socket path the shell's single-instance lock names for `marker` (see
// shell::SingleInstance::SocketPath): the private runtime folder + "/" + marker + ".socket".
std::string InstanceSocketPathFor(const std::string& marker);
