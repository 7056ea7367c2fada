/*
 * Passes the calls of an up-down view on to the UpDownWidget behind its window handle, which holds
 * the range, position, acceleration table and buddy. What this layer adds is the answer when that
 * widget is absent and the translation between buddy widgets and the dialog's CWnd objects.
 */
#include "platform/framework/spin_button_ctrl.h"

#include "platform/framework/control_widgets.h"
#include "platform/framework/internals.h"
#include "platform/framework/test_hook.h"

namespace {
framework::UpDownWidget* UpDownOf(const CWnd* wnd) {
  return dynamic_cast<framework::UpDownWidget*>(wnd->GetSafeHwnd());
}
}  // namespace

void CSpinButtonCtrl::SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
  if (auto* updown = UpDownOf(this)) updown->SetRange(nLower, nUpper);
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const {
  nLower = nUpper = 0;
  if (auto* updown = UpDownOf(this)) {
    nLower = updown->Lower();
    nUpper = updown->Upper();
  }
}

int CSpinButtonCtrl::SetPos(int nPos) { return SetPos32(nPos); }

int CSpinButtonCtrl::SetPos32(int nPos) {
  auto* updown = UpDownOf(this);
  return updown ? updown->SetPos(nPos) : 0;
}

int CSpinButtonCtrl::GetPos() const { return GetPos32(nullptr); }

int CSpinButtonCtrl::GetPos32(BOOL* error) const {
  auto* updown = UpDownOf(this);
  if (!updown) {
    // Lets the caller tell this 0 from a real position of 0.
    if (error) *error = TRUE;
    return 0;
  }
  bool failed = false;
  const int pos = updown->Pos(&failed);
  if (error) *error = failed ? TRUE : FALSE;
  return pos;
}

BOOL CSpinButtonCtrl::SetAccel(int nAccel, const UDACCEL* pAccel) {
  auto* updown = UpDownOf(this);
  // A refused table leaves the present one in force. An accepted one is copied, so the caller's
  // array need not outlive the call.
  if (!updown || nAccel <= 0 || !pAccel) return FALSE;
  updown->SetAccel(std::vector<UDACCEL>(pAccel, pAccel + nAccel));
  return TRUE;
}

std::vector<UDACCEL> CSpinButtonCtrl::GetAccel() const {
  auto* updown = UpDownOf(this);
  return updown ? updown->Accel() : std::vector<UDACCEL>();
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
  // Must come before the change, since GetBuddy() searches for whatever buddy the widget has now.
  CWnd* previous = GetBuddy();
  if (auto* updown = UpDownOf(this)) updown->SetBuddy(pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr);
  return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  auto* updown = UpDownOf(this);
  CWnd* dialog = framework::WndInternals::Parent(*this);
  if (!updown || !updown->Buddy() || !dialog) return nullptr;
  // The widget knows its buddy as a QWidget, so the view is found by comparing handles; a buddy
  // outside this dialog's controls gives null.
  for (const auto& control : framework::WndInternals::Controls(*dialog)) {
    if (control->GetSafeHwnd() == updown->Buddy()) return control.get();
  }
  return nullptr;
}

namespace framework {

bool TickHeldArrow(CSpinButtonCtrl& spin) {
  auto* updown = UpDownOf(&spin);
  return updown && updown->Tick();
}

}  // namespace framework
