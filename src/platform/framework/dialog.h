// CDialog: a dialog built from a template (dialog_template.h) over a Qt dialog, in the manner of
// the framework's dialog class.
//
// Life: the object is constructed first; DoModal (or Create) builds the window and its controls
// from the template, runs OnInitDialog, shows the window fixed-size and centred (on the screen,
// or over the owner: the parent given, else the dialog that is open at the time), and runs it.
// When the dialog ends, OnDestroy runs and the window and the views of its controls go.
//
// Keys and commands: Tab walks the WS_TABSTOP controls in template order; Alt+letter presses the
// control whose caption marks that letter with "&"; Enter presses the focused push button, or
// else the default push button (BS_DEFPUSHBUTTON; IDOK when there is none); Escape gives the
// command IDCANCEL; the close box and the system menu's Close give OnSysCommand(SC_CLOSE), whose
// default is the command IDCANCEL. Every button click, Enter and Escape arrive in OnCommand(id),
// which first looks at the handlers the classes registered (MapCommand, MapCommandRange) and
// otherwise sends IDOK to OnOK and IDCANCEL to OnCancel. So a dialog may take id 2 for itself.
#pragma once

#include "platform/framework/dialog_template.h"
#include "platform/framework/wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CDataExchange;

namespace framework {
class DialogWindow;
}

class CDialog : public CWnd {
 public:
  // From a registered template (framework::RegisterDialogTemplate). A missing template makes
  // DoModal and Create fail.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // From a template the caller keeps alive for the dialog's life.
  explicit CDialog(const DialogTemplate& tmpl, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Builds and runs the dialog modally (other windows take no input) until EndDialog. Returns
  // the value given to EndDialog, or -1 when the window could not be created (no template).
  virtual int DoModal();
  // Builds the dialog and shows it without a modal loop (the caller keeps running the event
  // loop). FALSE when the window could not be created. EndDialog then only hides it;
  // DestroyWindow (or the destructor) destroys it.
  BOOL Create();
  // Destroys a window made by Create (OnDestroy runs). TRUE when there was a window.
  BOOL DestroyWindow();
  // Ends the dialog with `nResult` (DoModal returns it). Inside OnInitDialog it ends the dialog
  // before it is shown.
  void EndDialog(int nResult);
  // The value given to the last EndDialog, -1 before any.
  int GetEndDialogResult() const { return end_result_; }
  // TRUE while the window exists.
  BOOL IsOpen() const;

  // Data exchange: runs DoDataExchange taking values from the controls (TRUE) or filling the
  // controls (FALSE). Returns FALSE when an exchange routine failed: it has then shown its
  // message, moved the focus to the control, and the exchange stopped there.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // The template the dialog is built from (null when none was found).
  const DialogTemplate* GetTemplate() const { return template_; }
  // The dialog font's average character width and height in pixels (the dialog base units),
  // valid once the window exists.
  int GetBaseUnitX() const { return base_x_; }
  int GetBaseUnitY() const { return base_y_; }

  // --- Handlers -------------------------------------------------------------------------------
  // After the controls exist and before the window shows. The base fills the controls
  // (UpdateData(FALSE)) and returns TRUE, which gives the focus to the first visible, enabled
  // WS_TABSTOP control (its text selected when an edit); return FALSE after setting the focus
  // yourself.
  virtual BOOL OnInitDialog();
  // The data bindings; the base binds nothing.
  virtual void DoDataExchange(CDataExchange* pDX);
  // The OK step: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
  virtual void OnOK();
  // The cancel step: EndDialog(IDCANCEL).
  virtual void OnCancel();
  BOOL OnCommand(UINT nID) override;

 protected:
  // The message map: handlers for commands, registered in the constructor of the derived class.
  // The entry registered last that covers the id handles it, so a derived class's entries come
  // before its base class's.
  void MapCommand(UINT nID, std::function<void()> handler);
  void MapCommandRange(UINT nFirst, UINT nLast, std::function<void(UINT nID)> handler);
  // Member-function forms: MapCommand(1007, &CStamperDlg::OnBrowseSource).
  template <class T>
  void MapCommand(UINT nID, void (T::*fn)()) {
    T* self = static_cast<T*>(this);
    MapCommand(nID, std::function<void()>([self, fn] { (self->*fn)(); }));
  }
  template <class T>
  void MapCommandRange(UINT nFirst, UINT nLast, void (T::*fn)(UINT)) {
    T* self = static_cast<T*>(this);
    MapCommandRange(nFirst, nLast,
                    std::function<void(UINT)>([self, fn](UINT id) { (self->*fn)(id); }));
  }

 private:
  friend class framework::DialogWindow;
  friend class framework::WndInternals;

  struct CommandEntry {
    UINT first = 0;
    UINT last = 0;
    std::function<void(UINT)> handler;
  };

  bool BuildWindow();
  void TearDown();

  const DialogTemplate* template_ = nullptr;
  CWnd* parent_wnd_ = nullptr;
  std::vector<CommandEntry> commands_;
  std::unique_ptr<framework::DialogWindow> window_;
  int base_x_ = 0;
  int base_y_ = 0;
  int end_result_ = -1;
  bool ended_ = false;
  bool modal_ = false;
};
