// Pictora's resources: the dialog templates of the main window (102) and the About box (100),
// the string of the system-menu entry (101) and the application icon (128).
#pragma once

#include "platform/framework/afxwin.h"

// The templates as the dialogs are built from them (controls in template order, dialog units).
const DialogTemplate& StamperDialogTemplate();
const DialogTemplate& AboutDialogTemplate();

// The text of string 101, "关于 Pictora(&A)...".
inline constexpr const char* kAboutMenuText = "关于 Pictora(&A)...";

// Registers the templates, string 101 and icon 128 with the framework. Safe to call again (the
// later calls do nothing). Needs the Qt application to exist (the icon is read from the
// program's embedded resources).
void RegisterStamperResources();

// The application icon as embedded in the program (the generated 64x64, 256-colour picture).
HICON LoadApplicationIcon();
