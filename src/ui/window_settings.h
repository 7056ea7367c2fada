// The main window's settings as its controls show them at this moment, taken without the data
// exchange (no message box, no focus change), and put back into the controls. The preview and
// its preset buttons use them; a run still takes the controls through the data exchange.
#pragma once

#include <string>

#include "engine/stamp_settings.h"

class CStamperDlg;

// The window's settings (the font, colour and every setting the controls do not hold) with the
// controls' current values over them. False when a number is malformed: *problem then holds the
// message the data exchange would show for it, and *settings the values taken before it.
bool ReadWindowSettings(CStamperDlg& dlg, StampSettings* settings, std::string* problem);

// Makes `settings` the window's own: every field into dlg.Settings, the controls filled from
// them, and the control rules applied for the overlay kind and the placement mode.
void ApplyWindowSettings(CStamperDlg& dlg, const StampSettings& settings);
