// The texts of the preview window and its settings panel, in both languages.
#pragma once

#include "platform/shell/ui_text.h"

// The main window's system-menu entry that opens the preview window (F5 does the same).
inline constexpr shell::UiText kPreviewMenuEntry{"预览效果(&P)...", "&Preview..."};

inline constexpr shell::UiText kPreviewCaption{"预览", "Preview"};
// Shown in place of the picture while the first one is drawn.
inline constexpr shell::UiText kPreviewDrawing{"正在绘制预览…", "Drawing the preview…"};
// The source folder holds no picture to show (its file names, none decodes).
inline constexpr shell::UiText kPreviewNoPicture{"源文件夹中没有可预览的图片。",
                                                 "The source folder holds no picture to preview."};
// A dropped or listed picture that does not decode: its path.
inline constexpr shell::UiText kPreviewUnreadable{"无法打开图片：%s", "Cannot open the picture: %s"};
// The stamp could not be drawn on the preview picture (no memory, or the stamp is too large).
inline constexpr shell::UiText kPreviewFailed{"无法绘制预览。", "The preview cannot be drawn."};
// Under the picture: the output's name, its width and height in pixels, and the shown scale.
inline constexpr shell::UiText kPreviewInfo{"%s — %d × %d 像素（显示 %d%%）",
                                            "%s — %d × %d pixels (shown at %d%%)"};
// Under the picture: which of the folder's pictures is shown, and how to step.
inline constexpr shell::UiText kPreviewPlace{"第 %d 张，← → 切换，可拖入图片",
                                             "picture %d, ← → to step, a picture may be dropped here"};
inline constexpr shell::UiText kPreviewFullSize{"100%(&1)", "&100%"};

// The settings panel.
inline constexpr shell::UiText kPanelStampGroup{"水印", "Stamp"};
inline constexpr shell::UiText kPanelOutputGroup{"输出", "Output"};
inline constexpr shell::UiText kPanelSize{"大小(&S):", "&Size:"};
inline constexpr shell::UiText kUnitPoints{"点", "points"};
inline constexpr shell::UiText kUnitPercentOfWidth{"% 图片宽度", "% of the picture's width"};
inline constexpr shell::UiText kPanelMargin{"边距(&M):", "&Margin:"};
inline constexpr shell::UiText kUnitPixels{"像素", "pixels"};
inline constexpr shell::UiText kUnitPercentOfSide{"% 短边", "% of the shorter side"};
inline constexpr shell::UiText kPanelOutline{"描边(&O):", "&Outline:"};
inline constexpr shell::UiText kPanelColor{"颜色:", "colour:"};
inline constexpr shell::UiText kPanelChooseColor{"...", "..."};
inline constexpr shell::UiText kPanelShadow{"阴影(&W)", "Shado&w"};
inline constexpr shell::UiText kPanelShadowOffset{"偏移:", "offset:"};
inline constexpr shell::UiText kPanelShadowBlur{"模糊:", "blur:"};
inline constexpr shell::UiText kPanelFormat{"格式(&F):", "&Format:"};
inline constexpr shell::UiText kFormatSame{"与原图相同", "same as the source"};
inline constexpr shell::UiText kPanelQuality{"质量(&Q):", "&Quality:"};
inline constexpr shell::UiText kQualityDefault{"默认", "default"};
inline constexpr shell::UiText kPanelLossless{"无损(&L)", "&Lossless"};
inline constexpr shell::UiText kPanelName{"文件名(&N):", "&Name:"};
inline constexpr shell::UiText kPanelExisting{"已存在(&X):", "E&xisting:"};
inline constexpr shell::UiText kExistingOverwrite{"覆盖", "overwrite"};
inline constexpr shell::UiText kExistingSkip{"跳过", "skip"};
inline constexpr shell::UiText kExistingFail{"算作失败", "count as failed"};
inline constexpr shell::UiText kPanelMetadata{"元数据(&T):", "Me&tadata:"};
inline constexpr shell::UiText kMetadataAll{"全部保留", "keep all"};
inline constexpr shell::UiText kMetadataNoLocation{"去掉拍摄地点", "without the location"};
inline constexpr shell::UiText kMetadataNone{"只保留色彩配置", "colour profile only"};
inline constexpr shell::UiText kPanelRecursive{"包括子文件夹(&U)", "S&ubfolders too"};
inline constexpr shell::UiText kPanelLoad{"载入设置...", "Load settings..."};
inline constexpr shell::UiText kPanelSave{"保存设置...", "Save settings..."};
inline constexpr shell::UiText kPresetFilter{"预设文件 (*.toml *.ini);;所有文件 (*)",
                                             "Presets (*.toml *.ini);;All files (*)"};
// A name pattern the engine cannot use: the pattern, then the offending part.
inline constexpr shell::UiText kPanelBadPattern{"文件名模式无效：%s（%s）",
                                                "The name pattern is not valid: %s (%s)"};
// A preset key whose value the window cannot use: the key, then its value.
inline constexpr shell::UiText kPresetBadEntry{"预设中 %s 的值无效：%s", "The preset's %s is not valid: %s"};
