// CSpinButtonCtrl: the view of an up-down control of a dialog.
//
// Styles: UDS_AUTOBUDDY takes the control just before it in template order as the buddy;
// UDS_ALIGNRIGHT (UDS_ALIGNLEFT) places the control inside the right (left) edge of the buddy,
// which gives up that width, whatever the template rectangle says; UDS_SETBUDDYINT writes each
// new position into the buddy as decimal text (with thousands separators unless
// UDS_NOTHOUSANDS) and reads the buddy's text back as the position before each step when it is
// a number; UDS_ARROWKEYS lets the Up and Down keys in the buddy step the value; UDS_WRAP wraps
// at the limits, otherwise a step stops at the limit.
//
// Holding an arrow (mouse or key) repeats the step; the acceleration table says by how much:
// the entry with the largest nSec not above the seconds held gives the step (default table:
// one entry (0, 1)). Time comes from framework::SteadyNow() (test_hook.h can replace it).
#pragma once

#include "platform/framework/wnd.h"

#include <vector>

class CSpinButtonCtrl : public CWnd {
 public:
  // The range as 16-bit values: the up arrow moves toward nUpper. Only lower <= upper is
  // supported; a reversed pair is swapped.
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  void GetRange32(int& nLower, int& nUpper) const;
  // Sets the position (clamped into the range) and writes the buddy when UDS_SETBUDDYINT.
  // Returns the previous position.
  int SetPos(int nPos);
  int SetPos32(int nPos);
  // The position: with UDS_SETBUDDYINT the buddy's text when it holds a number in range
  // (*error FALSE), otherwise the last position (*error TRUE).
  int GetPos() const;
  int GetPos32(BOOL* error = nullptr) const;
  // The acceleration table, nAccel entries sorted by nSec. Returns FALSE for an empty table.
  BOOL SetAccel(int nAccel, const UDACCEL* pAccel);
  std::vector<UDACCEL> GetAccel() const;
  // The buddy window (null when there is none). SetBuddy returns the previous buddy.
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
};
