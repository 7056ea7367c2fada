/*
 * Takes a dialog from its template to a window and back. DoModal and Create both build the window,
 * add the dialog to the open list and call OnInitDialog; they differ in that DoModal then runs an
 * event loop and tears down itself, while Create returns with the window up. EndDialog only
 * records the result and finishes the window. TearDown is the common way out, and can be called
 * with no window present.
 */
#include "platform/framework/dialog.h"

#include "platform/framework/data_exchange.h"
#include "platform/framework/dialog_units.h"
#include "platform/framework/edit.h"
#include "platform/framework/internals.h"
#include "platform/framework/menu.h"
#include "platform/framework/test_hook.h"
#include "platform/framework/text.h"
#include "platform/framework/win_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace framework {

// Open dialogs in the order they were opened, newest last. The pointers are not owned; TearDown,
// which the destructor also calls, takes them out.
std::vector<CDialog*>& OpenDialogs() {
  static std::vector<CDialog*> dialogs;
  return dialogs;
}

// Picks the newest dialog that has a window, then the main window, then null for no owner.
QWidget* ActiveOwnerWidget() {
  auto& dialogs = OpenDialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
    if (QWidget* widget = (*it)->GetSafeHwnd()) return widget;
  }
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) return app->m_pMainWnd->GetSafeHwnd();
  return nullptr;
}

}  // namespace framework

using framework::WndInternals;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : template_(framework::FindDialogTemplate(static_cast<int>(nIDTemplate))),
      parent_wnd_(pParentWnd) {}

// Keeps the address of `tmpl`, which must therefore outlive the dialog.
CDialog::CDialog(const DialogTemplate& tmpl, CWnd* pParentWnd)
    : template_(&tmpl), parent_wnd_(pParentWnd) {}

CDialog::~CDialog() {
  // No OnDestroy here: the derived part is gone already.
  TearDown();
}

bool CDialog::BuildWindow() {
  if (!template_ || !QApplication::instance()) return false;
  // A dialog opened again drops its earlier window first, which also takes it off the open list,
  // so it cannot be picked as its own owner below.
  TearDown();
  ended_ = false;
  // What DoModal returns if EndDialog is never called.
  end_result_ = -1;

  QWidget* owner = parent_wnd_ ? parent_wnd_->GetSafeHwnd() : framework::ActiveOwnerWidget();
  window_ = std::make_unique<framework::DialogWindow>(this, owner);
  framework::DialogWindow& window = *window_;
  // CustomizeWindowHint turns off Qt's default title bar buttons, so only those the template's
  // style asks for appear.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (template_->style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (template_->style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  window.setWindowFlags(flags);
  window.setWindowTitle(framework::FromUtf8(template_->caption.Get()));

  WndInternals::Attach(*this, &window, 0, ControlKind::kNone, template_->style, nullptr);
  if (template_->style & WS_SYSMENU) {
    WndInternals::SetSystemMenu(*this,
                                framework::MakeSystemMenu((template_->style & WS_MINIMIZEBOX) != 0));
  }
  const HICON big = GetIcon(TRUE);
  const HICON small = GetIcon(FALSE);
  if (!big.isNull() || !small.isNull()) window.setWindowIcon(big.isNull() ? small : big);

  framework::BaseUnits units;
  framework::BuildControls(*this, window, *template_, &m_controls, &units);
  base_x_ = units.cx;
  base_y_ = units.cy;
  // BuildControls fills `units`, so the size can be computed only after it.
  window.setFixedSize(framework::DialogUnitsToPixelsX(template_->cx, units),
                      framework::DialogUnitsToPixelsY(template_->cy, units));

  // Centred over the owner, or on the screen the window opens on.
  QRect area;
  if (owner) {
    area = owner->window()->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isValid()) {
    // Needs the final size set above. An owner 800 wide at x 100 has its centre at 499, so a
    // dialog 300 wide goes to 349.
    window.move(area.center().x() - window.width() / 2, area.center().y() - window.height() / 2);
  }
  return true;
}

void CDialog::TearDown() {
  auto& dialogs = framework::OpenDialogs();
  // Comes before the window check, so the list entry goes even when there is no window.
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
  if (!window_) return;
  WndInternals::Detach(*this);  // the views of the controls go before their widgets
  if (WndInternals::HandlerDepth() > 0) {
    // Inside a handler a widget of this window may be emitting the signal being handled:
    // the window goes once control is back in the event loop.
    window_->hide();
    // Ownership passes to Qt's event loop; window_ is null at once, so IsOpen() is already FALSE.
    window_.release()->deleteLater();
  } else {
    window_.reset();
  }
}

namespace {

// The first visible, enabled tab stop gets the focus, an edit with its text selected.
void FocusFirstTabStop(CWnd& dialog) {
  for (const auto& control : WndInternals::Controls(dialog)) {
    QWidget* widget = control->GetSafeHwnd();
    if (!widget || !(control->GetStyle() & WS_TABSTOP)) continue;
    // isHidden() rather than !isVisible(): the dialog is not shown yet, so no control counts as
    // visible, but one hidden explicitly does count as hidden.
    if (widget->isHidden() || !widget->isEnabled()) continue;
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    widget->setFocus(Qt::TabFocusReason);
    if (auto* edit = dynamic_cast<CEdit*>(control.get())) edit->SetSel(0, -1);
    return;
  }
}

}  // namespace

int CDialog::DoModal() {
  if (!BuildWindow()) return -1;
  modal_ = true;
  framework::OpenDialogs().push_back(this);
  // An OnInitDialog that returns FALSE keeps the focus it has set itself.
  if (OnInitDialog()) FocusFirstTabStop(*this);
  // OnInitDialog may already have called EndDialog; the event loop is then skipped.
  if (!ended_) {
    if (framework::ScopedDialogDriver* driver = framework::ScopedDialogDriver::Current()) {
      // Fires once exec() below runs its event loop. With the window as context, the call is
      // dropped if the window goes first. The EndDialog after Drive makes sure a dialog the driver
      // left open still ends.
      QTimer::singleShot(0, window_.get(), [this, driver] {
        driver->Drive(*this);
        if (!ended_) EndDialog(IDABORT);
      });
    }
    window_->setModal(true);
    window_->exec();
  }
  // Copied before OnDestroy, so nothing done there changes the result. OnDestroy runs while the
  // window and its controls still exist.
  const int result = end_result_;
  OnDestroy();
  TearDown();
  modal_ = false;
  return result;
}

BOOL CDialog::Create() {
  if (!BuildWindow()) return FALSE;
  modal_ = false;
  framework::OpenDialogs().push_back(this);
  if (OnInitDialog()) FocusFirstTabStop(*this);
  if (!ended_) {
    window_->show();
    window_->activateWindow();
  }
  return TRUE;
}

BOOL CDialog::DestroyWindow() {
  // After a teardown window_ is null, so a repeated call does not run OnDestroy again.
  if (!window_) return FALSE;
  OnDestroy();
  TearDown();
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  // Stored before the window finishes, because DoModal reads these fields and not the return value
  // of exec().
  end_result_ = nResult;
  ended_ = true;
  if (window_) window_->Finish(nResult);
}

BOOL CDialog::IsOpen() const { return window_ ? TRUE : FALSE; }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  // Made anew for each exchange, so no control is remembered from an earlier one.
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const framework::ExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  // A refused value leaves the dialog open, with the focus on the field at fault.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Mapped handlers come before the built-in OK and Cancel, so mapping IDOK replaces OnOK(). With
// the range 100 to 109 mapped first and 105 after it, 105 goes to its own handler and 104 to the
// range.
BOOL CDialog::OnCommand(UINT nID) {
  // Newest first: a derived class registers after its base, and its entries come first.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (nID >= it->first && nID <= it->last) {
      it->handler(nID);
      return TRUE;
    }
  }
  if (nID == static_cast<UINT>(IDOK)) {
    OnOK();
    return TRUE;
  }
  if (nID == static_cast<UINT>(IDCANCEL)) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

void CDialog::MapCommand(UINT nID, std::function<void()> handler) {
  // Stored as a range of one, so that OnCommand searches a single list.
  commands_.push_back(CommandEntry{nID, nID, [handler = std::move(handler)](UINT) { handler(); }});
}

void CDialog::MapCommandRange(UINT nFirst, UINT nLast, std::function<void(UINT)> handler) {
  commands_.push_back(CommandEntry{nFirst, nLast, std::move(handler)});
}
