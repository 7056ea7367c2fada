// Laying out a line of text: the characters split into runs by the face that has them, each run
// shaped by HarfBuzz, the glyphs placed along one baseline. Internal to the drawing layer.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/font_face_set.h"

namespace gdi {

struct PlacedGlyph {
  int face = 0;          // index into FontFaceSet::Faces()
  unsigned glyph = 0;    // glyph index in that face
  double x = 0, y = 0;   // origin in pixels from the top-left of the text cell, y downward
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  double advance = 0;  // sum of the advances in pixels, unrounded
};

// Lays out `text` in `faces` at their size, on the calling thread's FreeType faces. Characters
// no face has take the matched face's missing-glyph sign; faces that fail to open are passed by.
TextLayout LayOutText(const FontFaceSet& faces, std::u32string_view text);

}  // namespace gdi
