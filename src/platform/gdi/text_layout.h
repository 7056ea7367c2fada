// Laying out a line of text: the characters split into runs by the face that has them and by
// their direction, each run shaped by HarfBuzz, the runs put in their visual order (the Unicode
// bidirectional algorithm, through FriBidi) and the glyphs placed along one baseline from left to
// right. Internal to the drawing layer.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/font_face_set.h"

namespace gdi {

struct PlacedGlyph {
  int face = 0;          // index into FontFaceSet::Faces()
  unsigned glyph = 0;    // glyph index in that face
  double x = 0, y = 0;   // origin in pixels from the top-left of the text cell, y downward
  unsigned cluster = 0;  // index in the text of the first character the glyph draws
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  double advance = 0;  // sum of the advances in pixels, unrounded
};

// Lays out `text` in `faces` at their size, on the calling thread's FreeType faces. Characters
// no face has take the matched face's missing-glyph sign; faces that fail to open are passed by.
// The paragraph's direction is that of its first strong character (left to right when it has
// none); right-to-left runs are shaped right to left, and the glyphs come out in visual order.
// A text without right-to-left characters is laid out exactly as plain left-to-right text.
TextLayout LayOutText(const FontFaceSet& faces, std::u32string_view text);

}  // namespace gdi
