// CButton: the view of a push button, radio button, check box or group box of a dialog.
#pragma once

#include "platform/framework/wnd.h"

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

class CButton : public CWnd {
 public:
  // BST_CHECKED or BST_UNCHECKED (radio buttons and check boxes; push buttons read unchecked).
  int GetCheck() const;
  // Checks or clears without a command (for a radio button, checking clears the others of its
  // group, as the user's click would).
  void SetCheck(int nCheck);
  // Presses the button as a click would: the dialog receives OnCommand(id). Nothing when the
  // button is disabled or hidden.
  void Click();
  // TRUE for the dialog's default push button.
  BOOL IsDefault() const;
};
