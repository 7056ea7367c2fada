// Label boxes that hold their text. A static control's box comes from its template in dialog
// units, which were laid out for the Windows dialog font; set in the faces of this desktop a text
// may need a little more (a Chinese line stands taller than a Latin one, a counter may grow to
// seven digits). The box then grows just enough, from the side its alignment holds fixed, and no
// other control moves.
#pragma once

class QLabel;
class QRect;

namespace framework {

// Remembers `box` (pixels, in the parent's coordinates) as the label's template box: the box it
// keeps at least, whatever text it shows later.
void SetTemplateBox(QLabel* label, const QRect& box);

// Sets the label's geometry to its template box grown to hold its current one-line text: the
// width of the text's advance, the height of its line (the tallest of the faces the text is set
// in), plus the frame. Left-aligned text grows to the right, right-aligned to the left, centred
// text both ways; top-aligned text grows downward, bottom-aligned upward, vertically centred
// both ways. A label without a template box, or showing a picture, is left alone.
void FitLabelToText(QLabel* label);

}  // namespace framework
