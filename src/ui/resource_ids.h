// The identifiers of Pictora's resources and of the main window's and About box's controls.
#pragma once

// Dialog templates, strings and icons.
inline constexpr int IDD_ABOUTBOX = 100;         // the About box
inline constexpr int IDS_ABOUTBOX = 101;         // the system-menu entry "关于 Pictora(&A)..."
inline constexpr int IDD_STAMPER_DIALOG = 102;   // the main window
inline constexpr int IDR_MAINFRAME = 128;        // the application icon, 64x64, 256 colours

// The system-menu command that opens the About box (low four bits clear, below 0xF000).
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// The system-menu command that opens the preview window (F5 does the same).
inline constexpr unsigned IDM_PREVIEW = 0x0020;
// The system-menu command that opens the help text, beside the About entry.
inline constexpr unsigned IDM_HELPDOC = 0x0030;

// Main window controls.
inline constexpr int IDC_SOURCE_EDIT = 1006;
inline constexpr int IDC_BROWSE_SOURCE = 1007;
inline constexpr int IDC_TARGET_EDIT = 1008;
inline constexpr int IDC_PROGRESS = 1009;
inline constexpr int IDC_BROWSE_TARGET = 1010;
inline constexpr int IDC_TRANSPARENCY = 1011;
inline constexpr int IDC_OVERLAY_TEXT = 1012;
inline constexpr int IDC_CHOOSE_FONT = 1013;
inline constexpr int IDC_TRANSPARENCY_LABEL = 1014;
inline constexpr int IDC_RUN = 1015;
inline constexpr int IDC_VIEW_HELP = 1016;
inline constexpr int IDC_TEXT_MODE = 1018;
inline constexpr int IDC_IMAGE_MODE = 1019;
inline constexpr int IDC_OVERLAY_IMAGE = 1020;
inline constexpr int IDC_CHOOSE_IMAGE = 1021;
inline constexpr int IDC_SOURCE_LABEL = 1022;
inline constexpr int IDC_ANCHOR_FIRST = 1023;    // top-left cell; the cells run to 1031
inline constexpr int IDC_ANCHOR_CENTRE = 1027;
inline constexpr int IDC_ANCHOR_LAST = 1031;     // bottom-right cell
inline constexpr int IDC_GRID_FIRST = 1023;      // the anchor grid: cells, lines and frame
inline constexpr int IDC_GRID_LAST = 1036;
inline constexpr int IDC_COARSE = 1037;
inline constexpr int IDC_EXACT = 1038;
inline constexpr int IDC_TILE = 1039;
inline constexpr int IDC_EXACT_X = 1040;
inline constexpr int IDC_EXACT_Y = 1041;
inline constexpr int IDC_SPIN_Y = 1042;
inline constexpr int IDC_SPIN_X = 1043;
inline constexpr int IDC_EXACT_FIRST = 1040;     // the exact-position controls run to 1045
inline constexpr int IDC_EXACT_LAST = 1045;
inline constexpr int IDC_ANGLE = 1046;
inline constexpr int IDC_SPIN_ANGLE = 1047;
inline constexpr int IDC_ANGLE_FIRST = 1046;     // the angle controls run to 1048
inline constexpr int IDC_ANGLE_LAST = 1048;
inline constexpr int IDC_FOUND_COUNT = 1053;
inline constexpr int IDC_STAMPED_COUNT = 1054;
inline constexpr int IDC_FAILED_COUNT = 1055;
inline constexpr int IDC_SCAN_CAPTION = 1056;
inline constexpr int IDC_OPEN_WHEN_DONE = 1057;
inline constexpr int IDC_RESCAN = 1058;

// About box: button 2 carries the cancel id and opens the help text.
inline constexpr int IDC_HELP_DOCUMENT = 2;
