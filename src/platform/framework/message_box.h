// The message box behind CWnd::MessageBox and AfxMessageBox.
#pragma once

#include "platform/framework/win_types.h"

#include <string>

class QWidget;

namespace framework {

// Shows `text` under `caption` with the buttons and icon of `type`, modal over `owner` (null:
// no owner). Goes to the test hook when one is installed. Returns IDOK, IDCANCEL, IDYES or
// IDNO; closing the box gives IDCANCEL, or IDNO for a box without a Cancel button.
int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   UINT type);

}  // namespace framework
