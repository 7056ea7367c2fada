// CWnd: a view of one window (a dialog or one of its controls) in the manner of the dialog
// framework's wrapper class. The view does not own the window: a dialog owns its widgets and the
// views of its controls, which live from the window's creation to its destruction. Every
// operation on a view whose window does not exist (yet, or any more) does nothing and returns
// the "failed" value stated at the declaration.
//
// Text is narrow, in the locale's character set (UTF-8 nearly always).
#pragma once

#include "platform/framework/dialog_template.h"
#include "platform/framework/win_types.h"
#include "platform/gdi/types.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CMenu;
class CDialog;

namespace framework {
class WndInternals;
}

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // --- Identity -----------------------------------------------------------------------------
  // The widget behind the view, or null when the window does not exist. For Qt-level work
  // (tests, the single-instance server); the framework keeps ownership.
  QWidget* GetSafeHwnd() const;
  // The control id from the template (IDC_STATIC for unnamed controls, 0 for top-level windows).
  int GetDlgCtrlID() const;
  // What the template item created; ControlKind::kNone for a top-level window.
  ControlKind GetControlKind() const;
  // The template style bits of a control (0 for a top-level window).
  DWORD GetStyle() const;

  // --- Controls by id (meaningful on dialogs) -------------------------------------------------
  // The view of the first control with `nID`, or null when there is none. The pointer stays valid
  // while the dialog's window exists. Its dynamic type follows the kind, so it may be
  // static_cast to CButton, CEdit, CStatic, CSliderCtrl, CSpinButtonCtrl or CProgressCtrl.
  CWnd* GetDlgItem(int nID) const;
  // Sets / reads the text of control `nID` (nothing / "" when there is no such control).
  void SetDlgItemText(int nID, const std::string& text);
  std::string GetDlgItemText(int nID) const;
  // Same, in the framework's out-parameter form; returns the length in bytes.
  int GetDlgItemText(int nID, std::string& text) const;
  // Sets control `nID` to `value` written as "%d" / reads it as an integer (0 when not a number;
  // *ok receives whether it was one).
  void SetDlgItemInt(int nID, int value);
  int GetDlgItemInt(int nID, BOOL* ok = nullptr) const;

  // --- State ----------------------------------------------------------------------------------
  // Enables or disables input. Returns TRUE when the window was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  // SW_SHOW, SW_HIDE, SW_SHOWNORMAL, SW_MINIMIZE, SW_RESTORE. Returns TRUE when the window was
  // visible before.
  BOOL ShowWindow(int nCmdShow);
  // TRUE when the window and all its parents are shown.
  BOOL IsWindowVisible() const;
  // TRUE when the top-level window is minimised.
  BOOL IsIconic() const;
  // Raises the top-level window and asks for activation (the window manager may refuse; the
  // result is TRUE when the request was made).
  BOOL SetForegroundWindow();
  // Title of a top-level window, text of a control (edits, buttons, statics, group boxes).
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void GetWindowText(std::string& text) const;
  int GetWindowTextLength() const;
  // Moves the keyboard focus to this window (and activates its top-level window). Returns the
  // view that had the focus before when it is a control of the same dialog, else null.
  CWnd* SetFocus();
  // The client rectangle in pixels (left and top 0; all 0 when the window does not exist).
  void GetClientRect(gdi::RECT* rect) const;
  // Repaints now (synchronous).
  void UpdateWindow();
  void Invalidate(BOOL erase = TRUE);

  // --- Message boxes --------------------------------------------------------------------------
  // Shows a modal message box owned by this window. `type`: MB_OK, MB_OKCANCEL, MB_YESNO,
  // MB_YESNOCANCEL with MB_ICONHAND/QUESTION/EXCLAMATION/INFORMATION (no icon when none is
  // given). A null caption shows the application name. Returns IDOK, IDCANCEL, IDYES or IDNO.
  int MessageBox(const std::string& text, const char* caption = nullptr, UINT type = MB_OK);

  // --- Icons ----------------------------------------------------------------------------------
  // Sets the window's big (TRUE) or small (FALSE) icon; both end up as the Qt window icon (the
  // window manager picks the size). Returns the icon set before.
  HICON SetIcon(const HICON& icon, BOOL big_icon);
  // Same, with the icon read from an image file; a null icon when the file does not load.
  HICON SetIcon(const std::string& image_file, BOOL big_icon);
  HICON GetIcon(BOOL big_icon) const;

  // --- Window properties ----------------------------------------------------------------------
  // A small map of named values kept on the window; it goes with the window. SetProp fails
  // (FALSE) when the window does not exist. GetProp returns 0 for a missing name. RemoveProp
  // returns the value removed (0 when there was none).
  BOOL SetProp(const std::string& name, std::intptr_t value);
  std::intptr_t GetProp(const std::string& name) const;
  std::intptr_t RemoveProp(const std::string& name);

  // --- System menu ----------------------------------------------------------------------------
  // The window's system menu (framework entries plus what was appended), or null when the window
  // has none (controls, windows without WS_SYSMENU). With bRevert TRUE the menu goes back to the
  // framework's entries and null is returned.
  CMenu* GetSystemMenu(BOOL bRevert);

  // --- Messages -------------------------------------------------------------------------------
  // The control messages the program sends by number: TBM_GETPOS/SETPOS/SETRANGE/GETRANGEMIN/
  // GETRANGEMAX, PBM_SETRANGE (lParam MAKELONG(low, high)) / SETPOS / GETPOS, UDM_SETRANGE
  // (lParam MAKELONG(upper, lower)) / GETRANGE / SETRANGE32 (wParam lower, lParam upper) /
  // GETRANGE32 (wParam, lParam: int*) / SETPOS / SETPOS32 / GETPOS / GETPOS32 / SETACCEL (wParam
  // count, lParam const UDACCEL*), WM_SETTEXT (lParam const char*). Others return 0 and do
  // nothing. Like SendMessage it acts at once.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // --- Drag and drop ----------------------------------------------------------------------------
  // With bAccept TRUE, files and folders dragged from the desktop (local file URLs) may be dropped
  // on this window or control, also while it is disabled; other drags (text, remote URLs) are
  // refused. Each drop reaches OnDropFiles of the control's dialog (of this window when it is not
  // a control). FALSE reverts to refusing drops. Does nothing when the window does not exist.
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // --- Long work on the user-interface thread -------------------------------------------------
  // Handles pending paint and other non-input events of every window, so labels and progress
  // bars show their new values while the caller holds the thread; user input waits.
  static void PumpPaintEvents();

  // --- Handlers (override in a dialog) --------------------------------------------------------
  // A command: a button (push, radio, check box) clicked, or Enter / Escape turned into IDOK /
  // IDCANCEL. Returns TRUE when handled. The base does nothing and returns FALSE.
  virtual BOOL OnCommand(UINT nID);
  // A system-menu command (nID as in SC_*, or an id the window appended; lParam is the mouse
  // position packed as MAKELONG(x, y), 0 from the keyboard). The base calls Default().
  virtual void OnSysCommand(UINT nID, LPARAM lParam);
  // A trackbar of this window moved: nSBCode is TB_*, nPos the position for TB_THUMBTRACK and
  // TB_THUMBPOSITION (0 otherwise), pScrollBar the trackbar's view. The base does nothing.
  virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
  // The window is being painted (from Qt's paint event, before the widget's own painting). Use
  // CPaintDC inside. The base does nothing. Minimised windows are drawn by the window manager
  // from the window icon on Linux, so the minimised case never reaches this handler.
  virtual void OnPaint();
  // The icon to show while a minimised window is dragged. Kept for the program's code: on Linux
  // the window manager draws minimised windows from the window icon and never asks.
  virtual HICON OnQueryDragIcon();
  // Files or folders were dropped on control `nID` of this window (or on the window itself, nID
  // 0): their absolute paths, narrow, in the order of the drop, never empty. The base does
  // nothing.
  virtual void OnDropFiles(int nID, const std::vector<std::string>& files);
  // The window is being destroyed; its controls and properties still exist.
  virtual void OnDestroy();

  // The default processing of the message being handled: for OnSysCommand, SC_CLOSE gives the
  // cancel command (OnCommand(IDCANCEL)), SC_MINIMIZE minimises, SC_RESTORE restores, SC_MOVE
  // starts an interactive move where the window system allows it; other ids do nothing. Outside
  // a handler it does nothing. Returns 0.
  LRESULT Default();

 protected:
  // The views of this window's controls, in template order (filled by CDialog).
  std::vector<std::unique_ptr<CWnd>> m_controls;

 private:
  friend class framework::WndInternals;

  QPointer<QWidget> widget_;
  int id_ = 0;
  ControlKind kind_ = ControlKind::kNone;
  DWORD style_ = 0;
  CWnd* parent_ = nullptr;  // the dialog for controls
  std::unique_ptr<CMenu> system_menu_;
  HICON big_icon_;
  HICON small_icon_;
  // The message being handled, for Default().
  UINT current_sys_command_ = 0;
  bool in_sys_command_ = false;
};
