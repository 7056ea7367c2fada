// The framework's own texts, each in both interface languages: the system menu's entries, the
// message boxes' buttons, the data exchange's messages for a malformed number and the font
// dialog's labels. All are UTF-8 literals.
#pragma once

#include <vector>

#include "platform/shell/ui_text.h"

namespace framework {

// The system menu of a fixed-size dialog.
inline constexpr shell::UiText kRestoreEntry{"还原(&R)", "&Restore"};
inline constexpr shell::UiText kMoveEntry{"移动(&M)", "&Move"};
inline constexpr shell::UiText kMinimizeEntry{"最小化(&N)", "Mi&nimize"};
inline constexpr shell::UiText kCloseEntry{"关闭(&C)\tAlt+F4", "&Close\tAlt+F4"};

// Message-box buttons.
inline constexpr shell::UiText kOkButton{"确定", "OK"};
inline constexpr shell::UiText kCancelButton{"取消", "Cancel"};
inline constexpr shell::UiText kYesButton{"是(&Y)", "&Yes"};
inline constexpr shell::UiText kNoButton{"否(&N)", "&No"};

// The data exchange's words for a malformed number.
inline constexpr shell::UiText kIntegerMessage{"请输入一个整数。", "Please enter an integer."};
inline constexpr shell::UiText kNumberMessage{"请输入一个数字。", "Please enter a number."};

// The font dialog.
inline constexpr shell::UiText kFontTitle{"字体", "Font"};
inline constexpr shell::UiText kFaceLabel{"字体(&F):", "&Font:"};
inline constexpr shell::UiText kStyleLabel{"字形(&Y):", "Font st&yle:"};
inline constexpr shell::UiText kSizeLabel{"大小(&S):", "&Size:"};
inline constexpr shell::UiText kRegularStyle{"常规", "Regular"};
inline constexpr shell::UiText kItalicStyle{"倾斜", "Italic"};
inline constexpr shell::UiText kBoldStyle{"粗体", "Bold"};
inline constexpr shell::UiText kBoldItalicStyle{"粗偏斜体", "Bold Italic"};
inline constexpr shell::UiText kEffectsTitle{"效果", "Effects"};
inline constexpr shell::UiText kStrikeOutBox{"删除线(&K)", "Stri&keout"};
inline constexpr shell::UiText kUnderlineBox{"下划线(&U)", "&Underline"};
inline constexpr shell::UiText kColorButton{"颜色(&C)...", "&Colour..."};
inline constexpr shell::UiText kSampleTitle{"示例", "Sample"};
inline constexpr shell::UiText kSampleText{"AaBbYyZz 水印文字", "AaBbYyZz Sample"};
// Under the sample: the installed family it is drawn with (%s, UTF-8).
inline constexpr shell::UiText kSampleFace{"实际字体：%s", "Drawn with: %s"};

// Every text above, for the check that each has both languages.
std::vector<shell::UiText> FrameworkTexts();

}  // namespace framework
