// CStatic: the view of a static control of a dialog (text, icon, etched line or frame).
#pragma once

#include "platform/framework/wnd.h"

class CStatic : public CWnd {
 public:
  // Shows `icon` in an SS_ICON static at the control's size. Returns the icon shown before.
  HICON SetIcon(const HICON& icon);
  HICON GetIcon() const;
};
