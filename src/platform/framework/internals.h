// Framework-internal plumbing shared by the window, dialog and control files: attaching views to
// widgets, routing commands, the Qt dialog behind a CDialog, and the stack of open dialogs.
#pragma once

#include "platform/framework/dialog.h"
#include "platform/framework/wnd.h"

#include <QDialog>

#include <vector>

class QMenu;

namespace framework {

// Thrown by CDataExchange::Fail and caught by CDialog::UpdateData only; it never leaves the
// framework.
struct ExchangeFailure {};

class WndInternals {
 public:
  static void Attach(CWnd& wnd, QWidget* widget, int id, ControlKind kind, DWORD style,
                     CWnd* parent);
  static void Detach(CWnd& wnd);
  static CWnd* Parent(const CWnd& wnd) { return wnd.parent_; }
  static void SetSystemMenu(CWnd& wnd, std::unique_ptr<CMenu> menu);
  // Runs OnSysCommand with Default() knowing the message.
  static void RouteSysCommand(CWnd& wnd, UINT id, LPARAM lparam);
  // A control of `dialog` asks for the command `id` (button clicked, Enter, Escape).
  static void RouteCommand(CWnd& dialog, UINT id);
  static void RouteHScroll(CWnd& dialog, UINT code, UINT pos, CWnd* control);
  // Files dropped on `wnd` (a control or a window that accepts them) go to its dialog.
  static void RouteDropFiles(CWnd& wnd, const std::vector<std::string>& files);
  static std::vector<std::unique_ptr<CWnd>>& Controls(CWnd& wnd) { return wnd.m_controls; }

  // How many handlers run at the moment: a window destroyed inside one may still have a widget
  // of its own on the call stack (the button whose click is being handled).
  static int& HandlerDepth();
  struct HandlerScope {
    HandlerScope() { ++HandlerDepth(); }
    ~HandlerScope() { --HandlerDepth(); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
  };
};

// The dialogs whose window is open, oldest first: owners of message boxes, common dialogs and
// dialogs opened without a parent.
std::vector<CDialog*>& OpenDialogs();
// The widget that should own a new modal window: the newest open dialog, else the
// application's main window, else null.
QWidget* ActiveOwnerWidget();

// The Qt dialog behind a CDialog: turns keys, the close box, the context menu and paint events
// into the framework's commands and handlers.
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent);
  ~DialogWindow() override;

  // Opens the system menu at `global_pos` (non-blocking; a chosen entry reaches OnSysCommand
  // with the position packed as MAKELONG(x, y) when the mouse opened it, else 0).
  void OpenSystemMenu(const QPoint& global_pos, bool by_mouse);
  // The menu while it is open (for tests), null otherwise.
  QMenu* SystemMenuPopup() const;
  bool painting() const { return painting_; }
  // Ends the Qt dialog (the modal loop returns `result`).
  void Finish(int result);
  // Enter: the focused push button, else the default push button, else IDOK.
  void PressEnter();
  // Alt+key: presses the first visible, enabled button whose caption marks that key. False
  // when none does.
  bool PressMnemonic(int key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  CDialog* owner_;
  QMenu* menu_ = nullptr;
  bool painting_ = false;
};

// Builds the controls of `tmpl` as children of `window` with views in `views` (template order).
// Returns the dialog's base units.
struct BaseUnits;
void BuildControls(CDialog& dialog, DialogWindow& window, const DialogTemplate& tmpl,
                   std::vector<std::unique_ptr<CWnd>>* views, BaseUnits* units);

// The system menu's framework entries for a window with or without a minimise box.
std::unique_ptr<CMenu> MakeSystemMenu(bool minimize_box);

}  // namespace framework
