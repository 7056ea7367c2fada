// CProgressCtrl: the view of a progress bar of a dialog.
#pragma once

#include "platform/framework/wnd.h"

class CProgressCtrl : public CWnd {
 public:
  // The range [nLower, nUpper] (default 0 to 100); the position is clamped into it.
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  // Moves the bar; returns the previous position.
  int SetPos(int nPos);
  int GetPos() const;
  // Moves by nPos; returns the previous position.
  int OffsetPos(int nPos);
};
