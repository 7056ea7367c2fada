// Qt's own texts in the interface language. The folder browser, the file dialog and the colour
// dialog are Qt's dialogs; their buttons and labels ("Look in", "Directory", "Cancel", "Select
// Color") come from Qt's translation catalogue, which Qt does not load by itself.
#pragma once

namespace framework {

// Installs Qt's catalogue (qtbase_zh_CN.qm from Qt's translations folder) into the running Qt
// application when the interface language is Chinese, and takes it out again when the language
// is English (Qt's own texts are English). Cheap to call again: nothing changes while the
// language stays. Returns false when a Qt application does not exist yet or the Chinese
// catalogue is not installed (the dialogs then speak English).
bool InstallQtTranslations();

}  // namespace framework
