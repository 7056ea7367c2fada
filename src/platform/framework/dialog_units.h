// The dialog font and dialog units: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height.
#pragma once

#include <QFont>

namespace framework {

struct BaseUnits {
  int cx = 0;  // average character width in pixels
  int cy = 0;  // character height in pixels
};

// The Qt font for a template's face and size. Windows dialog faces ("MS Shell Dlg", "宋体",
// "Tahoma" ...) map to "DejaVu Sans" with "Noto Sans CJK SC" behind it for Chinese; other
// faces are tried first with the same fallbacks. Sizes are points at 96 dots per inch.
QFont DialogFont(const char* face, int points);
// The Windows rule: cx from the width of "A".."Z" "a".."z" (rounded average of 52 characters),
// cy the font's height (ascent + descent), taken as the height of a line set in the font's
// faces: the tallest ascent plus the deepest descent of its family list, so that a line with
// Chinese in it fits eight vertical units.
BaseUnits DialogBaseUnits(const QFont& font);
// a * b / c rounded half away from zero, as the system's MulDiv.
int MulDiv(int a, int b, int c);
inline int DialogUnitsToPixelsX(int du, const BaseUnits& units) { return MulDiv(du, units.cx, 4); }
inline int DialogUnitsToPixelsY(int du, const BaseUnits& units) { return MulDiv(du, units.cy, 8); }

}  // namespace framework
