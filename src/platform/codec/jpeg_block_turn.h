// Turning a JPEG picture upright in its coefficients, without decoding: each block moved to its
// place in the upright picture and its coefficients transposed and sign-flipped as the pixels
// would be. Exact where every block stays whole, that is where no partial MCU at the right or
// bottom edge would come to lie at the left or top. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace codec {

// An EXIF orientation as three steps, in this order: exchange rows and columns, then mirror
// left-right, then mirror top-bottom (all none for orientation 1 and for values outside 2-8).
struct JpegTurn {
  bool transpose = false;
  bool flip_h = false;
  bool flip_v = false;
  bool Any() const { return transpose || flip_h || flip_v; }
};
JpegTurn TurnOf(int orientation);

// The blocks of one component: its rows of blocks, each `across` blocks long (the MCU-rounded
// width libjpeg's arrays have).
struct BlockPlane {
  std::vector<JBLOCKROW> rows;
  JDIMENSION across = 0;
};

// Fills `upright` from `stored` (the same component before the turn; its plane as wide as
// `upright` is tall when `turn` transposes). A mirrored direction must hold whole MCUs.
void TurnBlocks(const BlockPlane& stored, const JpegTurn& turn, BlockPlane* upright);

// Transposes a quantisation table (natural order) in place, as a transposed block needs.
void TransposeTable(JQUANT_TBL* table);

}  // namespace codec
