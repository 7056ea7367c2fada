// Every text the engine shows, for the check that each has both interface languages. The texts
// themselves are declared beside the step that shows them.
#pragma once

#include <vector>

#include "platform/shell/ui_text.h"

std::vector<shell::UiText> EngineTexts();
