/*
 * Builds the overlay's stamp by painting premultiplied layers from the bottom up on a padded
 * canvas: shadow, outline, then the overlay itself. OverlaySizeFor gives the size to ask for, and
 * MakeStampPicture resamples to it, derives both effects from one alpha mask and turns the
 * finished canvas into a bitmap section. Over and Tint do the pixel arithmetic in whole numbers.
 */
#include "engine/stamp_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/gdi/coverage_filters.h"

namespace {

// Lays a premultiplied pixel over another: src + dst × (255 − src alpha) / 255, per channel.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  // Source alpha 128 keeps 127 parts of 255, so a channel of 200 below adds 100; the 127 added
  // before dividing rounds to nearest.
  const std::uint32_t keep = 255 - (src >> 24);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t channel = ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * keep + 127) / 255;
    // The cap keeps a source channel larger than its alpha from carrying into the neighbouring
    // byte.
    out |= std::min<std::uint32_t>(channel, 255) << shift;
  }
  return out;
}

// `color` (0x00BBGGRR) at `alpha`, premultiplied, as 0xAARRGGBB.
std::uint32_t Tint(gdi::COLORREF color, std::uint32_t alpha) {
  const auto scale = [alpha](std::uint32_t c) { return (c * alpha + 127) / 255; };
  return alpha << 24 | scale(gdi::GetRValue(color)) << 16 | scale(gdi::GetGValue(color)) << 8 |
         scale(gdi::GetBValue(color));
}

}  // namespace

gdi::SIZE OverlaySizeFor(int own_width, int own_height, double percent, int picture_width) {
  // A width of 0 must leave here, as the height below divides by it.
  if (!(percent > 0) || own_width <= 0) return gdi::SIZE{own_width, own_height};
  const double width = std::max(1.0, std::round(picture_width * std::min(percent, 100.0) / 100.0));
  // A 400 x 100 overlay at 25 percent of a 2000-pixel picture becomes 500 x 125. Very tall, narrow
  // overlays can exceed 32 bits, hence the cap before the cast.
  const double height = std::max(1.0, std::round(own_height * width / own_width));
  return gdi::SIZE{static_cast<std::int32_t>(width), static_cast<std::int32_t>(std::min(height, 2147483647.0))};
}

bool MakeStampPicture(const PremultipliedPicture& overlay, gdi::SIZE size, const StampEffects& effects,
                      StampPicture* out) {
  const StampPadding pad = PaddingFor(effects);
  const long long width = static_cast<long long>(size.cx) + pad.Left + pad.Right;
  const long long height = static_cast<long long>(size.cy) + pad.Top + pad.Bottom;
  // Tested in 64 bits before anything is allocated. Both sides are at least 1 here, so a product
  // within the limit also makes the narrowing to int lossless.
  if (size.cx <= 0 || size.cy <= 0 || width * height > kMaxStampPicturePixels) return false;
  const int w = static_cast<int>(width), h = static_cast<int>(height);

  PremultipliedPicture sized;
  const PremultipliedPicture* picture = &overlay;
  if (size.cx != overlay.Width || size.cy != overlay.Height) {
    if (!ResamplePicture(overlay, size.cx, size.cy, &sized)) return false;
    picture = &sized;
  }

  PremultipliedPicture stamp;
  try {
    stamp.Width = w;
    stamp.Height = h;
    stamp.Pixels.assign(static_cast<std::size_t>(w) * h, 0);
    if (effects.Any()) {
      // The overlay's alpha on the stamp's canvas, grown by the outline's disc: the outline's
      // shape, and the shape the shadow is cast by.
      std::vector<std::uint8_t> shape(static_cast<std::size_t>(w) * h, 0);
      for (int y = 0; y < picture->Height; ++y)
        for (int x = 0; x < picture->Width; ++x)
          shape[static_cast<std::size_t>(y + pad.Top) * w + x + pad.Left] =
              static_cast<std::uint8_t>(picture->Pixels[static_cast<std::size_t>(y) * picture->Width + x] >> 24);
      // The outline grows inside the padding, which is at least Outline wide on every side.
      gdi::DilateCoverage(shape.data(), w, h, effects.Outline);
      if (effects.Shadow) {
        std::vector<std::uint8_t> shadow(shape.size(), 0);
        // The bounds keep the source row and column inside the mask for offsets of either sign:
        // ShadowY -5 reads row y + 5 and stops at h - 5. The padding leaves the moved shape at
        // least ShadowBlur pixels from each edge, so the blur has room.
        for (int y = std::max(0, effects.ShadowY); y < h && y - effects.ShadowY < h; ++y)
          for (int x = std::max(0, effects.ShadowX); x < w && x - effects.ShadowX < w; ++x)
            shadow[static_cast<std::size_t>(y) * w + x] =
                shape[static_cast<std::size_t>(y - effects.ShadowY) * w + x - effects.ShadowX];
        gdi::BlurCoverage(shadow.data(), w, h, effects.ShadowBlur);
        // Plain assignment is enough, as the canvas is still fully transparent.
        for (std::size_t i = 0; i < shadow.size(); ++i) stamp.Pixels[i] = Tint(effects.ShadowColor, shadow[i]);
      }
      if (effects.Outline > 0)
        for (std::size_t i = 0; i < shape.size(); ++i)
          if (shape[i]) stamp.Pixels[i] = Over(Tint(effects.OutlineColor, shape[i]), stamp.Pixels[i]);
    }
    // The overlay goes on last, so the outline and shadow show only around it and through its
    // translucent pixels.
    for (int y = 0; y < picture->Height; ++y) {
      std::uint32_t* row = stamp.Pixels.data() + static_cast<std::size_t>(y + pad.Top) * w + pad.Left;
      const std::uint32_t* from = picture->Pixels.data() + static_cast<std::size_t>(y) * picture->Width;
      for (int x = 0; x < picture->Width; ++x) row[x] = Over(from[x], row[x]);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // `out` is assigned only after the section exists, so a failure leaves the caller's stamp as it
  // was.
  StampPicture made;
  made.Bitmap = SectionOf(stamp);
  if (!made.Bitmap) return false;
  made.Width = w;
  made.Height = h;
  *out = std::move(made);
  return true;
}
