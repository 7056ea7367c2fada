// A mend for the anchor grid's shape: the grid is drawn square in dialog units that are twice as
// high as wide, but a dialog font whose line is relatively taller (Chinese faces stand higher
// than Latin ones) stretches it upright.
#pragma once

class CWnd;

// Makes the frame control `frame_id` of `dialog` square (its shorter side, about the same
// centre) and moves and scales the controls `first` to `last` (the cells and lines inside it)
// with it, so the 3 by 3 grid keeps its proportions. Nothing happens when the frame is missing
// or already square.
void SquareAnchorGrid(CWnd& dialog, int frame_id, int first, int last);
