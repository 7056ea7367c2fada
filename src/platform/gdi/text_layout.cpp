#include "platform/gdi/text_layout.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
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

// The resolved embedding level of every character of the line (rules P2 to L1), the paragraph
// direction taken from the first strong character. Empty when every level is 0: the line is
// plain left-to-right text.
std::vector<FriBidiLevel> BidiLevels(std::u32string_view text) {
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  std::vector<FriBidiCharType> types(text.size());
  fribidi_get_bidi_types(chars, length, types.data());
  // Most lines hold no right-to-left character, explicit embedding or isolate: nothing can then
  // rise above level 0 and the algorithm need not run.
  const bool any_rtl = std::any_of(types.begin(), types.end(), [](FriBidiCharType type) {
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type);
  });
  if (!any_rtl) return {};
  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
  std::vector<FriBidiLevel> levels(text.size());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0)
    return {};
  // Trailing white space goes back to the paragraph's level (the last part of rule L1).
  const FriBidiLevel highest =
      fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr, nullptr);
  if (highest <= 1) return {};
  return levels;
}

// A stretch of characters [start, end) drawn in one face at one embedding level.
struct Run {
  std::size_t start = 0, end = 0;
  int face = 0;
  int level = 0;
};

// The runs in logical order, cut wherever the face or the level changes.
std::vector<Run> SplitRuns(const std::vector<int>& faces, const std::vector<FriBidiLevel>& levels) {
  std::vector<Run> runs;
  const auto level_at = [&](std::size_t i) { return levels.empty() ? 0 : static_cast<int>(levels[i]); };
  for (std::size_t start = 0; start < faces.size();) {
    std::size_t end = start + 1;
    while (end < faces.size() && faces[end] == faces[start] && level_at(end) == level_at(start)) ++end;
    runs.push_back(Run{start, end, faces[start], level_at(start)});
    start = end;
  }
  return runs;
}

// Rule L2 over whole runs: from the highest level down to the lowest odd one, every maximal
// sequence of runs at that level or above is reversed.
void OrderRunsVisually(std::vector<Run>* runs) {
  int highest = 0, lowest_odd = 1 << 30;
  for (const Run& run : *runs) {
    highest = std::max(highest, run.level);
    if (run.level % 2 == 1) lowest_odd = std::min(lowest_odd, run.level);
  }
  for (int level = highest; level >= lowest_odd; --level) {
    for (auto it = runs->begin(); it != runs->end();) {
      if (it->level < level) {
        ++it;
        continue;
      }
      auto end = it;
      while (end != runs->end() && end->level >= level) ++end;
      std::reverse(it, end);
      it = end;
    }
  }
}

}  // namespace

TextLayout LayOutText(const FontFaceSet& faces, std::u32string_view text) {
  TextLayout layout;
  if (faces.Faces().empty() || text.empty()) return layout;
  const std::vector<FriBidiLevel> levels = BidiLevels(text);
  std::vector<Run> runs = SplitRuns(AssignFaces(faces, text), levels);
  if (!levels.empty()) OrderRunsVisually(&runs);
  std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  const double baseline = faces.Metrics().ascent;
  double pen = 0;

  for (const Run& run : runs) {
    const FaceEntry& entry = faces.Faces()[run.face];
    ThreadFace* face = FaceForThread(entry);
    if (!face || !SetThreadFaceSize(*face, faces.EmX(), faces.EmY())) continue;
    hb_buffer_clear_contents(buffer.get());
    // The whole text goes in as context, so shaping at the run's edges sees its neighbours.
    hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                        static_cast<int>(run.end - run.start));
    // A bidirectional line gives each run the direction of its level; HarfBuzz then hands the
    // glyphs of a right-to-left run over in visual order, mirrored brackets included.
    if (!levels.empty()) hb_buffer_set_direction(buffer.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(face->font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    const double extra = entry.synthetic_bold ? faces.EmboldenStrength() : 0;
    for (unsigned g = 0; g < count; ++g) {
      // hb-ft positions are in 26.6 pixels.
      PlacedGlyph placed;
      placed.face = run.face;
      placed.glyph = infos[g].codepoint;
      placed.cluster = infos[g].cluster;
      placed.x = pen + positions[g].x_offset / 64.0;
      placed.y = baseline - positions[g].y_offset / 64.0;
      layout.glyphs.push_back(placed);
      pen += positions[g].x_advance / 64.0;
      if (positions[g].x_advance != 0) pen += extra;
    }
  }
  layout.advance = pen;
  return layout;
}

}  // namespace gdi
