// Every text pictora-cli prints of its own, in both interface languages; the engine's messages
// come from the engine in the same language. Texts with conversions are printf formats whose two
// forms take the same arguments in the same order.
#pragma once

#include <vector>

#include "platform/shell/ui_text.h"

// --help, with the program's name in place of each %s (not a printf format: it holds other
// % signs).
inline constexpr shell::UiText kCliUsage{
    R"(用法：%s [选项] INPUT... TARGET_DIR
为每个 INPUT（图片文件或文件夹，可以混用）中的每张图片加上半透明的文字或图片
水印，并把加好水印的副本以 Text_<文件名> 或 Image_<文件名> 存入 TARGET_DIR。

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
  --report FILE          每处理完一个文件就向 FILE 追加一行 JSON（输入、输出、
                         状态、原因、毫秒数）
  --shard K/N            只处理排序后列表中从 K（从 0 起）开始每隔 N 个的文件；
                         auto 或 auto/N 从 JOB_COMPLETION_INDEX 或
                         SLURM_ARRAY_TASK_ID 读取 K
  --help, --version      显示本帮助或版本
输入：
  --recursive            也处理子文件夹（按名称顺序），并在 TARGET_DIR 中建立
                         同样的子文件夹
  --files-from FILE      从 FILE 读取输入路径，每行一个（- 为标准输入）
  -0, --null             FILE 中的路径以 NUL 结尾，而不是换行
输出：
  --format FORMAT        jpeg、png、webp、tiff、bmp、gif、heic、avif、jxl 或
                         same（默认：按文件扩展名）
  --quality 1..100       有损格式（jpeg、webp、heic、avif、jxl）的质量
                         （默认：编码器自己的；JPEG 来源保持其质量）
  --lossless             无损编码（webp、heic、avif、jxl）
  --name PATTERN         输出文件名：{prefix} {name} {stem} {ext} {n} {date}
                         （默认：{prefix}{name}；给出 --format 时为
                         {prefix}{stem}.{ext}）
  --existing POLICY      输出文件已存在时：overwrite（默认）、skip 或 fail
  --metadata POLICY      all、no-location（默认：去掉拍摄地点）或 none（只保留
                         颜色配置文件）
  --jpeg-path MODE       JPEG 来源存为 JPEG 时：auto（默认：单个水印只覆盖图片
                         一小部分时只重新编码水印触及的块，其余保持原样）或
                         pixels（整张解码、重新编码）
  --preset FILE          从 TOML 预设文件读取选项；命令行上的选项优先
  --save-preset FILE     把生效的选项写入 FILE（不给输入时只写预设）

示例：
  %s --text "© 2025" --format webp --quality 80 --recursive 照片 输出
  %s --text x --name "{date}_{n}.{ext}" --format jpeg a.jpg b.png 输出
  %s --text x --existing skip --shard 0/4 --report run.jsonl 照片 输出
  find 照片 -name '*.jpg' -print0 | %s --text x --files-from - -0 输出
  %s --text x --format webp --lossless --metadata none 照片 输出
  %s --text x --jpeg-path pixels 照片 输出
  %s --text "© Jane" --anchor bottom-right --save-preset jane.toml
  %s --preset jane.toml --transparency 10 照片 输出

退出状态：0 所有文件都已加上水印（或被跳过），1 有文件失败，2 用法错误或输入被拒绝。
)",
    R"(Usage: %s [options] INPUT... TARGET_DIR
Stamps a translucent text or picture onto every image of each INPUT (picture files and
folders, in any mix) and writes the stamped copies into TARGET_DIR as Text_<name> or
Image_<name>.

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
  --report FILE          append one JSON line per finished file to FILE (input,
                         output, status, reason, milliseconds)
  --shard K/N            stamp only every N-th file of the sorted list, from K
                         (0-based); auto or auto/N reads K from
                         JOB_COMPLETION_INDEX or SLURM_ARRAY_TASK_ID
  --help, --version      show this help or the version
Inputs:
  --recursive            walk subfolders too (in name order), mirrored in TARGET_DIR
  --files-from FILE      read input paths from FILE, one a line (- for stdin)
  -0, --null             the paths in FILE end with NUL, not a line break
Output:
  --format FORMAT        jpeg, png, webp, tiff, bmp, gif, heic, avif, jxl or same
                         (default: by the file's extension)
  --quality 1..100       quality of the lossy formats (jpeg, webp, heic, avif, jxl)
                         (default: the encoder's; a JPEG source keeps its own)
  --lossless             lossless coding (webp, heic, avif, jxl)
  --name PATTERN         output name from {prefix} {name} {stem} {ext} {n} {date}
                         (default {prefix}{name}; {prefix}{stem}.{ext} with --format)
  --existing POLICY      when an output exists: overwrite (default), skip or fail
  --metadata POLICY      all, no-location (default: where it was taken removed) or
                         none (only the colour profile kept)
  --jpeg-path MODE       a JPEG source written as JPEG: auto (default: a single stamp
                         on a small part of it codes again only the blocks it
                         touches, the rest stays as it was) or pixels (decoded and
                         encoded whole)
  --preset FILE          read options from a TOML preset; the command line's win
  --save-preset FILE     write the options in effect to FILE (alone without inputs)

Examples:
  %s --text "© 2025" --format webp --quality 80 --recursive photos out
  %s --text x --name "{date}_{n}.{ext}" --format jpeg a.jpg b.png out
  %s --text x --existing skip --shard 0/4 --report run.jsonl photos out
  find photos -name '*.jpg' -print0 | %s --text x --files-from - -0 out
  %s --text x --format webp --lossless --metadata none photos out
  %s --text x --jpeg-path pixels photos out
  %s --text "© Jane" --anchor bottom-right --save-preset jane.toml
  %s --preset jane.toml --transparency 10 photos out

Exit status: 0 every file stamped (or skipped), 1 some files failed, 2 bad usage or rejected
inputs.
)"};

// Usage errors: the option's name (without "--"), the value given, and what the value must be.
inline constexpr shell::UiText kBadValue{"--%s 的值无效：'%s'（应为%s）", "invalid value for --%s: '%s' (%s)"};
// The kNeed texts are fragments, not sentences: they are written to fill the last %s of kBadValue.
// The Chinese format puts "应为" (should be) in front of it, so the Chinese form has to be a phrase
// that can follow those words, while the English form stands alone in brackets. For an empty
// --font value the English line would read: invalid value for --font: '' (a face name is needed).
inline constexpr shell::UiText kNeedFaceName{"字体名称", "a face name is needed"};
// Fractions fit too, as font_points is a double. ApplyCliOptions passes tenths of a point on, so
// this range becomes 10 to 10000 there.
inline constexpr shell::UiText kNeedPoints{"1 到 1000 磅", "points from 1 to 1000"};
// The bare % signs are fine as long as the text is an argument for a %s; used as a format itself
// it would need %% instead. 0% is shut out because size_percent 0 means that no percentage was
// given and the point size counts.
inline constexpr shell::UiText kNeedSizePercent{"图片宽度的 0% 以上至 100%", "above 0% to 100% of the picture's width"};
// As with the size, 0% is excluded: PresetEntriesOf takes margin_percent 0 to mean that the margin
// is in pixels. A margin of nothing is therefore written as 0 pixels.
inline constexpr shell::UiText kNeedMarginPercent{"较短边的 0% 以上至 50%", "above 0% to 50% of the shorter side"};
// Names both units, since --margin takes either. Here 0 is a legal value, unlike in the percentage
// form: "0" puts the overlay right at the edge, "20" is the default, and "3%" is measured on each
// picture's shorter side.
inline constexpr shell::UiText kNeedMargin{"0 至 100000 像素，或百分比如 3%",
                                           "0 to 100000 pixels, or a percentage such as 3%"};
// Width 0 has to stay legal: PresetEntriesOf writes the outline entry whatever its width, so a
// preset saved with default options holds "0:" followed by the colour. Raising the lower bound
// would stop such a preset from loading.
inline constexpr shell::UiText kNeedOutline{"宽度 0 至 200 像素，可加 :RRGGBB 颜色",
                                            "WIDTH of 0 to 200 pixels, optionally :RRGGBB"};
// Offsets may be negative, which moves the shadow left or up, but the blur may not.
// PresetEntriesOf writes all the parts, even those the user left out: offsets 3 and 4 without a
// blur become "3,4,0:" and the colour.
inline constexpr shell::UiText kNeedShadow{"X,Y 偏移 -1000 至 1000，可加 ,模糊 0 至 200 与 :RRGGBB 颜色",
                                           "X,Y offsets of -1000 to 1000, optionally ,BLUR of 0 to 200 and :RRGGBB"};
// The user types red first, while a COLORREF holds red in its lowest byte (0x00BBGGRR). FF8000 is
// thus stored as 0x000080FF, and the bytes have to be swapped both on reading and on writing.
inline constexpr shell::UiText kNeedColor{"六位十六进制数字 RRGGBB", "six hexadecimal digits RRGGBB"};
// The numbers count the nine cells row by row from the top left, as kCells in PresetEntriesOf
// does: 0 is top-left, 2 top-right, 4 center, 5 right and 8 bottom-right. Presets are saved with
// the names, so these have to remain readable.
inline constexpr shell::UiText kNeedAnchor{"0-8 或位置名称", "0-8 or a cell name"};
// Two whole numbers with a comma and no space between them, the form PresetEntriesOf writes:
// exact_x 10 and exact_y 20 give "10,20".
inline constexpr shell::UiText kNeedPoint{"以像素计的 X,Y", "X,Y in pixels"};
inline constexpr shell::UiText kNeedDegrees{"角度", "degrees"};
// Both ends count: 0 is an opaque overlay and 100 one that cannot be seen.
inline constexpr shell::UiText kNeedTransparency{"0 到 100", "0 to 100"};
// 0 is not offered because CliOptions uses it for "not given"; RunCli then takes the number of
// online cores, and PresetEntriesOf leaves the entry out.
inline constexpr shell::UiText kNeedJobs{"1 到 1024", "1 to 1024"};
// The examples carry a unit, yet PresetEntriesOf saves the budget as a plain count of bytes, so a
// number without a unit must be accepted as well for a saved preset to load.
inline constexpr shell::UiText kNeedMemory{"如 2G 或 512M 的大小", "a size such as 2G or 512M"};
// Unlike the two texts below, this one adds no "--" of its own: the argument is shown just as it
// is passed, so any dashes have to be part of it.
inline constexpr shell::UiText kUnknownOption{"未知选项 '%s'", "unknown option '%s'"};
// The format supplies the dashes, so the name is passed without them: "jobs" gives "option --jobs
// needs a value".
inline constexpr shell::UiText kNeedsValue{"选项 --%s 需要一个值", "option --%s needs a value"};
// The counterpart for switches written as --name=VALUE: "--bold=1" is answered with "option --bold
// takes no value". The name again comes without dashes.
inline constexpr shell::UiText kTakesNoValue{"选项 --%s 不带值", "option --%s takes no value"};
// Covers both none and two of them. ApplyCliOptions looks at has_image alone to choose the kind of
// overlay, so with both given the text would be dropped silently, and with neither an empty text
// would be stamped.
inline constexpr shell::UiText kOneOverlay{"--text TEXT 与 --image PATH 须给出其中一个，且只能给出一个",
                                           "give exactly one of --text TEXT and --image PATH"};
// ApplyCliOptions can hold only one placement mode and tests tile first, so an exact point given
// along with it would have no effect. Presets always carry a tile entry, false included; it is
// tile being true that clashes with a point.
inline constexpr shell::UiText kAtOrTile{"--at 与 --tile 不能同时使用", "--at and --tile exclude each other"};
// Has a second use in RunCli: it is also the message when --files-from yields no path and no input
// was named on the command line either.
inline constexpr shell::UiText kTwoFolders{"需要至少一个 INPUT 和 TARGET_DIR",
                                           "expected INPUT... and TARGET_DIR"};
inline constexpr shell::UiText kNeedFile{"文件路径", "a file's path"};
// "same" belongs in the list because PresetEntriesOf writes the format every time, the default
// kSame included. A new format has to be added to both languages here and to the --help text,
// which repeats the names.
inline constexpr shell::UiText kNeedFormat{"jpeg、png、webp、tiff、bmp、gif、heic、avif、jxl 或 same",
                                           "jpeg, png, webp, tiff, bmp, gif, heic, avif, jxl or same"};
// The default -1 lies outside this range on purpose: it marks that no quality was given and leaves
// the choice to each encoder. PresetEntriesOf writes the entry only from 0 up, so -1 never reaches
// a preset.
inline constexpr shell::UiText kNeedQuality{"1 到 100", "1 to 100"};
// The braces are literal text that the user can copy. With {prefix}{stem}.{ext}, a.jpg written as
// PNG with a text overlay becomes Text_a.png.
inline constexpr shell::UiText kNeedPattern{"命名模式，如 {prefix}{stem}.{ext}",
                                            "a name pattern such as {prefix}{stem}.{ext}"};
// The pattern, the part of it that is wrong.
inline constexpr shell::UiText kBadPattern{
    "--name 的值无效：'%s'（'%s' 不可用：可用 {prefix} {name} {stem} {ext} {n} {date}，不能含 /）",
    "invalid value for --name: '%s' ('%s' cannot be used: the fields are {prefix} {name} {stem} {ext} {n} {date}, "
    "and no /)"};
// These words are what the user types and also what a preset has to hold, since PresetEntriesOf
// saves the policy every time through ExistingOutputsName. Renaming one would make presets already
// saved unreadable.
inline constexpr shell::UiText kNeedExisting{"overwrite、skip 或 fail", "overwrite, skip or fail"};
// The middle word is the default, MetadataChoice::kNoLocation, so a run with no option given
// already drops the place where a picture was taken. The entry is saved in every preset, as the
// one for existing outputs is.
inline constexpr shell::UiText kNeedMetadata{"all、no-location 或 none", "all, no-location or none"};
inline constexpr shell::UiText kNeedJpegPath{"auto 或 pixels", "auto or pixels"};
// K counts from 0, so four shards run from 0/4 to 3/4 and "4/4" is refused. The defaults in
// CliOptions, index 0 of 1, are the whole list.
inline constexpr shell::UiText kNeedShard{"K/N，0 <= K < N，或 auto、auto/N",
                                          "K/N with 0 <= K < N, or auto, auto/N"};
// For "auto" and "auto/N", when neither variable gives an index. Running on with K = 0 instead
// would make every job of an array stamp the same files.
inline constexpr shell::UiText kNoShardInEnvironment{
    "环境中没有 JOB_COMPLETION_INDEX 或 SLURM_ARRAY_TASK_ID",
    "neither JOB_COMPLETION_INDEX nor SLURM_ARRAY_TASK_ID is set"};
// For plain "auto" when the index is known but not the number of shards: JOB_COMPLETION_INDEX
// brings no count with it, whereas a Slurm array also sets SLURM_ARRAY_TASK_COUNT. With four jobs
// the user writes auto/4.
inline constexpr shell::UiText kNeedShardCount{"分片数：用 auto/N 给出 N",
                                               "the number of shards: give it as auto/N"};
// A lossless file has no quality to choose. Presets always state lossless, even as false, so an
// entry that is merely present is no clash with a quality; it has to be true.
inline constexpr shell::UiText kQualityOrLossless{"--quality 与 --lossless 不能同时使用",
                                                  "--quality and --lossless exclude each other"};
// The format's name.
inline constexpr shell::UiText kNoQualityFor{"--quality 只用于有损格式（jpeg、webp、heic、avif、jxl），"
                                             "不用于 %s",
                                             "--quality is for the lossy formats (jpeg, webp, heic, avif, jxl), not %s"};
// Adjacent literals join into one string, so the comma after "不用于 %s" alone parts the Chinese form
// from the English one; a comma elsewhere would split a form in two. jpeg is missing from this
// list, though it is in the one for --quality, so the two lists cannot be shared.
inline constexpr shell::UiText kNoLosslessFor{"--lossless 只用于有无损模式的格式（webp、heic、avif、jxl），"
                                              "不用于 %s",
                                              "--lossless is for the formats with a lossless mode (webp, heic, avif, "
                                              "jxl), not %s"};
// The preset's path, the key.
inline constexpr shell::UiText kPresetUnknownKey{"预设 %s 中有未知的或不能放在预设中的选项 '%s'",
                                                 "the preset %s holds '%s', which is no option a preset can hold"};
// Takes the path and then the key, like the text above. It is for switches given something else,
// such as tile = "yes" in place of tile = true.
inline constexpr shell::UiText kPresetNeedsFlag{"预设 %s 中的 %s 应为 true 或 false",
                                                "the preset %s must give %s as true or false"};
// The reverse case, with the same two arguments: an option that needs a value is given a switch's,
// such as text = true. On the command line kNeedsValue and kTakesNoValue draw the same line
// between the two kinds of option.
inline constexpr shell::UiText kPresetNeedsValue{"预设 %s 中的 %s 需要一个值，而不是 true 或 false",
                                                 "the preset %s must give %s a value, not true or false"};
// The list's path ("-" for standard input), the system's words.
inline constexpr shell::UiText kCannotReadList{"无法读取文件列表 %s：%s",
                                               "cannot read the list of files %s: %s"};
// The report's path, the system's words.
inline constexpr shell::UiText kCannotOpenReport{"无法打开报告文件 %s：%s", "cannot open the report %s: %s"};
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
// The same when files were skipped: the program's name, found, stamped, skipped, failed, seconds,
// jobs, the target folder.
inline constexpr shell::UiText kSummarySkipped{
    "%s：找到 %d 个，成功 %d 个，跳过 %d 个，失败 %d 个，用时 %.2f 秒（%d 个任务）-> %s\n",
    "%s: %d found, %d stamped, %d skipped, %d failed in %.2f s (%d jobs) -> %s\n"};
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
