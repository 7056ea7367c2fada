// Every text pictora-cli prints of its own, in both interface languages; the engine's messages
// come from the engine in the same language. Texts with conversions are printf formats whose two
// forms take the same arguments in the same order.
#pragma once

#include <vector>

#include "platform/shell/ui_text.h"

// --help, with the program's name in place of its one %s (not a printf format: it holds other
// % signs).
inline constexpr shell::UiText kCliUsage{
    R"(用法：%s [选项] SOURCE_DIR TARGET_DIR
为 SOURCE_DIR 中的每张图片加上半透明的文字或图片水印，并把加好水印的副本以
Text_<文件名> 或 Image_<文件名> 存入 TARGET_DIR。

水印（二者选一）：
  --text TEXT            文字；\n 另起一行（\\ 为一个反斜杠），各行向水印
                         所在的一侧对齐
  --image PATH           一张图片
文字的字体：
  --font FACE            字体名称（默认：隶书）
  --size POINTS          字号，以 96 dpi 下的磅计（默认：36）
  --size N%              水印（文字或图片）的宽度为每张图片宽度的 N%，
                         N 大于 0 且不超过 100
  --bold, --italic, --underline, --strikeout
                         粗体、斜体、下划线、删除线
  --color RRGGBB         文字颜色（默认：FFFFFF）
位置：
  --anchor CELL          0-8 或 top-left、top、top-right、left、center、right、
                         bottom-left、bottom、bottom-right（默认：center）
  --at X,Y               水印左上角的精确位置（像素）
  --tile                 把水印平铺在整张图片上
  --angle DEGREES        逆时针旋转的角度（默认：0）；水印在角落或边上时不旋转
  --transparency 0..100  0 为不透明，100 为全透明（默认：60）
  --margin PIXELS|N%     九宫格位置与图片边缘的距离，以像素计或为较短边的
                         N%（默认：20）
  --outline W[:RRGGBB]   W 像素宽的描边（默认颜色：000000）
  --shadow X,Y[,BLUR][:RRGGBB]
                         向右 X、向下 Y 像素的投影，模糊 BLUR 像素
                         （默认：0，颜色 000000）
运行：
  --create-target        TARGET_DIR 不存在时新建它（及缺少的上级文件夹）
  --jobs N               同时处理的文件数（默认：在线的处理器核数）
  --memory SIZE          一次运行同时用于图片的内存上限（如 2G、512M；
                         默认：可用内存的一半，至少 1 GiB）
  --open                 完成后在文件管理器中打开 TARGET_DIR
  --quiet                只输出错误
  --help, --version      显示本帮助或版本

退出状态：0 所有文件都已加上水印，1 有文件失败，2 用法错误或输入被拒绝。
)",
    R"(Usage: %s [options] SOURCE_DIR TARGET_DIR
Stamps a translucent text or picture onto every image of SOURCE_DIR and writes the stamped
copies into TARGET_DIR as Text_<name> or Image_<name>.

Overlay (exactly one):
  --text TEXT            a line of text; \n starts a new line (\\ is one
                         backslash), lines align to the anchor's side
  --image PATH           a picture
Text font:
  --font FACE            face name (default 隶书)
  --size POINTS          size in points at 96 dpi (default 36)
  --size N%              overlay (text or picture) as wide as N% of each
                         picture's width, N above 0 up to 100
  --bold, --italic, --underline, --strikeout
                         bold, italic, underlined, struck out
  --color RRGGBB         text colour (default FFFFFF)
Placement:
  --anchor CELL          0-8 or top-left, top, top-right, left, center, right,
                         bottom-left, bottom, bottom-right (default center)
  --at X,Y               exact position of the overlay's top-left corner
  --tile                 repeat the overlay over the whole image
  --angle DEGREES        counterclockwise turn (default 0); not applied at a
                         corner or edge anchor
  --transparency 0..100  0 opaque, 100 invisible (default 60)
  --margin PIXELS|N%     distance of the anchor cells from the edges, in pixels
                         or as N% of the shorter side (default 20)
  --outline W[:RRGGBB]   an outline of W pixels (default colour 000000)
  --shadow X,Y[,BLUR][:RRGGBB]
                         a drop shadow X pixels right and Y down, blurred by
                         BLUR pixels (default 0, colour 000000)
Run:
  --create-target        create TARGET_DIR (and its parents) when missing
  --jobs N               files stamped in parallel (default: online cores)
  --memory SIZE          memory a run may hold for its pictures at once, such as
                         2G or 512M (default: half the available memory, at least
                         1 GiB)
  --open                 open TARGET_DIR in the file manager when done
  --quiet                print nothing but errors
  --help, --version      show this help or the version

Exit status: 0 every file stamped, 1 some files failed, 2 bad usage or rejected inputs.
)"};

// Usage errors: the option's name (without "--"), the value given, and what the value must be.
inline constexpr shell::UiText kBadValue{"--%s 的值无效：'%s'（应为%s）", "invalid value for --%s: '%s' (%s)"};
inline constexpr shell::UiText kNeedFaceName{"字体名称", "a face name is needed"};
inline constexpr shell::UiText kNeedPoints{"1 到 1000 磅", "points from 1 to 1000"};
inline constexpr shell::UiText kNeedSizePercent{"图片宽度的 0% 以上至 100%", "above 0% to 100% of the picture's width"};
inline constexpr shell::UiText kNeedMarginPercent{"较短边的 0% 以上至 50%", "above 0% to 50% of the shorter side"};
inline constexpr shell::UiText kNeedMargin{"0 至 100000 像素，或百分比如 3%",
                                           "0 to 100000 pixels, or a percentage such as 3%"};
inline constexpr shell::UiText kNeedOutline{"宽度 0 至 200 像素，可加 :RRGGBB 颜色",
                                            "WIDTH of 0 to 200 pixels, optionally :RRGGBB"};
inline constexpr shell::UiText kNeedShadow{"X,Y 偏移 -1000 至 1000，可加 ,模糊 0 至 200 与 :RRGGBB 颜色",
                                           "X,Y offsets of -1000 to 1000, optionally ,BLUR of 0 to 200 and :RRGGBB"};
inline constexpr shell::UiText kNeedColor{"六位十六进制数字 RRGGBB", "six hexadecimal digits RRGGBB"};
inline constexpr shell::UiText kNeedAnchor{"0-8 或位置名称", "0-8 or a cell name"};
inline constexpr shell::UiText kNeedPoint{"以像素计的 X,Y", "X,Y in pixels"};
inline constexpr shell::UiText kNeedDegrees{"角度", "degrees"};
inline constexpr shell::UiText kNeedTransparency{"0 到 100", "0 to 100"};
inline constexpr shell::UiText kNeedJobs{"1 到 1024", "1 to 1024"};
inline constexpr shell::UiText kNeedMemory{"如 2G 或 512M 的大小", "a size such as 2G or 512M"};
inline constexpr shell::UiText kUnknownOption{"未知选项 '%s'", "unknown option '%s'"};
inline constexpr shell::UiText kNeedsValue{"选项 --%s 需要一个值", "option --%s needs a value"};
inline constexpr shell::UiText kTakesNoValue{"选项 --%s 不带值", "option --%s takes no value"};
inline constexpr shell::UiText kOneOverlay{"--text TEXT 与 --image PATH 须给出其中一个，且只能给出一个",
                                           "give exactly one of --text TEXT and --image PATH"};
inline constexpr shell::UiText kAtOrTile{"--at 与 --tile 不能同时使用", "--at and --tile exclude each other"};
inline constexpr shell::UiText kTwoFolders{"需要 SOURCE_DIR 和 TARGET_DIR 两个文件夹", "expected SOURCE_DIR and TARGET_DIR"};
// The program's name, the error, the program's name.
inline constexpr shell::UiText kTryHelp{"%s：%s\n用 '%s --help' 查看更多信息。\n",
                                        "%s: %s\nTry '%s --help' for more information.\n"};

// The program's name.
inline constexpr shell::UiText kAngleNotApplied{
    "%s：警告：水印在角落或边上时不旋转；要旋转请用 --anchor center、--at 或 --tile\n",
    "%s: warning: the angle is not applied at a corner or edge anchor; use --anchor center, --at or "
    "--tile to turn the overlay\n"};
// The program's name, found, stamped, failed, seconds, jobs, the target folder.
inline constexpr shell::UiText kSummary{"%s：找到 %d 个，成功 %d 个，失败 %d 个，用时 %.2f 秒（%d 个任务）-> %s\n",
                                        "%s: %d found, %d stamped, %d failed in %.2f s (%d jobs) -> %s\n"};
// The bar's filled width, its marks, the rest of its width, "", percent, found, stamped, failed,
// files per second.
inline constexpr shell::UiText kProgressLine{"\r[%.*s%*s] %3d%%  找到 %d  成功 %d  失败 %d  每秒 %.1f 个文件 ",
                                             "\r[%.*s%*s] %3d%%  found %d  stamped %d  failed %d  %.1f files/s "};
// The missing target folder when --create-target was not given: the command line asks nothing.
inline constexpr shell::UiText kTargetMissing{
    "目标文件夹不存在：%s\n加上 --create-target 即可新建它（及缺少的上级文件夹）。",
    "the target folder does not exist: %s\npass --create-target to create it (and its missing parents)"};
// The target folder.
inline constexpr shell::UiText kCannotOpenFolder{"pictora-cli：无法在文件管理器中打开 %s\n",
                                                 "pictora-cli: could not open %s in the file manager\n"};

// Every text above, for the check that each has both languages.
std::vector<shell::UiText> CliTexts();
