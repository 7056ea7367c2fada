// A mend for text labels whose line is taller than the label: a line that mixes Latin and
// Chinese takes its height from the Chinese fallback face, which is taller than the dialog font
// the dialog units are measured with, so descenders ("p", "g") would be cut off.
#pragma once

class CWnd;

// Grows every text label of `dialog` that is too low for its text to the height its text needs,
// keeping its top-left corner and width. Labels that fit are left alone.
void GrowLabelsToTheirText(CWnd& dialog);
