/*
 * Turns the raw outline, shadow and margin settings into the bounded numbers that stamps are
 * sized, drawn and placed by. EffectsOf does the clamping; PaddingFor and TextCoats compute from
 * its result without checking ranges again, so they rely on effects that came through it. The
 * margin is separate and is resolved per picture.
 */
#include "engine/stamp_effects.h"

#include <algorithm>
#include <cmath>

StampEffects EffectsOf(const StampSettings& settings) {
  StampEffects effects;
  effects.Outline = std::clamp(settings.OutlineWidth, 0, kMaxStampEffect);
  effects.OutlineColor = settings.OutlineColor & 0xFFFFFF;
  effects.Shadow = settings.Shadow;
  // With the shadow off, its offsets, blur and colour stay 0, whatever the settings hold.
  if (effects.Shadow) {
    effects.ShadowX = std::clamp(settings.ShadowX, -kMaxShadowOffset, kMaxShadowOffset);
    effects.ShadowY = std::clamp(settings.ShadowY, -kMaxShadowOffset, kMaxShadowOffset);
    effects.ShadowBlur = std::clamp(settings.ShadowBlur, 0, kMaxStampEffect);
    effects.ShadowColor = settings.ShadowColor & 0xFFFFFF;
  }
  return effects;
}

StampPadding PaddingFor(const StampEffects& effects) {
  // The outline reaches its width beyond the overlay on every side; the shadow is the outlined
  // overlay moved by its offset and spread by its blur.
  const int grow = effects.Outline;
  StampPadding padding{grow, grow, grow, grow};
  if (effects.Shadow) {
    // Outline 2, blur 3 and ShadowX 10 give spread 5: Left stays max(2, -5) = 2, Right becomes 15.
    const int spread = grow + effects.ShadowBlur;
    padding.Left = std::max(padding.Left, spread - effects.ShadowX);
    padding.Right = std::max(padding.Right, spread + effects.ShadowX);
    padding.Top = std::max(padding.Top, spread - effects.ShadowY);
    padding.Bottom = std::max(padding.Bottom, spread + effects.ShadowY);
  }
  return padding;
}

std::vector<TextCoat> TextCoats(const StampEffects& effects, gdi::COLORREF text_color) {
  std::vector<TextCoat> coats;
  if (effects.Shadow)
    coats.push_back(TextCoat{effects.ShadowColor, gdi::TextEffect{effects.Outline, effects.ShadowBlur},
                             effects.ShadowX, effects.ShadowY});
  if (effects.Outline > 0) coats.push_back(TextCoat{effects.OutlineColor, gdi::TextEffect{effects.Outline, 0}, 0, 0});
  coats.push_back(TextCoat{text_color, gdi::TextEffect{}, 0, 0});
  return coats;
}

StampMargin MarginOf(const StampSettings& settings) {
  return StampMargin{settings.MarginPixels, settings.MarginPercent};
}

int StampMargin::For(int width, int height) const {
  // The negated test also sends a NaN percentage to Pixels.
  if (!(Percent > 0)) return Pixels;
  // 2.5 percent of a 4000 x 3000 picture gives 75.
  return static_cast<int>(std::lround(std::min(width, height) * std::min(Percent, 100.0) / 100.0));
}
