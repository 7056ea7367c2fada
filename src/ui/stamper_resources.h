// Pictora's resources: the dialog templates of the main window (102) and the About box (100),
// the string of the system-menu entry (101), the application icon (128) and the other texts the
// windows show. Every text is held in both interface languages.
#pragma once

#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/shell/ui_text.h"

// The templates as the dialogs are built from them (controls in template order, dialog units).
const DialogTemplate& StamperDialogTemplate();
const DialogTemplate& AboutDialogTemplate();

// The text of string 101, "关于 Pictora(&A)...".
inline constexpr shell::UiText kAboutMenuText{"关于 Pictora(&A)...", "&About Pictora..."};

// The system-menu entry beside the About entry that opens the help text.
inline constexpr shell::UiText kHelpMenuText{"帮助文档(&D)", "Help &file"};

// The folder browsers' titles and the message when the open-file dialog's filter cannot be built.
inline constexpr shell::UiText kSourceTitle{"请选择待处理图片所在的文件夹：",
                                            "Choose the folder that holds the pictures to stamp:"};
inline constexpr shell::UiText kTargetTitle{"请选择添加水印后图片的保存位置：",
                                            "Choose where the stamped pictures are saved:"};
inline constexpr shell::UiText kFilterFailedText{"GetExporterFilter调用失败！", "The call GetExporterFilter failed!"};

// The transparency label at the two ends of the trackbar (numbers in between).
inline constexpr shell::UiText kOpaqueLabel{"不透明", "Opaque"};
inline constexpr shell::UiText kInvisibleLabel{"全透明", "Invisible"};

// The texts above (not the templates' captions), for the check that each has both languages.
std::vector<shell::UiText> UiTexts();

// Registers the templates, string 101 and icon 128 with the framework. Safe to call again (the
// later calls do nothing). Needs the Qt application to exist (the icon is read from the
// program's embedded resources).
void RegisterStamperResources();

// The application icon as embedded in the program (the generated 64x64, 256-colour picture).
HICON LoadApplicationIcon();
