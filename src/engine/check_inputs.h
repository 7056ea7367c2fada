// The check of the inputs before a run: takes the controls' values, trims the three paths, and
// tests the source folder, the target folder (offering to create it) and the overlay content.
#pragma once

#include <string>

#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"

// The two warning captions: a space after the hyphen for the source folder and the overlay, a
// tab for the target folder.
inline constexpr const char* kWarningCaption = "Stampora - 警告";
inline constexpr const char* kTargetWarningCaption = "Stampora -\t警告";

// Removes leading and trailing space, tab, CR, LF, VT and FF.
std::string TrimWhiteSpace(const std::string& text);

// 1 when a run may go, 0 after one message box (or the window's own message for a malformed
// number) with the focus on the control to mend. A Yes to the question about a missing target
// folder creates it with its missing parents; it stays even when a later test fails.
int CheckInputs(StampSettings& settings, StampWindow& window);
