// FreeType faces for the calling thread. An FT_Face may only be used by one thread at a time, so
// each thread opens its own FT_Library and its own face of each font file it draws with; no lock
// is taken while shaping or rasterising. The faces close when the thread ends. Internal to the
// drawing layer.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "platform/gdi/font_face_set.h"

namespace gdi {

// A face opened by this thread, with its HarfBuzz font (bound to the FreeType face).
struct ThreadFace {
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  FT_F26Dot6 width = 0, height = 0;  // the size last set
};

// This thread's FreeType library; null when FreeType cannot start.
FT_Library ThreadLibrary();

// This thread's face for `entry`, unsized; null when the file cannot be opened or is not a
// scalable face. Valid until the thread ends.
ThreadFace* FaceForThread(const FaceEntry& entry);

// Sizes the face to an em of `em_x` × `em_y` pixels (cheap when already so sized) and tells
// its HarfBuzz font. False when FreeType refuses the size.
bool SetThreadFaceSize(ThreadFace& face, double em_x, double em_y);

// Glyph outlines are loaded without hinting, so advances and shapes scale linearly and a turned
// text is the unturned one turned; rendering is anti-aliased grey.
inline constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

}  // namespace gdi
