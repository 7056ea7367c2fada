#include "platform/gdi/text_layout.h"

#include <hb.h>

#include <memory>

#include "platform/gdi/thread_faces.h"

namespace gdi {
namespace {

struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

bool IsMark(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);  // joiner, variation selectors
  }
}

// The face of each character: the first face that has it, except that marks and joiners stay
// with the character before them when that face has them too, so a cluster is shaped as one.
std::vector<int> AssignFaces(const FontFaceSet& faces, std::u32string_view text) {
  std::vector<int> assigned(text.size(), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && IsMark(text[i]) && faces.Faces()[assigned[i - 1]].HasChar(text[i])) {
      assigned[i] = assigned[i - 1];
    } else {
      assigned[i] = faces.FaceFor(text[i]);
    }
  }
  return assigned;
}

}  // namespace

TextLayout LayOutText(const FontFaceSet& faces, std::u32string_view text) {
  TextLayout layout;
  if (faces.Faces().empty() || text.empty()) return layout;
  const std::vector<int> assigned = AssignFaces(faces, text);
  std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  const double baseline = faces.Metrics().ascent;
  double pen = 0;

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start + 1;
    while (end < text.size() && assigned[end] == assigned[start]) ++end;
    const int face_index = assigned[start];
    const FaceEntry& entry = faces.Faces()[face_index];
    ThreadFace* face = FaceForThread(entry);
    if (face && SetThreadFaceSize(*face, faces.EmX(), faces.EmY())) {
      hb_buffer_clear_contents(buffer.get());
      // The whole text goes in as context, so shaping at the run's edges sees its neighbours.
      hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()),
                          static_cast<int>(text.size()), static_cast<unsigned>(start),
                          static_cast<int>(end - start));
      hb_buffer_guess_segment_properties(buffer.get());
      hb_shape(face->font, buffer.get(), nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
      const double extra = entry.synthetic_bold ? faces.EmboldenStrength() : 0;
      for (unsigned g = 0; g < count; ++g) {
        // hb-ft positions are in 26.6 pixels.
        PlacedGlyph placed;
        placed.face = face_index;
        placed.glyph = infos[g].codepoint;
        placed.x = pen + positions[g].x_offset / 64.0;
        placed.y = baseline - positions[g].y_offset / 64.0;
        layout.glyphs.push_back(placed);
        pen += positions[g].x_advance / 64.0;
        if (positions[g].x_advance != 0) pen += extra;
      }
    }
    start = end;
  }
  layout.advance = pen;
  return layout;
}

}  // namespace gdi
