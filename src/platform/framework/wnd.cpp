/*
 * Gives dialog code a window object that forwards to a Qt widget set by WndInternals::Attach and
 * dropped by Detach. Without a widget, the calls that need one do nothing and return an empty,
 * zero or null result. Captions, icons and properties go straight to the widget, while SendMessage
 * translates numeric messages into calls on the slider, progress or spin class. Input comes the
 * other way through the Route functions, which call the virtual handlers; they also keep the state
 * that tells Default() whether a system command is being handled and which one.
 */
#include "platform/framework/wnd.h"

#include "platform/framework/button.h"
#include "platform/framework/internals.h"
#include "platform/framework/label_fit.h"
#include "platform/framework/menu.h"
#include "platform/framework/message_box.h"
#include "platform/framework/number_text.h"
#include "platform/framework/progress_ctrl.h"
#include "platform/framework/slider_ctrl.h"
#include "platform/framework/spin_button_ctrl.h"
#include "platform/framework/text.h"
#include "platform/framework/win_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVariant>
#include <QWindow>

namespace {

// Holds the caption as it was set, with its "&" marks, because a label displays a stripped copy
// from which the marks can't be recovered.
constexpr char kTextProperty[] = "framework.text";

// The prefix keeps caller names apart from Qt's own properties and from the stored caption: "text"
// becomes "framework.prop.text", so it overwrites neither.
QByteArray PropertyName(const std::string& name) {
  return QByteArray("framework.prop.") + QByteArray::fromStdString(name);
}

// A static shows its caption without the "&" marks (SS_NOPREFIX shows them as they are).
QString StaticDisplayText(const QString& text, DWORD style) {
  if (style & SS_NOPREFIX) return text;
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      // A doubled mark stands for one visible "&": "Save && E&xit" is shown as "Save & Exit". A
      // single mark is dropped, also at the end of the text.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        shown += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace

CWnd::CWnd() = default;
CWnd::~CWnd() = default;

QWidget* CWnd::GetSafeHwnd() const { return widget_.data(); }
int CWnd::GetDlgCtrlID() const { return id_; }
ControlKind CWnd::GetControlKind() const { return kind_; }
DWORD CWnd::GetStyle() const { return style_; }

// Searches the direct controls in order and returns the first match, so of several controls
// sharing IDC_STATIC only the first can be found. The result is owned by m_controls and is gone
// after Detach.
CWnd* CWnd::GetDlgItem(int nID) const {
  for (const auto& control : m_controls) {
    if (control->GetDlgCtrlID() == nID) return control.get();
  }
  return nullptr;
}

void CWnd::SetDlgItemText(int nID, const std::string& text) {
  if (CWnd* control = GetDlgItem(nID)) control->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int nID) const {
  const CWnd* control = GetDlgItem(nID);
  return control ? control->GetWindowText() : std::string();
}

int CWnd::GetDlgItemText(int nID, std::string& text) const {
  text = GetDlgItemText(nID);
  return static_cast<int>(text.size());
}

void CWnd::SetDlgItemInt(int nID, int value) { SetDlgItemText(nID, std::to_string(value)); }

// Returns 0 for a missing control and for text that does not parse; only `ok` tells these from a
// real 0.
int CWnd::GetDlgItemInt(int nID, BOOL* ok) const {
  int value = 0;
  const bool parsed = GetDlgItem(nID) && framework::ParseExchangeInt(GetDlgItemText(nID), &value);
  if (ok) *ok = parsed ? TRUE : FALSE;
  return parsed ? value : 0;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  if (!widget_) return FALSE;
  // Qt counts a control inside a disabled parent as disabled, so this can be TRUE although the
  // control itself was never disabled.
  const BOOL was_disabled = widget_->isEnabled() ? FALSE : TRUE;
  widget_->setEnabled(enable != FALSE);
  return was_disabled;
}

BOOL CWnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled() ? TRUE : FALSE; }

BOOL CWnd::ShowWindow(int nCmdShow) {
  if (!widget_) return FALSE;
  // isHidden looks at the widget's own state: a control shown in a dialog that is not yet on
  // screen counts as visible here, though IsWindowVisible returns FALSE for it.
  const BOOL was_visible = widget_->isHidden() ? FALSE : TRUE;
  const bool top_level = widget_->isWindow();
  switch (nCmdShow) {
    case SW_HIDE: widget_->hide(); break;
    case SW_MINIMIZE:
      // Minimizing and restoring make sense only for a top-level window; a child control is simply
      // shown, even for SW_MINIMIZE.
      if (top_level) widget_->showMinimized(); else widget_->show();
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (top_level) widget_->showNormal(); else widget_->show();
      break;
    default: widget_->show(); break;
  }
  return was_visible;
}

BOOL CWnd::IsWindowVisible() const { return widget_ && widget_->isVisible() ? TRUE : FALSE; }

BOOL CWnd::IsIconic() const {
  // The state is read from the enclosing top-level window, so a control reports its dialog's
  // state.
  return widget_ && widget_->window()->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::SetForegroundWindow() {
  if (!widget_) return FALSE;
  QWidget* window = widget_->window();
  window->raise();
  window->activateWindow();
  return TRUE;
}

void CWnd::SetWindowText(const std::string& text) {
  if (!widget_) return;
  const QString qtext = framework::ToQString(text);
  // Stored before the kind of widget is examined, so that text which is not displayed as given,
  // such as that of an icon static, can still be read back.
  widget_->setProperty(kTextProperty, qtext);
  if (widget_->isWindow()) {
    widget_->setWindowTitle(qtext);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
    edit->setText(qtext);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
    button->setText(qtext);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget_)) {
    group->setTitle(qtext);
  } else if (auto* label = qobject_cast<QLabel*>(widget_)) {
    // A QLabel holds either text or a picture; setting text on an icon static would throw its icon
    // away.
    if ((style_ & SS_TYPEMASK) != SS_ICON) {
      label->setText(StaticDisplayText(qtext, style_));
      framework::FitLabelToText(label);
    }
  }
}

// Edits, buttons and group boxes are asked for their live text, since the user may have typed into
// an edit. A label falls through to the stored caption, so "E&xit" comes back with its mark
// although "Exit" is displayed.
std::string CWnd::GetWindowText() const {
  if (!widget_) return std::string();
  if (widget_->isWindow()) return framework::ToNarrow(widget_->windowTitle());
  if (auto* edit = qobject_cast<QLineEdit*>(widget_)) return framework::ToNarrow(edit->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
    return framework::ToNarrow(button->text());
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget_)) return framework::ToNarrow(group->title());
  return framework::ToNarrow(widget_->property(kTextProperty).toString());
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }

// Counts bytes of the narrow text, not characters: in a UTF-8 locale "é" counts as 2.
int CWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

CWnd* CWnd::SetFocus() {
  if (!widget_) return nullptr;
  CWnd* previous = nullptr;
  // Must be read before the window is activated and the focus moved, or the previous holder would
  // be lost.
  QWidget* focused = QApplication::focusWidget();
  const CWnd* dialog = parent_ ? parent_ : this;
  for (const auto& control : dialog->m_controls) {
    // Only controls of the same dialog are recognized; when the focus was elsewhere the caller
    // gets null.
    if (focused && control->GetSafeHwnd() == focused) previous = control.get();
  }
  widget_->window()->activateWindow();
  widget_->setFocus(Qt::OtherFocusReason);
  return previous;
}

// The origin is always 0,0, so right and bottom are the width and height. `rect` must not be null.
void CWnd::GetClientRect(gdi::RECT* rect) const {
  *rect = gdi::RECT{};
  if (!widget_) return;
  rect->right = widget_->width();
  rect->bottom = widget_->height();
}

void CWnd::UpdateWindow() {
  // Paints before returning, unlike Invalidate, which only schedules a paint that Qt may merge
  // with others.
  if (widget_) widget_->repaint();
}

void CWnd::Invalidate(BOOL) {
  if (widget_) widget_->update();
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT type) {
  // Only a null caption takes the application name; an empty string is kept as an empty title.
  const std::string title = caption ? std::string(caption) : framework::ApplicationName();
  QWidget* owner = widget_ ? widget_->window() : framework::ActiveOwnerWidget();
  return framework::ShowMessageBox(owner, text, title, type);
}

HICON CWnd::SetIcon(const HICON& icon, BOOL big_icon) {
  HICON& slot = big_icon ? big_icon_ : small_icon_;
  HICON previous = slot;
  slot = icon;
  // A Qt window has one icon here, and the big one wins: setting the small icon while a big one
  // exists changes the stored slot but not what is shown.
  if (widget_) widget_->window()->setWindowIcon(big_icon_.isNull() ? small_icon_ : big_icon_);
  return previous;
}

HICON CWnd::SetIcon(const std::string& image_file, BOOL big_icon) {
  QPixmap pixmap;
  HICON icon;
  // A file that can't be loaded leaves the icon null, and passing that on clears the slot instead
  // of keeping the old icon.
  if (pixmap.load(framework::ToQString(image_file))) icon = QIcon(pixmap);
  return SetIcon(icon, big_icon);
}

HICON CWnd::GetIcon(BOOL big_icon) const { return big_icon ? big_icon_ : small_icon_; }

BOOL CWnd::SetProp(const std::string& name, std::intptr_t value) {
  if (!widget_) return FALSE;
  widget_->setProperty(PropertyName(name).constData(),
                       QVariant::fromValue<qlonglong>(static_cast<qlonglong>(value)));
  return TRUE;
}

std::intptr_t CWnd::GetProp(const std::string& name) const {
  if (!widget_) return 0;
  const QVariant value = widget_->property(PropertyName(name).constData());
  // A property that was never set reads as 0, the same as one stored with the value 0.
  return value.isValid() ? static_cast<std::intptr_t>(value.toLongLong()) : 0;
}

std::intptr_t CWnd::RemoveProp(const std::string& name) {
  const std::intptr_t value = GetProp(name);
  // Setting an invalid QVariant is how Qt removes a dynamic property.
  if (widget_) widget_->setProperty(PropertyName(name).constData(), QVariant());
  return value;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  if (!system_menu_) return nullptr;
  if (bRevert) {
    // Replaces the menu with a fresh one, so a pointer from an earlier call is no longer valid. A
    // window that has no system menu does not gain one by reverting.
    system_menu_ = framework::MakeSystemMenu((style_ & WS_MINIMIZEBOX) != 0);
    return nullptr;
  }
  return system_menu_.get();
}

// The object's class must be settled before the message number, because the numbers overlap:
// 0x0401 is TBM_GETRANGEMIN for a slider but PBM_SETRANGE for a progress bar. WM_SETTEXT comes
// first as it applies to every kind of window. Messages that a class does not know return 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    SetWindowText(lParam ? reinterpret_cast<const char*>(lParam) : "");
    return TRUE;
  }
  if (auto* slider = dynamic_cast<CSliderCtrl*>(this)) {
    switch (message) {
      case TBM_GETPOS: return slider->GetPos();
      case TBM_GETRANGEMIN: return slider->GetRangeMin();
      case TBM_GETRANGEMAX: return slider->GetRangeMax();
      case TBM_SETPOS: slider->SetPos(static_cast<int>(lParam)); return 0;
      case TBM_SETRANGE:
        // Each half goes through short to regain its sign: lParam 0x000AFFF6 gives -10 from the
        // low word and 10 from the high word.
        slider->SetRange(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                         static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))),
                         static_cast<BOOL>(wParam));
        return 0;
      default: return 0;
    }
  }
  if (auto* progress = dynamic_cast<CProgressCtrl*>(this)) {
    switch (message) {
      case PBM_SETRANGE: {
        int lower = 0, upper = 0;
        // The old range is read before it is replaced, because the message returns it: 0 to 100
        // comes back as 0x00640000. Limits beyond 16 bits are cut in that result.
        progress->GetRange(lower, upper);
        progress->SetRange(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                           static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        return MAKELONG(static_cast<WORD>(lower), static_cast<WORD>(upper));
      }
      case PBM_SETPOS: return progress->SetPos(static_cast<int>(wParam));
      case PBM_GETPOS: return progress->GetPos();
      default: return 0;
    }
  }
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(this)) {
    switch (message) {
      case UDM_SETRANGE:
        // The words are in the opposite order to the slider's: the upper limit is in the low word.
        // UDM_GETRANGE packs its answer the same way, so 1 to 99 is 0x00010063.
        spin->SetRange(static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))),
                       static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        return 0;
      case UDM_GETRANGE: {
        int lower = 0, upper = 0;
        spin->GetRange32(lower, upper);
        return MAKELONG(static_cast<WORD>(upper), static_cast<WORD>(lower));
      }
      case UDM_SETRANGE32:
        spin->SetRange32(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
      case UDM_GETRANGE32: {
        int lower = 0, upper = 0;
        spin->GetRange32(lower, upper);
        // Either address may be zero when the caller wants only one of the limits.
        if (wParam) *reinterpret_cast<int*>(wParam) = lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = upper;
        return 0;
      }
      case UDM_SETPOS: return spin->SetPos(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
      case UDM_SETPOS32: return spin->SetPos32(static_cast<int>(lParam));
      case UDM_GETPOS: {
        BOOL error = FALSE;
        const int pos = spin->GetPos32(&error);
        // The high word carries the error flag, which leaves 16 bits for the position: 5 with an
        // error is 0x00010005, and 70000 would read as 4464. UDM_GETPOS32 returns the full value
        // and reports the error through lParam.
        return MAKELONG(static_cast<WORD>(pos), error ? 1 : 0);
      }
      case UDM_GETPOS32: {
        BOOL error = FALSE;
        const int pos = spin->GetPos32(&error);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
        return pos;
      }
      case UDM_SETACCEL:
        return spin->SetAccel(static_cast<int>(wParam), reinterpret_cast<const UDACCEL*>(lParam));
      default: return 0;
    }
  }
  return 0;
}

void CWnd::PumpPaintEvents() {
  // Lets a long-running handler refresh the screen. Clicks and keys stay queued for later, but
  // timers and other posted events can still run code before this returns.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BOOL CWnd::OnCommand(UINT) { return FALSE; }
// An override that wants the standard behaviour for a command must call Default() itself, while
// the handler is still running.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) {}
void CWnd::OnPaint() {}
HICON CWnd::OnQueryDragIcon() { return big_icon_.isNull() ? small_icon_ : big_icon_; }
void CWnd::OnDestroy() {}

LRESULT CWnd::Default() {
  // Outside RouteSysCommand there is no current command to carry out, so a stray call does
  // nothing.
  if (!in_sys_command_ || !widget_) return 0;
  QWidget* window = widget_->window();
  // The low four bits are masked off before comparing: 0xF012 is treated as 0xF010, SC_MOVE.
  switch (current_sys_command_ & 0xFFF0) {
    case SC_CLOSE:
      // Closing is turned into the Cancel command, so the OnCommand override decides what happens;
      // nothing is closed here.
      OnCommand(IDCANCEL);
      break;
    case SC_MINIMIZE:
      window->showMinimized();
      break;
    case SC_RESTORE:
      window->showNormal();
      break;
    case SC_MOVE:
      // The native handle is null until Qt has created the platform window.
      if (QWindow* handle = window->windowHandle()) handle->startSystemMove();
      break;
    default:
      break;
  }
  return 0;
}

namespace framework {

void WndInternals::Attach(CWnd& wnd, QWidget* widget, int id, ControlKind kind, DWORD style,
                          CWnd* parent) {
  wnd.widget_ = widget;
  wnd.id_ = id;
  wnd.kind_ = kind;
  wnd.style_ = style;
  wnd.parent_ = parent;
}

// The widget is cleared first, so calls made on this window while its controls are being destroyed
// find no widget. The id, kind, style and icons are left as they were.
void WndInternals::Detach(CWnd& wnd) {
  wnd.widget_ = nullptr;
  wnd.system_menu_.reset();
  wnd.m_controls.clear();
}

void WndInternals::SetSystemMenu(CWnd& wnd, std::unique_ptr<CMenu> menu) {
  wnd.system_menu_ = std::move(menu);
}

// Returned by reference, so all callers work on one counter for the whole process, not one for
// each window. It has no locking.
int& WndInternals::HandlerDepth() {
  static int depth = 0;
  return depth;
}

void WndInternals::RouteSysCommand(CWnd& wnd, UINT id, LPARAM lparam) {
  const HandlerScope scope;
  // Handlers can nest, for example when one runs an event loop. Saving both fields lets the outer
  // handler's Default() still act on its own command afterwards. They are written back after the
  // handler returns, so it must not destroy `wnd`.
  const bool was_in = wnd.in_sys_command_;
  const UINT was_id = wnd.current_sys_command_;
  wnd.in_sys_command_ = true;
  wnd.current_sys_command_ = id;
  wnd.OnSysCommand(id, lparam);
  wnd.in_sys_command_ = was_in;
  wnd.current_sys_command_ = was_id;
}

void WndInternals::RouteCommand(CWnd& dialog, UINT id) {
  const HandlerScope scope;
  // A command arrives outside any system command: Default() must not act on an older message.
  const bool was_in = dialog.in_sys_command_;
  dialog.in_sys_command_ = false;
  // The handler's BOOL result is not used. The command id needs no saving here, as Default() reads
  // it only while the flag is set.
  dialog.OnCommand(id);
  dialog.in_sys_command_ = was_in;
}

void WndInternals::RouteHScroll(CWnd& dialog, UINT code, UINT pos, CWnd* control) {
  const HandlerScope scope;
  const bool was_in = dialog.in_sys_command_;
  // As with a command, Default() called from a scroll handler does nothing, even if the scroll
  // arrives while a system command is being handled; the flag is put back for that outer handler.
  dialog.in_sys_command_ = false;
  dialog.OnHScroll(code, pos, control);
  dialog.in_sys_command_ = was_in;
}

}  // namespace framework
