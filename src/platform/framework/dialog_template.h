// Dialog templates: the data a dialog is built from, a table of controls in template order with
// their ids, kinds, captions, rectangles in dialog units and styles.
//
// Dialog units: a horizontal unit is a quarter of the dialog font's average character width, a
// vertical unit an eighth of its height (see framework::DialogBaseUnits). Template order is the
// order of the Tab key, of radio groups (a group runs from an item with WS_GROUP up to the next
// item with WS_GROUP) and of UDS_AUTOBUDDY (the buddy is the item just before the up-down).
#pragma once

#include "platform/framework/win_types.h"
#include "platform/shell/ui_text.h"

#include <string>
#include <vector>

// A caption of a template in both interface languages: the program's own text and its English
// twin, or one text that reads the same in both (a product name, "X:", an icon reference such
// as "#128", nothing). The dialog shows the form of the interface language when it is built.
struct TemplateCaption {
  constexpr TemplateCaption(const char* same = "") : zh(same), en(same) {}
  constexpr TemplateCaption(const char* zh_text, const char* en_text) : zh(zh_text), en(en_text) {}
  constexpr TemplateCaption(const shell::UiText& text) : zh(text.zh), en(text.en) {}

  // The caption in the interface language (UTF-8).
  const char* Get() const { return shell::InterfaceLanguage() == shell::Language::kEnglish ? en : zh; }

  const char* zh;
  const char* en;
};

// What a template item creates.
enum class ControlKind {
  kNone,             // not a control (a top-level window)
  kEdit,             // single-line edit; ES_NUMBER, ES_AUTOHSCROLL, ES_READONLY honoured
  kPushButton,       // push button; BS_DEFPUSHBUTTON in the style makes it the default button
  kDefPushButton,    // default push button (the same as kPushButton with BS_DEFPUSHBUTTON)
  kAutoRadioButton,  // auto radio button, exclusive within its WS_GROUP group
  kAutoCheckBox,     // auto check box
  kGroupBox,         // group box with its caption as title
  kStatic,           // static: text (SS_LEFT/CENTER/RIGHT/LEFTNOWORDWRAP), SS_ICON, etched lines/frame
  kTrackbar,         // trackbar (horizontal slider); TBS_NOTICKS, TBS_TOP, TBS_BOTH honoured
  kUpDown,           // up-down (spin) control, see CSpinButtonCtrl for its UDS_* styles
  kProgress,         // progress bar
};

// One control of a template. Every item is created as a visible child window (as resource
// compilers add WS_CHILD | WS_VISIBLE); WS_DISABLED creates it disabled.
struct DialogItemTemplate {
  int id = IDC_STATIC;       // control id; IDC_STATIC (-1) for controls nobody addresses
  ControlKind kind = ControlKind::kStatic;
  TemplateCaption caption;   // UTF-8 text; "&X" marks a mnemonic (not for SS_NOPREFIX statics);
                             // for SS_ICON statics "#128" names icon resource 128
  int x = 0, y = 0, cx = 0, cy = 0;  // rectangle in dialog units, relative to the client area
  DWORD style = 0;           // WS_GROUP, WS_TABSTOP, WS_BORDER, WS_DISABLED and the kind's own bits
  DWORD ex_style = 0;        // WS_EX_CLIENTEDGE, WS_EX_STATICEDGE
};

// A whole dialog.
struct DialogTemplate {
  int id = 0;                      // resource id (for RegisterDialogTemplate); 0 when unregistered
  TemplateCaption caption;         // UTF-8 window title
  int x = 0, y = 0, cx = 0, cy = 0;  // position (not used: a dialog opens centred) and
                                   // client size in dialog units
  DWORD style = 0;                 // WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, DS_* ...
  DWORD ex_style = 0;              // WS_EX_APPWINDOW ...
  const char* font_face = "MS Shell Dlg";  // dialog font; Windows faces map to installed ones
  int font_points = 9;             // dialog font size in points
  std::vector<DialogItemTemplate> items;  // controls in template order
};

namespace framework {

// Makes `tmpl` findable by its id for CDialog(UINT id, ...). The template is copied. A second
// registration of the same id replaces the first.
void RegisterDialogTemplate(const DialogTemplate& tmpl);
// The registered template with `id`, or null when none was registered.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace framework
