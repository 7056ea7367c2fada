// A small dialog for the framework's tests: one control of each kind, members bound by the
// data exchange in a fixed order, and a record of the handlers that ran.
#pragma once

#include "platform/framework/afxwin.h"

#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace framework_test {

inline constexpr int kIdName = 101;       // edit, string
inline constexpr int kIdAngle = 103;      // edit ES_NUMBER, double, with up-down 104
inline constexpr int kIdAngleSpin = 104;
inline constexpr int kIdCount = 102;      // edit, int
inline constexpr int kIdX = 105;          // edit, int, with up-down 106 (thousands separators)
inline constexpr int kIdXSpin = 106;
inline constexpr int kIdKindA = 110;      // radio group 110..112
inline constexpr int kIdKindB = 111;
inline constexpr int kIdKindC = 112;
inline constexpr int kIdOption = 120;     // check box
inline constexpr int kIdModeA = 130;      // radio group 130..131
inline constexpr int kIdModeB = 131;
inline constexpr int kIdStrength = 140;   // trackbar
inline constexpr int kIdProgress = 150;
inline constexpr int kIdLabel = 160;      // centred sunken static
inline constexpr int kIdIcon = 170;       // SS_ICON static showing icon resource 4321
inline constexpr UINT kIconResource = 4321;
inline constexpr int kIdRun = 200;        // default push button "运行(&R)"
inline constexpr int kIdHelp = 2;         // push button with the cancel id "帮助(&H)"

inline const DialogTemplate& TestTemplate() {
  static const DialogTemplate tmpl{
      9001, "测试对话框", 0, 0, 200, 150,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SHELLFONT,
      WS_EX_APPWINDOW, "MS Shell Dlg", 9,
      {
          {IDC_STATIC, ControlKind::kStatic, "名称(&N):", 5, 7, 40, 8, WS_GROUP},
          {kIdName, ControlKind::kEdit, "", 50, 5, 100, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
          {kIdAngle, ControlKind::kEdit, "", 50, 20, 40, 12, WS_BORDER | WS_TABSTOP | ES_NUMBER},
          {kIdAngleSpin, ControlKind::kUpDown, "", 0, 0, 6, 6,
           UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
          {kIdCount, ControlKind::kEdit, "", 100, 20, 40, 12, WS_BORDER | WS_TABSTOP},
          {kIdX, ControlKind::kEdit, "", 150, 20, 45, 12, WS_BORDER | WS_TABSTOP},
          {kIdXSpin, ControlKind::kUpDown, "", 0, 0, 6, 6,
           UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
          {IDC_STATIC, ControlKind::kGroupBox, "种类", 5, 35, 90, 45, 0},
          {kIdKindA, ControlKind::kAutoRadioButton, "甲(&A)", 10, 45, 40, 10, WS_GROUP | WS_TABSTOP},
          {kIdKindB, ControlKind::kAutoRadioButton, "乙(&B)", 10, 55, 40, 10, 0},
          {kIdKindC, ControlKind::kAutoRadioButton, "丙(&C)", 10, 65, 40, 10, 0},
          {kIdOption, ControlKind::kAutoCheckBox, "选项(&O)", 100, 45, 60, 10, WS_GROUP | WS_TABSTOP},
          {kIdModeA, ControlKind::kAutoRadioButton, "模式一", 100, 57, 40, 10, WS_GROUP},
          {kIdModeB, ControlKind::kAutoRadioButton, "模式二", 100, 67, 40, 10, 0},
          {kIdStrength, ControlKind::kTrackbar, "", 5, 85, 130, 14, WS_GROUP | WS_TABSTOP | TBS_NOTICKS | TBS_TOP},
          {kIdProgress, ControlKind::kProgress, "", 5, 102, 130, 8, WS_BORDER},
          {kIdLabel, ControlKind::kStatic, "Static", 140, 87, 40, 9, WS_GROUP | SS_CENTER | SS_SUNKEN},
          {IDC_STATIC, ControlKind::kStatic, "", 3, 115, 194, 4, SS_ETCHEDHORZ},
          {kIdIcon, ControlKind::kStatic, "#4321", 160, 100, 20, 20, SS_ICON},
          {kIdRun, ControlKind::kDefPushButton, "运行(&R)", 10, 125, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
          {IDOK, ControlKind::kPushButton, "退出(&E)", 70, 125, 50, 14, WS_TABSTOP},
          {kIdHelp, ControlKind::kPushButton, "帮助(&H)", 130, 125, 50, 14, WS_TABSTOP},
      }};
  return tmpl;
}

// The dialog: members as a window of the program holds them, handlers that record.
class TestDialog : public CDialog {
 public:
  explicit TestDialog(bool take_cancel_id = false) : CDialog(TestTemplate()) {
    MapCommand(kIdRun, [this] { commands.push_back(kIdRun); });
    MapCommandRange(kIdKindA, kIdKindC, [this](UINT id) { commands.push_back(static_cast<int>(id)); });
    if (take_cancel_id) MapCommand(kIdHelp, [this] { commands.push_back(kIdHelp); });
  }

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kIdName, name);
    DDX_Text(pDX, kIdAngle, angle);
    DDX_Text(pDX, kIdCount, count);
    DDX_Text(pDX, kIdX, x);
    DDX_Radio(pDX, kIdKindA, kind);
    DDX_Check(pDX, kIdOption, option);
    DDX_Radio(pDX, kIdModeA, mode);
    DDX_Slider(pDX, kIdStrength, strength);
  }

  BOOL OnInitDialog() override {
    // The slider's range must exist before the exchange puts the position in.
    static_cast<CSliderCtrl*>(GetDlgItem(kIdStrength))->SetRange(0, 100);
    return CDialog::OnInitDialog();
  }

  void OnHScroll(UINT code, UINT pos, CWnd* bar) override {
    scrolls.push_back({code, pos, static_cast<CSliderCtrl*>(bar)->GetPos()});
  }

  void OnSysCommand(UINT id, LPARAM lparam) override {
    sys_commands.push_back(id);
    sys_command_positions.push_back(lparam);
    if ((id & 0xFFF0) == 0x10) return;  // the window's own entry
    CDialog::OnSysCommand(id, lparam);
  }

  void OnDestroy() override {
    destroyed_with_controls = GetSafeHwnd() != nullptr && GetDlgItem(kIdName) != nullptr;
    CDialog::OnDestroy();
  }

  struct Scroll {
    UINT code;
    UINT pos;
    int read_pos;  // GetPos() inside the handler
  };

  std::string name = "初值";
  double angle = 0.0;
  int count = 7;
  int x = 0;
  int kind = 1;
  int option = 1;
  int mode = 0;
  int strength = 60;
  std::vector<int> commands;
  std::vector<Scroll> scrolls;
  std::vector<UINT> sys_commands;
  std::vector<LPARAM> sys_command_positions;
  bool destroyed_with_controls = false;
};

// The Qt widget of control `id` as type W.
template <class W = QWidget>
W* WidgetOf(CWnd& dialog, int id) {
  CWnd* control = dialog.GetDlgItem(id);
  return control ? qobject_cast<W*>(control->GetSafeHwnd()) : nullptr;
}

// Makes the dialog's window the active one, as a click on it would, so that keyboard
// shortcuts (mnemonics, Alt+Space) and focus work under the offscreen platform.
inline void Activate(CWnd& dialog) {
  QWidget* window = dialog.GetSafeHwnd();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  QCoreApplication::processEvents();
}

}  // namespace framework_test
