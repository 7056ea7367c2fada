// An ink layer: a section that stands for a copy of another one (its picture) but holds the
// picture's pixels only where it has been drawn on. Text drawn onto a whole-picture layer and
// blended back then costs a copy and a blend of the inked blocks, not of the whole picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/objects.h"

namespace gdi {

// Rows are followed in blocks of this many pixels.
inline constexpr int kInkBlockPixels = 16;

struct InkLayerState {
  HBITMAP picture;                    // the section the layer stands for
  int blocks_per_row = 0;
  std::vector<std::uint8_t> copied;   // per row from the top, per block: 1 once copied in
};

// Whether a layer can stand for `picture`: 24-bit sections, and 32-bit ones in plain BGR order.
// For those, blending a pixel onto an equal one gives it back unchanged, so blocks never drawn
// on need no blend.
bool InkLayerFits(const DibSection& picture);

// Makes `layer` stand for a copy of `picture`. Both must have the same width, height, depth,
// compression, masks, row order, row bytes and alpha use, and InkLayerFits(picture). The layer's
// pixels are taken as unwritten: text output copies each block of a row in from the picture just
// before it first paints there, and AlphaBlend of the layer onto the picture at the same place,
// unturned with a constant alpha, mixes only the copied blocks. Any other blend from or onto the
// layer copies the remaining blocks first and leaves an ordinary section. Nothing else may read
// the layer's pixels while it is one. False, with the layer unchanged, when the two differ.
bool AttachInkLayer(DibSection& layer, const HBITMAP& picture);

// Internal to the drawing layer.
namespace ink {

// Copies in the blocks of row `y` (from the top) that meet columns [x0, x1) and are not yet
// copied. The span must lie inside the layer.
void PrepareRow(DibSection& layer, InkLayerState& state, int y, int x0, int x1);

// Copies in every block not yet copied and makes the layer an ordinary section.
void Fill(DibSection& layer);

// AlphaBlend's constant-alpha blend of `area` of the layer onto its own picture at the same
// place, over the copied blocks only (clipped to both).
void BlendOntoPicture(DibSection& layer, const RECT& area, std::uint8_t alpha);

}  // namespace ink
}  // namespace gdi
