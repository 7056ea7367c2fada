#include "platform/codec/jpeg_block_turn.h"

#include <utility>

namespace codec {

JpegTurn TurnOf(int orientation) {
  switch (orientation) {
    case 2: return {false, true, false};   // mirrored left-right
    case 3: return {false, true, true};    // turned 180 degrees
    case 4: return {false, false, true};   // mirrored top-bottom
    case 5: return {true, false, false};   // transposed
    case 6: return {true, true, false};    // turned 90 degrees clockwise
    case 7: return {true, true, true};     // transversed
    case 8: return {true, false, true};    // turned 90 degrees counterclockwise
    default: return {};
  }
}

void TurnBlocks(const BlockPlane& stored, const JpegTurn& turn, BlockPlane* upright) {
  const std::size_t down = upright->rows.size();
  const JDIMENSION across = upright->across;
  for (std::size_t j = 0; j < down; ++j) {
    // Undo the steps in reverse order to find the stored block of upright block (i, j).
    const std::size_t row = turn.flip_v ? down - 1 - j : j;
    JBLOCKROW out = upright->rows[j];
    for (JDIMENSION i = 0; i < across; ++i) {
      const JDIMENSION column = turn.flip_h ? across - 1 - i : i;
      const JCOEF* in = turn.transpose ? stored.rows[column][row] : stored.rows[row][column];
      JCOEF* block = out[i];
      // Mirroring negates the coefficients of odd frequency in that direction; the
      // coefficient of vertical frequency v and horizontal frequency u lies at v * 8 + u.
      for (int v = 0; v < DCTSIZE; ++v) {
        for (int u = 0; u < DCTSIZE; ++u) {
          const int value = turn.transpose ? in[u * DCTSIZE + v] : in[v * DCTSIZE + u];
          const bool negate = (turn.flip_h && (u & 1)) != (turn.flip_v && (v & 1));
          block[v * DCTSIZE + u] = static_cast<JCOEF>(negate ? -value : value);
        }
      }
    }
  }
}

void TransposeTable(JQUANT_TBL* table) {
  for (int v = 0; v < DCTSIZE; ++v) {
    for (int u = v + 1; u < DCTSIZE; ++u) std::swap(table->quantval[v * DCTSIZE + u], table->quantval[u * DCTSIZE + v]);
  }
}

}  // namespace codec
