// What a stamp holds beyond the overlay itself: the outline and the drop shadow drawn under it,
// the room they take round the overlay's box, and the margin of the anchor cells, all read from
// the settings once per pass.
#pragma once

#include <vector>

#include "engine/stamp_settings.h"
#include "platform/gdi/types.h"

// The largest outline width and shadow blur a stamp takes, in pixels; larger settings are held
// to it, as the drawing layer holds its effects.
inline constexpr int kMaxStampEffect = 200;
// The largest shadow offset either way, in pixels.
inline constexpr int kMaxShadowOffset = 10000;

// The outline and shadow of the settings, held to their ranges.
struct StampEffects {
  int Outline = 0;  // pixels; 0 draws none
  gdi::COLORREF OutlineColor = 0;
  bool Shadow = false;
  int ShadowX = 0, ShadowY = 0;  // pixels right and down, before the turn
  int ShadowBlur = 0;            // pixels
  gdi::COLORREF ShadowColor = 0;

  bool Any() const { return Outline > 0 || Shadow; }
};
StampEffects EffectsOf(const StampSettings& settings);

// Pixels added to each side of the overlay's box by its outline and shadow: the box the stamp
// is placed and tiled by. All 0 without effects.
struct StampPadding {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
StampPadding PaddingFor(const StampEffects& effects);

// One coat of a text stamp: its colour, the drawing layer's effect, and its offset from the
// text's own place, in pixels along and across the unturned baseline.
struct TextCoat {
  gdi::COLORREF Color = 0;
  gdi::TextEffect Effect;
  int OffsetX = 0, OffsetY = 0;
};
// The coats of a text stamp in the order they are drawn: the shadow (of the outlined text when
// there is an outline), the outline, then the text in `text_color`. Only the text without effects.
std::vector<TextCoat> TextCoats(const StampEffects& effects, gdi::COLORREF text_color);

// The margin of the anchor cells: a percentage (held to 0..100) of each picture's shorter side,
// rounded to whole pixels, when above 0; otherwise the same pixels on every picture.
struct StampMargin {
  int Pixels = 20;
  double Percent = 0.0;
  int For(int width, int height) const;
};
StampMargin MarginOf(const StampSettings& settings);
