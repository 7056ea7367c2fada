// Fonts: a LOGFONT description matched to installed faces through fontconfig, with Pictora's own
// alias rules for the common Windows face names (隶书, 宋体, 黑体, 楷体, 仿宋, 微软雅黑,
// "MS Shell Dlg", ...), fallback faces for characters the matched face lacks, shaping with
// HarfBuzz and anti-aliased rasterisation with FreeType.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/objects.h"
#include "platform/gdi/types.h"

namespace gdi {

class FontFaceSet;  // the matched face and its fallbacks; internal, shared between fonts

class FontObject {
 public:
  explicit FontObject(const LOGFONT& description);
  ~FontObject();
  const LOGFONT& Description() const { return description_; }
  // The faces this font draws with; created on first use, thread-safe.
  const FontFaceSet& Faces() const;
  // The family name fontconfig matched for the face name, for tests and diagnostics.
  std::string MatchedFamily() const;
  bool Deleted() const { return deleted_; }
  Dc* SelectedInto() const { return selected_into_; }

 private:
  friend class FontAccess;
  LOGFONT description_;
  mutable std::once_flag faces_once_;
  mutable std::shared_ptr<const FontFaceSet> faces_;
  bool deleted_ = false;
  Dc* selected_into_ = nullptr;
};

// Creates a font from a description. Never null: a face that is not installed is substituted.
HFONT CreateFontIndirect(const LOGFONT& description);

// Creates a font of `tenths_of_point` (360 = 36 pt) for the screen at 96 dpi: lfHeight =
// -(tenths × 96 / 720) rounded, so 360 gives -48; DEFAULT_CHARSET; every other field 0.
HFONT CreatePointFont(int tenths_of_point, const char* face_name);

// Reads a font's description (size sizeof(LOGFONT)); returns the bytes written or 0.
int GetObject(const HFONT& font, int size, LOGFONT* out);

}  // namespace gdi
