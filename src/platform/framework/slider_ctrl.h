// CSliderCtrl: the view of a trackbar of a dialog. User moves (mouse drag, clicks beside the
// thumb, arrow, page, Home and End keys, and the end of each of them) reach the dialog as
// OnHScroll(TB_*, pos, this); changes made through this class do not.
#pragma once

#include "platform/framework/wnd.h"

class CSliderCtrl : public CWnd {
 public:
  // The range [nMin, nMax]; the position is clamped into it. The page size becomes a fifth of
  // the range (at least 1). bRedraw is accepted for the framework's signature; Qt repaints as
  // needed either way.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void GetRange(int& nMin, int& nMax) const;
  // Moves the thumb (clamped into the range), without OnHScroll.
  void SetPos(int nPos);
  // The thumb's position, already the new one inside OnHScroll.
  int GetPos() const;
  // The step of PageUp/PageDown and of clicks beside the thumb; of the arrow keys.
  int SetPageSize(int nSize);  // returns the previous size
  int GetPageSize() const;
  int SetLineSize(int nSize);  // returns the previous size
  int GetLineSize() const;
};
