// The program's resources: icons and strings looked up by id, registered by the program at
// start-up (or before the windows that show them are built).
#pragma once

#include "platform/framework/win_types.h"
#include "platform/shell/ui_text.h"

#include <string>

namespace framework {

// Makes `icon` the icon resource `id` (replacing an earlier one).
void RegisterIconResource(UINT id, const HICON& icon);
// The icon resource `id`, or a null icon when none was registered.
HICON LoadIconResource(UINT id);

// Makes `text` (narrow) the string resource `id`, the same in both interface languages.
void RegisterStringResource(UINT id, const std::string& text);
// Makes `text` the string resource `id` in both interface languages.
void RegisterStringResource(UINT id, const shell::UiText& text);
// The string resource `id` in the interface language of the moment; false (and *text cleared)
// when none was registered.
bool LoadStringResource(UINT id, std::string* text);

}  // namespace framework
