// The check of the inputs before a run: takes the controls' values, trims the three paths, and
// tests the source folder, the target folder (offering to create it) and the overlay content.
#pragma once

#include <string>

#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "platform/shell/ui_text.h"

// The two warning captions: a space after the hyphen for the source folder and the overlay, a
// tab for the target folder.
inline constexpr shell::UiText kWarningCaption{"Stampora - 警告", "Stampora - Warning"};
inline constexpr shell::UiText kTargetWarningCaption{"Stampora -\t警告", "Stampora -\tWarning"};

// The check's messages, one per input to mend.
inline constexpr shell::UiText kNoSource{"请选择一个源图片所在的文件夹！",
                                         "Please choose the folder that holds the source pictures!"};
inline constexpr shell::UiText kBadSource{"源文件夹无效！", "The source folder is not valid!"};
// One of several inputs (StampSettings::Inputs) does not exist: its path follows.
inline constexpr shell::UiText kMissingInput{"输入不存在：%s", "This input does not exist: %s"};
inline constexpr shell::UiText kNoTarget{"请选择一个用于存放修改后图片的文件夹！",
                                         "Please choose a folder to hold the stamped pictures!"};
inline constexpr shell::UiText kTargetNotFolder{"这里需要一个文件夹的路径，请重新输入！",
                                                "A folder's path is needed here. Please enter it again!"};
// Follows the missing target folder's path in the question whether to create it.
inline constexpr shell::UiText kCreateTargetQuestion{"\n\n路径不存在，是否新建？",
                                                     "\n\nThe path does not exist. Create it?"};
inline constexpr shell::UiText kCannotCreateTarget{
    "程序无法创建目标文件夹，请确认路径是否正确。",
    "The program cannot create the target folder. Please check that the path is right."};
inline constexpr shell::UiText kNoOverlayImage{"请选择一个用作水印的图片！",
                                               "Please choose a picture to use as the watermark!"};
inline constexpr shell::UiText kBadOverlayImage{"水印图片的路径无效，请重新指定！",
                                                "The watermark picture's path is not valid. Please choose it again!"};
inline constexpr shell::UiText kNoOverlayText{"请输入一段用作水印的文字！",
                                              "Please enter the text to use as the watermark!"};

// Removes leading and trailing space, tab, CR, LF, VT and FF.
std::string TrimWhiteSpace(const std::string& text);

// 1 when a run may go, 0 after one message box (or the window's own message for a malformed
// number) with the focus on the control to mend. With Inputs, each of them must exist instead of
// the source folder (one alone is refused with the source folder's message, several with the
// first missing one's path); they are taken as they are, not trimmed. A Yes to the question about a missing target
// folder creates it with its missing parents; it stays even when a later test fails.
int CheckInputs(StampSettings& settings, StampWindow& window);
