// The font chooser's sample: a text drawn by the drawing layer itself, so that it shows the face
// the stamp will really be drawn with (the installed face a Windows name such as 隶书 maps to,
// with its fallbacks), in the stamp's colour, over a checker of two greys that white, black and
// any colour stand out on.
#pragma once

#include "platform/gdi/types.h"

#include <QImage>

#include <string>

namespace framework {

struct FontSample {
  QImage picture;      // the text with a margin round it, at the font's own size (null on failure)
  std::string family;  // the installed family the face name was matched to (UTF-8)
};

// Draws `text` (UTF-8) in `font` (its escapement ignored: the sample stands upright) and
// `color`. The picture is as large as the text needs, up to kMaxSampleSide pixels each way
// (a longer text is cut there, never the glyphs' height at any size the chooser offers).
FontSample DrawFontSample(const gdi::LOGFONT& font, gdi::COLORREF color, const std::string& text);

inline constexpr int kMaxSampleSide = 2048;

}  // namespace framework
