// Memory device contexts: a selected bitmap and font, background mode and colour, text colour,
// graphics mode, world transform and viewport origin. Device point = world transform of the
// logical point + viewport origin (the world transform applies only in GM_ADVANCED).
//
// One Dc is used by one thread at a time; different Dcs may be used by different threads at once.
#pragma once

#include <memory>

#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/types.h"

namespace gdi {

class Dc {
 public:
  // A memory device context compatible with `reference` (null: the screen). It starts with a
  // 1x1 monochrome stock bitmap and the default font selected, OPAQUE background in white,
  // black text, GM_COMPATIBLE, the identity transform and viewport origin (0, 0).
  static std::unique_ptr<Dc> CreateCompatibleDC(const Dc* reference);
  // The screen's reference context (GetDC of a window). It has no bitmap to draw on; it serves
  // as the reference for CreateCompatibleDC.
  static std::unique_ptr<Dc> GetDC();

  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;
  // Deleting a context deselects what it holds (DeleteDC).
  ~Dc();

  // Selects a bitmap or font and returns the one selected before. A bitmap already selected into
  // another context, a deleted object, or a null handle is refused: the result is null and the
  // selection stays. The screen context takes no bitmap. A font may serve any number of contexts
  // at once; the context's handle keeps it alive while selected (the font is not marked).
  HBITMAP SelectObject(const HBITMAP& bitmap);
  HFONT SelectObject(const HFONT& font);
  const HBITMAP& CurrentBitmap() const { return bitmap_; }
  const HFONT& CurrentFont() const { return font_; }

  int SetBkMode(int mode);               // TRANSPARENT or OPAQUE; returns the previous mode
  int GetBkMode() const { return bk_mode_; }
  COLORREF SetBkColor(COLORREF color);   // returns the previous colour
  COLORREF GetBkColor() const { return bk_color_; }
  COLORREF SetTextColor(COLORREF color);  // returns the previous colour
  COLORREF GetTextColor() const { return text_color_; }

  int SetGraphicsMode(int mode);         // GM_COMPATIBLE or GM_ADVANCED; previous mode, 0 on error
  int GetGraphicsMode() const { return graphics_mode_; }
  // Fails (false) unless the context is in GM_ADVANCED.
  bool SetWorldTransform(const XFORM& transform);
  bool GetWorldTransform(XFORM* transform) const;
  bool SetViewportOrgEx(int x, int y, POINT* previous);
  POINT GetViewportOrg() const { return viewport_; }

  // Writes `count` colour-table entries of the selected bitmap from index `start`; returns the
  // number written (0 when no section of 8 bpp or fewer is selected).
  unsigned SetDIBColorTable(unsigned start, unsigned count, const RGBQUAD* colors);
  unsigned GetDIBColorTable(unsigned start, unsigned count, RGBQUAD* colors) const;

  // Text in the selected font: the extent is (sum of advances along the baseline, ascent +
  // descent) in pixels, whatever the escapement. `text` is `length` bytes of narrow text in the
  // locale's character set (bytes that do not decode are drawn as U+FFFD).
  bool GetTextExtentPoint32(const char* text, int length, SIZE* size);
  // Draws `text` with the top-left of its text cell at the logical point (x, y), the baseline
  // turned by the font's escapement about that point, in the text colour; in OPAQUE mode the
  // (turned) text cell is first filled with the background colour. Glyphs outside the bitmap
  // are lost. Works on every bit depth (indexed bitmaps get the nearest colour-table entry).
  bool TextOut(int x, int y, const char* text, int length);
  // The device rectangle TextOut(x, y, text, length) would put ink in (text colour, effect
  // included; not the OPAQUE background), not clipped to the bitmap: exact for texts small
  // enough to keep rendered (the rendering is kept, so the TextOut that follows costs only its
  // painting), a box that holds the ink for larger ones. An empty rectangle (0, 0, 0, 0) for a
  // text without ink. Needs a font, no bitmap. False for a bad argument.
  bool GetTextInkBox(int x, int y, const char* text, int length, RECT* box);
  // The effect TextOut applies to the glyphs (see TextEffect); returns the previous one. Values
  // are held to 0..kMaxTextEffect.
  TextEffect SetTextEffect(const TextEffect& effect);
  const TextEffect& GetTextEffect() const { return text_effect_; }

  // Maps a logical point to device coordinates (world transform in GM_ADVANCED, then viewport).
  void LogicalToDevice(double x, double y, double* dx, double* dy) const;

 private:
  Dc();
  HBITMAP bitmap_;
  HBITMAP stock_bitmap_;
  HFONT font_;
  HFONT stock_font_;
  int bk_mode_ = OPAQUE;
  COLORREF bk_color_ = RGB(255, 255, 255);
  COLORREF text_color_ = RGB(0, 0, 0);
  TextEffect text_effect_;
  int graphics_mode_ = GM_COMPATIBLE;
  XFORM transform_;
  POINT viewport_;
  bool is_screen_ = false;
};

// Blends the source rectangle onto the destination rectangle (no stretching is used by Pictora;
// equal sizes are required, otherwise false). The destination rectangle is mapped through the
// destination's world transform and viewport origin; turned copies are sampled bilinearly with
// smooth (anti-aliased) edges; everything is clipped to the destination bitmap.
// Weights: AlphaFormat 0 mixes each source pixel with the constant weight
// SourceConstantAlpha/255; AC_SRC_ALPHA multiplies that by the source pixel's own straight alpha
// (fourth byte of a 32-bit source)/255. Source and destination may have any bit depth. Indexed
// destinations are blended in RGB and mapped back to the nearest colour-table entry; 32-bit
// destinations whose alpha is in use mix premultiplied, keeping transparent areas clear. When
// source and destination both have alpha in use, AlphaFormat 0 mixes all four channels, each
// colour by the alpha that carries it (so two equal copies stay exactly as they are); a turned
// copy is then laid over the destination by its own alpha. The source rectangle is clipped to
// the source bitmap. Repeated turned blends of an unchanged source with the same matrix,
// fractional offset and weights reuse the resampled copy (kept per thread, bounded in size).
// False for another BlendOp, non-zero BlendFlags, an unknown AlphaFormat, AC_SRC_ALPHA with a
// source that is not 32-bit, negative or unequal sizes, or a context without a live bitmap.
bool AlphaBlend(Dc& destination, int x_dest, int y_dest, int width_dest, int height_dest, Dc& source,
                int x_src, int y_src, int width_src, int height_src, BLENDFUNCTION blend);

}  // namespace gdi
