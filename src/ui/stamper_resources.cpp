/*
 * Describes the main window and the About box as data, one list of controls each, and hands them
 * to the framework together with the About menu string and the application icon. Each template is
 * built on the first call of its accessor and kept for the rest of the program, so registration
 * and later callers see the same object. CStamperDlg's constructor triggers the registration while
 * it works out the template id for its base class, so the lookups of template and icon that follow
 * find their entries.
 */
#include "ui/stamper_resources.h"

#include <mutex>

#include "engine/scan_source_folder.h"
#include "ui/resource_ids.h"

namespace {

// The up-down controls' common style: write the value into the buddy, sit inside its right
// edge, take the control before it as buddy, step with the arrow keys, no thousands separator.
constexpr DWORD kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// ES_AUTOHSCROLL lets a path or overlay text longer than the field scroll instead of stopping at
// the right edge.
constexpr DWORD kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Holds neither WS_GROUP nor WS_TABSTOP: the first button of each radio group adds WS_GROUP
// itself, and a group runs until the next item that carries WS_GROUP.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

using K = ControlKind;

// The order of the items is behaviour, not just layout. It sets the tab order, which puts the
// initial focus on the source folder edit, and it bounds the radio groups. It also pairs each
// up-down control with the edit just before it, so an item inserted between IDC_EXACT_X and
// IDC_SPIN_X would become the buddy instead.
DialogTemplate MakeStamperTemplate() {
  DialogTemplate t;
  t.id = IDD_STAMPER_DIALOG;
  t.caption = "Pictora";
  t.x = 0, t.y = 0, t.cx = 275, t.cy = 215;
  // WS_SYSMENU supplies the menu that OnInitDialog extends, and the minimise box depends on it
  // too. There is no sizing border, so the fixed positions below need no resize handling.
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_3DLOOK |
            DS_SHELLFONT;
  // Gives the window a taskbar button of its own.
  t.ex_style = WS_EX_APPWINDOW;
  // Dialog units are derived from the font, so another face or size rescales every position and
  // size in the template.
  t.font_face = "MS Shell Dlg";
  t.font_points = 9;
  // The anchor cells 1023 to 1031 form one group, closed by the WS_GROUP on 1044; without it the
  // group would run on. The anchor grid and the exact fields share one area: frame 1036 covers x
  // 82 to 119 and y 103 to 140, the X edit x 82 to 122 and y 107 to 119, so only one set can be
  // shown at a time. The up-down controls' 0, 0, 6, 6 is a placeholder, as their style places them
  // at the buddy. The "Static" captions of the counters last until OnInitDialog writes the
  // numbers.
  t.items = {
      {IDC_SOURCE_EDIT, K::kEdit, "", 62, 9, 169, 12, kEditStyle},
      {IDC_BROWSE_SOURCE, K::kPushButton, {"选择...", "Pick..."}, 234, 9, 31, 12, WS_TABSTOP},
      {IDC_TARGET_EDIT, K::kEdit, "", 62, 28, 169, 12, kEditStyle},
      {IDC_BROWSE_TARGET, K::kPushButton, {"选择...", "Pick..."}, 234, 28, 31, 12, WS_TABSTOP},
      {IDC_TEXT_MODE, K::kAutoRadioButton, {"文字水印:", "Text:"}, 10, 47, 46, 10, kRadio | WS_GROUP | WS_TABSTOP},
      {IDC_IMAGE_MODE, K::kAutoRadioButton, {"图片水印:", "Picture:"}, 10, 67, 46, 10, kRadio | WS_TABSTOP},
      {IDC_OVERLAY_TEXT, K::kEdit, "", 62, 47, 169, 12, kEditStyle | WS_GROUP},
      {IDC_CHOOSE_FONT, K::kPushButton, {"字体...", "Font..."}, 234, 47, 31, 12, WS_TABSTOP},
      {IDC_OVERLAY_IMAGE, K::kEdit, "", 62, 66, 169, 12, kEditStyle},
      {IDC_CHOOSE_IMAGE, K::kPushButton, {"选择...", "Pick..."}, 234, 66, 31, 12, WS_TABSTOP},
      {IDC_STATIC, K::kGroupBox, {"水印位置", "Position"}, 16, 86, 118, 65, BS_GROUPBOX},
      {IDC_COARSE, K::kAutoRadioButton, {"粗略位置", "Anchor"}, 21, 103, 43, 10, kRadio | WS_GROUP},
      {IDC_EXACT, K::kAutoRadioButton, {"精确位置", "Exact"}, 21, 117, 43, 10, kRadio},
      {IDC_TILE, K::kAutoRadioButton, {"平铺", "Tile"}, 21, 131, 30, 10, kRadio},
      {1032, K::kStatic, "", 94, 105, 1, 33, WS_GROUP | SS_ETCHEDVERT | SS_CENTERIMAGE},
      {1033, K::kStatic, "", 107, 105, 1, 33, SS_ETCHEDVERT | SS_CENTERIMAGE},
      {1034, K::kStatic, "", 84, 115, 33, 1, SS_ETCHEDHORZ | SS_CENTERIMAGE},
      {1035, K::kStatic, "", 84, 127, 33, 1, SS_ETCHEDHORZ | SS_CENTERIMAGE},
      {1036, K::kStatic, "", 82, 103, 37, 37, SS_ETCHEDFRAME},
      {1023, K::kAutoRadioButton, "", 85, 106, 8, 8, kRadio | WS_GROUP},
      {1024, K::kAutoRadioButton, "", 97, 106, 8, 8, kRadio},
      {1025, K::kAutoRadioButton, "", 110, 106, 8, 8, kRadio},
      {1026, K::kAutoRadioButton, "", 85, 118, 8, 8, kRadio},
      {1027, K::kAutoRadioButton, "", 97, 118, 8, 8, kRadio},
      {1028, K::kAutoRadioButton, "", 110, 118, 8, 8, kRadio},
      {1029, K::kAutoRadioButton, "", 85, 129, 8, 8, kRadio},
      {1030, K::kAutoRadioButton, "", 97, 129, 8, 8, kRadio},
      {1031, K::kAutoRadioButton, "", 110, 129, 8, 8, kRadio},
      {1044, K::kStatic, "X:", 70, 109, 10, 10, WS_GROUP},
      {IDC_EXACT_X, K::kEdit, "", 82, 107, 40, 12, kEditStyle | WS_GROUP, WS_EX_CLIENTEDGE},
      {IDC_SPIN_X, K::kUpDown, "", 0, 0, 6, 6, kSpinStyle},
      {1045, K::kStatic, "Y:", 70, 125, 10, 10, WS_GROUP},
      {IDC_EXACT_Y, K::kEdit, "", 82, 124, 40, 12, kEditStyle},
      {IDC_SPIN_Y, K::kUpDown, "", 0, 0, 6, 6, kSpinStyle},
      {1048, K::kStatic, {"旋转角度:", "Angle:"}, 155, 92, 31, 8, WS_GROUP},
      {IDC_ANGLE, K::kEdit, "", 191, 90, 40, 12, kEditStyle | ES_NUMBER},
      {IDC_SPIN_ANGLE, K::kUpDown, "", 0, 0, 6, 6, kSpinStyle},
      {IDC_STATIC, K::kStatic, {"透明度:", "Fade:"}, 154, 111, 24, 9, WS_GROUP},
      {IDC_TRANSPARENCY_LABEL, K::kStatic, "", 191, 111, 40, 9, WS_GROUP | SS_CENTER | SS_SUNKEN},
      {IDC_TRANSPARENCY, K::kTrackbar, "", 136, 130, 130, 14, WS_TABSTOP | TBS_HORZ | TBS_NOTICKS | TBS_TOP},
      {IDC_RESCAN, K::kAutoCheckBox, {"每次都重新搜索", "Always rescan"}, 8, 189, 64, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
      {IDC_OPEN_WHEN_DONE, K::kAutoCheckBox, {"添加完毕后打开文件夹", "Open folder at end"}, 8, 200, 85, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
      {IDC_RUN, K::kDefPushButton, {"添加水印(&A)", "&Add stamp"}, 102, 192, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
      {IDOK, K::kPushButton, {"退出程序(&E)", "&Exit"}, 160, 192, 50, 14, WS_TABSTOP},
      {IDC_VIEW_HELP, K::kPushButton, {"查看帮助(&H)", "&Help"}, 218, 192, 50, 14, WS_TABSTOP},
      {IDC_STATIC, K::kStatic, "", 3, 185, 270, 4, SS_ETCHEDHORZ},
      {IDC_SOURCE_LABEL, K::kStatic, {"图片所在文件夹:", "Pictures in:"}, 8, 11, 51, 8, WS_GROUP},
      {IDC_STATIC, K::kStatic, {"修改后保存位置:", "Save in:"}, 8, 29, 51, 8, WS_GROUP},
      {IDC_STATIC, K::kStatic, {"转换进度:", "Status:"}, 8, 160, 31, 8, WS_GROUP},
      {IDC_PROGRESS, K::kProgress, "", 42, 161, 222, 8, WS_BORDER},
      {IDC_SCAN_CAPTION, K::kStatic, kTotalCaption, 13, 173, 77, 8, WS_GROUP | SS_RIGHT},
      {IDC_FOUND_COUNT, K::kStatic, "Static", 95, 173, 19, 8, WS_GROUP},
      {IDC_STATIC, K::kStatic, {"成功:", "OK:"}, 138, 173, 17, 8, WS_GROUP},
      {IDC_STAMPED_COUNT, K::kStatic, "Static", 159, 173, 19, 8, WS_GROUP},
      {IDC_STATIC, K::kStatic, {"失败:", "Fail:"}, 203, 173, 17, 8, WS_GROUP},
      {IDC_FAILED_COUNT, K::kStatic, "Static", 223, 173, 19, 8, WS_GROUP},
  };
  return t;
}

DialogTemplate MakeAboutTemplate() {
  DialogTemplate t;
  t.id = IDD_ABOUTBOX;
  t.caption = {"关于 Pictora", "About Pictora"};
  t.x = 0, t.y = 0, t.cx = 235, t.cy = 86;
  // Not visible in the template: the dialog shows itself once initialised.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
  t.font_face = "MS Shell Dlg";
  t.font_points = 9;
  // "#128" names an icon by its resource number, so it must match the id under which the
  // application icon is registered. IDOK is the default button, so Enter closes the box.
  t.items = {
      {IDC_STATIC, K::kStatic, "#128", 11, 17, 20, 20, SS_ICON},
      {IDC_STATIC, K::kStatic, "Pictora      V1.0", 40, 10, 119, 8, WS_GROUP | SS_NOPREFIX},
      {IDC_STATIC, K::kStatic, {"版权所有 (C) 2026 Pictora 开发组，保留所有权利。",
       "(C) 2026 the Pictora team. All rights reserved."}, 40, 65, 175, 8, WS_GROUP},
      {IDOK, K::kDefPushButton, {"关闭", "Close"}, 178, 7, 50, 16, WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
      {IDC_STATIC, K::kStatic, {"作者：Pictora 开发组", "Author: the Pictora team"}, 40, 21, 119, 8, WS_GROUP},
      {IDC_STATIC, K::kStatic, "2005 -11 - 1", 40, 54, 119, 8, WS_GROUP | SS_LEFTNOWORDWRAP},
      {IDC_STATIC, K::kStatic, {"联系：pictora@example.org", "Contact: pictora@example.org"}, 40, 43, 119, 8, WS_GROUP},
      {IDC_STATIC, K::kStatic, {"单位：Pictora 项目", "Organisation: the Pictora project"}, 40, 32, 119, 8, WS_GROUP},
      {IDC_HELP_DOCUMENT, K::kPushButton, {"帮助文档", "Help file"}, 178, 27, 50, 16, WS_GROUP | WS_TABSTOP},
  };
  return t;
}

}  // namespace

// The local static is initialised once even when threads race for the first call, and the returned
// reference stays valid until the program exits.
const DialogTemplate& StamperDialogTemplate() {
  static const DialogTemplate kTemplate = MakeStamperTemplate();
  return kTemplate;
}

const DialogTemplate& AboutDialogTemplate() {
  static const DialogTemplate kTemplate = MakeAboutTemplate();
  return kTemplate;
}

// The list is kept by hand: a text added to the header is missed by the language check until it is
// added here as well.
std::vector<shell::UiText> UiTexts() {
  return {kAboutMenuText, kHelpMenuText, kSourceTitle,   kTargetTitle,
          kFilterFailedText, kOpaqueLabel, kInvisibleLabel};
}

HICON LoadApplicationIcon() {
  // Embedded from data/pictora.png (made by scripts/make_icon.py) as a Qt resource.
  return HICON(QStringLiteral(":/pictora/pictora.png"));
}

void RegisterStamperResources() {
  static std::once_flag once;
  // Concurrent callers wait here until the first one has finished, so none returns with the
  // resources half registered. If a registration throws, the flag stays unset and the next call
  // tries again.
  std::call_once(once, [] {
    framework::RegisterDialogTemplate(StamperDialogTemplate());
    framework::RegisterDialogTemplate(AboutDialogTemplate());
    // OnInitDialog loads this string for the last system menu entry and leaves the entry out when
    // the text comes back empty.
    framework::RegisterStringResource(IDS_ABOUTBOX, kAboutMenuText);
    framework::RegisterIconResource(IDR_MAINFRAME, LoadApplicationIcon());
  });
}
