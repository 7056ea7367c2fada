// The run command: checks the inputs, brings the file list up to date, lets the renderer for
// the chosen overlay stamp every listed file, and reports completion.
#pragma once

#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "platform/shell/ui_text.h"

inline constexpr shell::UiText kEmptyFolderText{
    "源文件夹为空或没有合适的图像文件，请重新指定。",
    "The source folder is empty or holds no suitable image files. Please choose another."};
inline constexpr shell::UiText kEmptyFolderCaption{"警告", "Warning"};
inline constexpr shell::UiText kDoneOpenText{"水印添加完毕！\n\n点击确定自动打开目标文件夹。",
                                             "The watermarks have been added!\n\nClick OK to open the target folder."};
inline constexpr shell::UiText kDoneText{"水印添加完毕！", "The watermarks have been added!"};
inline constexpr shell::UiText kDoneCaption{"消息", "Message"};

// One whole batch, with window.StampJobs() files at once. The folder is scanned again when its
// text differs byte for byte from the one last scanned, when RescanEveryRun is 1, or when no
// list exists (the Exit command may have released it while the window stayed open). The run
// and exit buttons are disabled while the renderer works and enabled again afterwards. Partial
// files of killed runs in the target folder are removed before the first file is stamped (those
// another run is writing are locked by it and stay). When the window asks the run to stop
// (StopRequested), the files begun are finished and the run ends there, without its closing
// message; a search cut short leaves no list.
void RunStamping(StampSettings& settings, RunState& state, StampWindow& window);
