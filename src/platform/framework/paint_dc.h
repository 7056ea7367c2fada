// CPaintDC: drawing on a window inside its OnPaint handler, and the system metrics the program
// asks for. Outside a paint of that window the object draws nothing.
#pragma once

#include "platform/framework/win_types.h"

#include <memory>

class CWnd;
class QPainter;

class CPaintDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC();
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  // TRUE when the object can draw (it was made inside the window's OnPaint).
  BOOL CanDraw() const;
  // Draws `icon` at its standard size (SM_CXICON by SM_CYICON) with its top-left at (x, y).
  BOOL DrawIcon(int x, int y, const HICON& icon);

 private:
  std::unique_ptr<QPainter> painter_;
};

// SM_CXICON / SM_CYICON (32), SM_CXSCREEN / SM_CYSCREEN (the primary screen in pixels); 0 for
// other indexes.
int GetSystemMetrics(int nIndex);
