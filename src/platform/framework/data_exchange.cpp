/*
 * Moves values between controls and variables, one routine per kind of value, in the direction
 * m_bSaveAndValidate gives. Each routine first prepares its control, which makes it the target of
 * a later failure. A rejected value ends in Fail(), whose ExchangeFailure unwinds DoDataExchange
 * up to CDialog::UpdateData. Variables taken before the failure keep their new values, so a failed
 * exchange can be partly done.
 */
#include "platform/framework/data_exchange.h"

#include "platform/framework/button.h"
#include "platform/framework/edit.h"
#include "platform/framework/framework_texts.h"
#include "platform/framework/internals.h"
#include "platform/framework/number_text.h"
#include "platform/framework/slider_ctrl.h"
#include "platform/framework/text.h"
#include "platform/framework/win_app.h"

#include <QString>

namespace {

// The framework's own words for a malformed number.
std::string ParseIntMessage() { return framework::ToNarrow(framework::FromUtf8(framework::kIntegerMessage.Get())); }
std::string ParseRealMessage() { return framework::ToNarrow(framework::FromUtf8(framework::kNumberMessage.Get())); }

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// A missing control throws here directly, not through Fail(), so the focus stays where it is.
CWnd* CDataExchange::PrepareCtrl(int nIDC) {
  CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
  if (!control) throw framework::ExchangeFailure{};
  last_control_ = control;
  // Cleared for each control, so that a failure on a button after an edit does not try to select
  // text.
  last_is_edit_ = false;
  return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC) {
  CWnd* control = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears it.
  last_is_edit_ = true;
  return control;
}

// The focus moves only while taking values; a failure while filling controls just throws.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && last_control_) {
    last_control_->SetFocus();
    if (last_is_edit_) {
      if (auto* edit = dynamic_cast<CEdit*>(last_control_)) edit->SetSel(0, -1);
    }
  }
  throw framework::ExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  CWnd* control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = control->GetWindowText();
  } else {
    control->SetWindowText(value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  CWnd* control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // Parsed into a local, so that `value` is untouched when the text is refused.
    int parsed = 0;
    if (!framework::ParseExchangeInt(control->GetWindowText(), &parsed)) {
      AfxMessageBox(ParseIntMessage(), MB_ICONEXCLAMATION);
      // Throws, so the message has to come before it and the assignment below is skipped.
      pDX->Fail();
    }
    value = parsed;
  } else {
    control->SetWindowText(std::to_string(value));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  CWnd* control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double parsed = 0.0;
    if (!framework::ParseExchangeDouble(control->GetWindowText(), &parsed)) {
      AfxMessageBox(ParseRealMessage(), MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    value = parsed;
  } else {
    control->SetWindowText(framework::FormatExchangeDouble(value));
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  pDX->PrepareCtrl(nIDC);
  // The group: the radio buttons from nIDC up to the next item that starts a group.
  auto& controls = framework::WndInternals::Controls(*pDX->m_pDlgWnd);
  std::size_t first = 0;
  while (first < controls.size() && controls[first]->GetDlgCtrlID() != nIDC) ++first;
  std::vector<CButton*> group;
  for (std::size_t i = first; i < controls.size(); ++i) {
    // The first button carries WS_GROUP itself, so only later items can end the group.
    if (i > first && (controls[i]->GetStyle() & WS_GROUP)) break;
    if (controls[i]->GetControlKind() == ControlKind::kAutoRadioButton) {
      // Other kinds of control inside the group are skipped and take no index: radio, label, radio
      // gives indexes 0 and 1.
      group.push_back(static_cast<CButton*>(controls[i].get()));
    }
  }
  if (pDX->m_bSaveAndValidate) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (group[i]->GetCheck() == BST_CHECKED) {
        value = static_cast<int>(i);
        break;
      }
    }
  } else {
    // Clear first, so that an exclusive group never refuses the change.
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (static_cast<int>(i) != value) group[i]->SetCheck(BST_UNCHECKED);
    }
    // A value outside the group, such as -1 or 3 for three buttons, leaves all of them cleared.
    if (value >= 0 && static_cast<std::size_t>(value) < group.size()) {
      group[static_cast<std::size_t>(value)]->SetCheck(BST_CHECKED);
    }
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  auto* button = dynamic_cast<CButton*>(pDX->PrepareCtrl(nIDC));
  // Fail() does not return, so `button` is not null below.
  if (!button) pDX->Fail();
  if (pDX->m_bSaveAndValidate) {
    value = button->GetCheck();
  } else {
    button->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  auto* slider = dynamic_cast<CSliderCtrl*>(pDX->PrepareCtrl(nIDC));
  if (!slider) pDX->Fail();
  if (pDX->m_bSaveAndValidate) {
    value = slider->GetPos();
  } else {
    slider->SetPos(value);
  }
}
