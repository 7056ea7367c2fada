// Rasterising a laid-out line of text into an 8-bit coverage mask in device space: each glyph
// outline (emboldened or sheared where the face lacks the weight or slant) and the underline and
// strike-out bars are mapped through one linear transform (the escapement's turn, and the world
// transform where one applies) and rendered anti-aliased by FreeType. Internal to the drawing layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/font_face_set.h"
#include "platform/gdi/text_layout.h"
#include "platform/gdi/types.h"

namespace gdi {

// Maps a point (u, v) of the text cell (pixels, v downward) to a device offset
// (xx·u + xy·v, yx·u + yy·v), also v downward.
struct Affine {
  double xx = 1, xy = 0, yx = 0, yy = 1;
};

// Coverage over device pixels, placed relative to an integer reference pixel: mask pixel (u, v)
// lies on (reference + left + u, reference + top + v). Rows of `pixels` are `width` bytes.
struct CoverageMask {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  // Rectangles of rows [top, top + rows) and columns [first, end) that together hold all the
  // coverage; painting them skips the empty corners of a turned text's box.
  struct Band {
    int top = 0, rows = 0, first = 0, end = 0;
  };
  std::vector<Band> bands;

  bool Empty() const { return width <= 0 || height <= 0; }
};

// Where a text reference point at fractional offset (fx, fy) from its integer pixel may put ink,
// relative to that pixel: a generous box around the turned text cell, grown by the effect's
// outline and blur. Never smaller than the ink.
RECT TextInkBounds(const FontFaceSet& faces, const TextLayout& layout, const Affine& transform,
                   double fx, double fy, const TextEffect& effect);

// Renders the text's coverage over `area` (relative to the integer reference pixel, as above)
// into a fresh mask of that size, with `effect` (values already held to their range) applied.
// Glyphs that cannot reach the area are not loaded.
CoverageMask RenderTextCoverage(const FontFaceSet& faces, const TextLayout& layout,
                                const Affine& transform, double fx, double fy, const RECT& area,
                                const TextEffect& effect);

// Renders the turned text cell, `width` × `height` pixels from the reference point, over `area`.
CoverageMask RenderCellCoverage(double width, double height, const Affine& transform, double fx,
                                double fy, const RECT& area);

// Shrinks the mask to the rows and columns that hold coverage and splits it into bands: as few
// as keep the painted area close to the inked rows' spans, since each band costs one call to
// the painter and each pixel in it a look.
void CropToInk(CoverageMask* mask);

}  // namespace gdi
