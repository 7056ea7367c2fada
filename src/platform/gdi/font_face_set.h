// The faces one font draws with: the face fontconfig matched for its description, then fallback
// faces for characters that face lacks, each with what is needed to size and embolden it, and
// the primary face's metrics at the font's size. Immutable once built and shared between the
// fonts of the same description, so it may be read from any thread. Internal to the drawing layer.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/types.h"

namespace gdi {

struct CharSetDeleter {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;

// One installed face: its file, its index inside a collection, the characters it covers, and
// whether the requested weight or slant must be synthesised because the face lacks it.
struct FaceEntry {
  std::string file;
  int index = 0;
  std::string family;
  CharSetPtr charset;
  bool synthetic_bold = false;
  bool synthetic_italic = false;

  bool HasChar(char32_t c) const { return charset && FcCharSetHasChar(charset.get(), c); }
};

// Metrics of the primary face, in pixels at the font's size. Positions are measured downward
// from the top of the text cell.
struct CellMetrics {
  int ascent = 0;   // top of the cell to the baseline
  int descent = 0;  // baseline to the bottom of the cell
  double underline_top = 0, underline_thickness = 1;
  double strikeout_top = 0, strikeout_thickness = 1;
};

class FontFaceSet {
 public:
  // Matches `description` (face name, weight, italic) and sizes it (height, width). Never fails:
  // with no usable face installed the set is empty and text measures and draws as nothing.
  explicit FontFaceSet(const LOGFONT& description);
  FontFaceSet(const FontFaceSet&) = delete;
  FontFaceSet& operator=(const FontFaceSet&) = delete;

  // A number no other face set of this process carries; caches key on it.
  std::uint64_t Id() const { return id_; }
  // faces[0] is the matched face, the rest are fallbacks in order of preference.
  const std::vector<FaceEntry>& Faces() const { return faces_; }
  // Index of the first face that has `c`, or 0 (the matched face draws its missing-glyph sign).
  int FaceFor(char32_t c) const;
  const std::string& MatchedFamily() const { return matched_family_; }

  // Em size in pixels across and down, as FreeType is sized with; they differ when the
  // description asks for a width of its own.
  double EmX() const { return em_x_; }
  double EmY() const { return em_y_; }
  const CellMetrics& Metrics() const { return metrics_; }
  bool Underline() const { return underline_; }
  bool StrikeOut() const { return strike_out_; }
  // How far synthetic bold widens outlines, in pixels; glyphs of a synthetic-bold face advance
  // by that much more.
  double EmboldenStrength() const { return em_y_ / 24.0; }

 private:
  void Size(const LOGFONT& description);

  std::uint64_t id_;
  std::vector<FaceEntry> faces_;
  std::string matched_family_;
  double em_x_ = 16, em_y_ = 16;
  CellMetrics metrics_;
  bool underline_ = false, strike_out_ = false;
};

// The face set for `description`, from a small cache of recent descriptions (escapement and
// orientation play no part). Thread-safe; never null.
std::shared_ptr<const FontFaceSet> AcquireFaceSet(const LOGFONT& description);

}  // namespace gdi
