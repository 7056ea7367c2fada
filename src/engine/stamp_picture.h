// The overlay picture as stamped on pictures of one width: resampled to the size the settings
// ask for, with its outline (the alpha grown by a disc) and its drop shadow (the outlined alpha
// moved and blurred) under it, as one picture with straight alpha. Made once per pass, or once
// per picture width when the size is relative to the picture.
#pragma once

#include "engine/stamp_effects.h"
#include "image/premultiplied_picture.h"
#include "platform/gdi/objects.h"

// The stamp picture: its section (32-bit, alpha in use) and size, the padding of PaddingFor
// round the resampled overlay included.
struct StampPicture {
  gdi::HBITMAP Bitmap;
  int Width = 0;
  int Height = 0;
};

// The largest stamp picture made, in pixels; a larger one fails the file rather than exhaust
// memory.
inline constexpr long long kMaxStampPicturePixels = 1ll << 26;

// The size of the overlay (`own_width` × `own_height`) on a picture `picture_width` wide: the
// percentage of that width (at least 1 pixel), the height in proportion, rounded; the overlay's
// own size when `percent` is 0.
gdi::SIZE OverlaySizeFor(int own_width, int own_height, double percent, int picture_width);

// Makes the stamp from `overlay` (its own pixels) at `size`. False when the stamp would pass
// kMaxStampPicturePixels or memory runs out.
bool MakeStampPicture(const PremultipliedPicture& overlay, gdi::SIZE size, const StampEffects& effects,
                      StampPicture* out);
