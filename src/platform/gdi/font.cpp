// Font objects: a description, and the faces matched for it on first use.
#include "platform/gdi/font.h"

#include <cmath>
#include <cstring>

#include "platform/gdi/font_face_set.h"

namespace gdi {

// The drawing layer's access to a font object's private state.
class FontAccess {
 public:
  static bool Release(FontObject& font) {
    if (font.selected_into_) return false;
    font.deleted_ = true;
    return true;
  }
};

FontObject::FontObject(const LOGFONT& description) : description_(description) {
  // The face name is a C string of at most LF_FACESIZE - 1 characters.
  description_.lfFaceName[LF_FACESIZE - 1] = '\0';
}

FontObject::~FontObject() = default;

const FontFaceSet& FontObject::Faces() const {
  std::call_once(faces_once_, [this] { faces_ = AcquireFaceSet(description_); });
  return *faces_;
}

std::string FontObject::MatchedFamily() const { return Faces().MatchedFamily(); }

HFONT CreateFontIndirect(const LOGFONT& description) { return std::make_shared<FontObject>(description); }

HFONT CreatePointFont(int tenths_of_point, const char* face_name) {
  LOGFONT description;
  // 720 tenths of a point make an inch of 96 pixels; the negative height asks for the em.
  description.lfHeight = -static_cast<std::int32_t>(std::lround(tenths_of_point * 96.0 / 720.0));
  description.lfCharSet = DEFAULT_CHARSET;
  if (face_name) std::strncpy(description.lfFaceName, face_name, LF_FACESIZE - 1);
  return CreateFontIndirect(description);
}

int GetObject(const HFONT& font, int size, LOGFONT* out) {
  if (!font || !out || size != static_cast<int>(sizeof(LOGFONT)) || font->Deleted()) return 0;
  *out = font->Description();
  return static_cast<int>(sizeof(LOGFONT));
}

// The faces stay with the object while handles remain (a context may still hold it for its
// restore); deleting marks the object so that it can no longer be selected.
bool DeleteObject(const HFONT& font) {
  if (!font || font->Deleted()) return false;
  return FontAccess::Release(*font);
}

}  // namespace gdi
