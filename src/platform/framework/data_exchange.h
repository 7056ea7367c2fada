// Dialog data exchange: moving values between a dialog's controls and its members, in the manner
// of the framework's DDX routines. DoDataExchange calls the DDX_ routines in its own order; when
// one fails while taking values (a malformed number), it shows the framework's message (caption
// the application name, exclamation icon), moves the focus to that control (its text selected)
// and stops the exchange: that member and every later one keep their values.
#pragma once

#include "platform/framework/wnd.h"

#include <string>

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;          // the dialog

  // The control `nIDC`, remembered as the one a failure points at. A missing control fails the
  // exchange without a message.
  CWnd* PrepareCtrl(int nIDC);
  // Same, for an edit: a failure selects its text.
  CWnd* PrepareEditCtrl(int nIDC);
  // Moves the focus to the last prepared control and stops the exchange (UpdateData returns
  // FALSE). Does not return.
  [[noreturn]] void Fail();

 private:
  CWnd* last_control_ = nullptr;
  bool last_is_edit_ = false;
};

// Edit text as a string (taken and shown as it is).
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
// Edit text as a 32-bit integer: shown with "%d"; taken as optional blanks, an optional sign,
// decimal digits and optional blanks, within the int range; anything else fails with
// "请输入一个整数。".
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Edit text as a double: shown with "%.15g" (0.0 shows "0", 12.5 "12.5"); taken as optional
// blanks, a decimal floating-point number (sign, digits, point, exponent) and optional blanks,
// finite; anything else fails with "请输入一个数字。".
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// The radio group that begins at nIDC (a WS_GROUP item) as the index of its checked button,
// -1 when none is checked; showing -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A check box as 0 (clear) or 1 (checked).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A trackbar's position.
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
