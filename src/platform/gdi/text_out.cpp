// Measuring and drawing text in a device context's selected font.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_face_set.h"
#include "platform/gdi/narrow_text.h"
#include "platform/gdi/raster_ops.h"
#include "platform/gdi/text_layout.h"
#include "platform/gdi/text_mask_cache.h"
#include "platform/gdi/text_raster.h"

namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A text whose box is at most this many pixels is rendered whole and cached; a larger one is
// rendered only where it meets the bitmap, a band of rows at a time, so memory stays bounded.
constexpr long long kCacheableArea = 16ll << 20;
constexpr int kBandHeight = 256;
constexpr double kCoordinateLimit = 1e9;

// Cosines and sines of whole quarter turns come out a hair off zero; snapping them keeps an
// upright or sideways text on the same pixels as its unturned layout.
double Snap(double value) {
  const double nearest = std::round(value);
  return std::fabs(value - nearest) < 1e-12 ? nearest : value;
}

struct TextPlacement {
  Affine transform;            // cell offsets to device offsets
  long long pixel_x = 0, pixel_y = 0;  // integer device pixel of the reference point
  int phase_x = 0, phase_y = 0;        // and its fraction, in 1/64 pixel
  double Fx() const { return phase_x / 64.0; }
  double Fy() const { return phase_y / 64.0; }
};

void SplitCoordinate(double value, long long* pixel, int* phase) {
  value = std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
  double whole = std::floor(value);
  long long fraction = std::llround((value - whole) * 64.0);
  if (fraction == 64) whole += 1, fraction = 0;
  *pixel = static_cast<long long>(whole);
  *phase = static_cast<int>(fraction);
}

// The escapement turns the baseline counterclockwise as the image is seen; with v pointing down
// a turn by a maps (1, 0) to (cos a, −sin a). The world transform applies after it in the
// advanced mode, and the reference point goes through the world transform and the viewport.
TextPlacement PlaceText(const Dc& dc, int x, int y, int escapement) {
  const double angle = escapement / 10.0 * kPi / 180.0;
  const double c = Snap(std::cos(angle)), s = Snap(std::sin(angle));
  XFORM world;
  if (dc.GetGraphicsMode() == GM_ADVANCED) dc.GetWorldTransform(&world);
  TextPlacement place;
  place.transform = Affine{world.eM11 * c - world.eM21 * s, world.eM11 * s + world.eM21 * c,
                           world.eM12 * c - world.eM22 * s, world.eM12 * s + world.eM22 * c};
  double dx = 0, dy = 0;
  dc.LogicalToDevice(x, y, &dx, &dy);
  SplitCoordinate(dx, &place.pixel_x, &place.phase_x);
  SplitCoordinate(dy, &place.pixel_y, &place.phase_y);
  return place;
}

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

long long AreaOf(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// Paints the mask's bands; PaintCoverage clips to the bitmap.
void PaintMask(DibSection& bitmap, const CoverageMask& mask, const TextPlacement& place, COLORREF color) {
  // The copies of a tiled text land on pixels no recent copy touched, every row on a page of its
  // own, so painting mostly waits on memory. Asking for all the lines first lets those waits
  // overlap instead of following one another, which takes about a third off a grid on a large
  // picture. Masks whose lines would not stay in the cache until painted are not asked for, nor
  // are sections of less than a byte per pixel, where text is rare.
  constexpr long long kPrefetchBytes = 256 << 10;
  if (mask.Empty()) return;
  const long long left = place.pixel_x + mask.left, top = place.pixel_y + mask.top;
  if (left >= bitmap.Width() || top >= bitmap.Height() || left + mask.width <= 0 || top + mask.height <= 0) return;
  long long footprint = 0;
  for (const CoverageMask::Band& band : mask.bands) footprint += static_cast<long long>(band.end - band.first) * band.rows;
  const int bytes_per_pixel = bitmap.BitCount() / 8;
  for (const CoverageMask::Band& band : mask.bands) {
    if (bytes_per_pixel == 0 || footprint * bytes_per_pixel > kPrefetchBytes) break;
    const long long x0 = std::max<long long>(0, left + band.first);
    const long long x1 = std::min<long long>(bitmap.Width(), left + band.end);
    const long long y0 = std::max<long long>(0, top + band.top);
    const long long y1 = std::min<long long>(bitmap.Height(), top + band.top + band.rows);
    for (long long y = y0; y < y1 && x0 < x1; ++y) {
      const std::uint8_t* row = bitmap.TopRow(static_cast<int>(y));
      for (long long at = x0 * bytes_per_pixel; at < x1 * bytes_per_pixel; at += 64) __builtin_prefetch(row + at, 1);
    }
  }
  for (const CoverageMask::Band& band : mask.bands) {
    if (top + band.top >= bitmap.Height() || top + band.top + band.rows <= 0) continue;
    PaintCoverage(bitmap, mask.pixels.data() + static_cast<std::ptrdiff_t>(band.top) * mask.width + band.first,
                  band.end - band.first, band.rows, mask.width, static_cast<int>(left + band.first),
                  static_cast<int>(top + band.top), color);
  }
}

// Renders `render` over the part of `bounds` that lies on the bitmap, a band at a time.
template <typename Render>
void PaintBanded(DibSection& bitmap, const RECT& bounds, const RECT& device, const TextPlacement& place,
                 COLORREF color, Render render) {
  const RECT region = Intersect(bounds, device);
  if (AreaOf(region) == 0) return;
  for (int band_top = region.top; band_top < region.bottom;) {
    const int band_bottom = region.bottom - band_top > kBandHeight ? band_top + kBandHeight : region.bottom;
    CoverageMask mask = render(RECT{region.left, band_top, region.right, band_bottom});
    CropToInk(&mask);
    PaintMask(bitmap, mask, place, color);
    band_top = band_bottom;
  }
}

RECT CellBounds(const Affine& m, double fx, double fy, double width, double height) {
  double x0 = fx, x1 = fx, y0 = fy, y1 = fy;
  const double us[] = {0, width}, vs[] = {0, height};
  for (double u : us) {
    for (double v : vs) {
      const double x = fx + m.xx * u + m.xy * v, y = fy + m.yx * u + m.yy * v;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  auto clamp = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); };
  return RECT{clamp(std::floor(x0)) - 1, clamp(std::floor(y0)) - 1, clamp(std::ceil(x1)) + 1,
              clamp(std::ceil(y1)) + 1};
}

}  // namespace

bool Dc::GetTextExtentPoint32(const char* text, int length, SIZE* size) {
  if (!size || length < 0 || (length > 0 && !text)) return false;
  const HFONT& font = CurrentFont();
  if (!font) return false;
  const FontFaceSet& faces = font->Faces();
  const TextLayout layout = LayOutText(faces, DecodeNarrowText(std::string_view(text ? text : "", length)));
  // Advances are summed unrounded and the sum rounded once, so the extent matches the drawing.
  size->cx = static_cast<std::int32_t>(std::lround(std::min(layout.advance, kCoordinateLimit)));
  size->cy = faces.Metrics().ascent + faces.Metrics().descent;
  return true;
}

namespace {

// A text's mask at one placement: from the shared cache, else rendered now and kept there. Null
// for a text too large to keep whole; *layout then holds its layout, for painting in bands.
std::shared_ptr<const CachedText> RenderedText(const FontFaceSet& faces, const TextPlacement& place, const TextEffect& effect,
                                               const std::string& key, std::shared_ptr<const CachedText> cached,
                                               TextLayout* layout) {
  if (cached) return cached;
  const RECT bounds = TextInkBounds(faces, *layout, place.transform, place.Fx(), place.Fy(), effect);
  if (AreaOf(bounds) > kCacheableArea) return nullptr;
  auto rendered = std::make_shared<CachedText>();
  rendered->mask = RenderTextCoverage(faces, *layout, place.transform, place.Fx(), place.Fy(), bounds, effect);
  CropToInk(&rendered->mask);
  rendered->advance = layout->advance;
  TextMaskCache::Shared().Insert(key, rendered);
  return rendered;
}

}  // namespace

bool Dc::TextOut(int x, int y, const char* text, int length) {
  if (length < 0 || (length > 0 && !text)) return false;
  const HBITMAP& bitmap = CurrentBitmap();
  const HFONT& font = CurrentFont();
  if (!bitmap || bitmap->Deleted() || !font) return false;
  const FontFaceSet& faces = font->Faces();
  const std::u32string chars = DecodeNarrowText(std::string_view(text ? text : "", length));
  const TextPlacement place = PlaceText(*this, x, y, font->Description().lfEscapement);
  // The bitmap's pixels relative to the reference pixel.
  auto clamp = [](long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, -kCoordinateLimit, kCoordinateLimit));
  };
  const RECT device{clamp(-place.pixel_x), clamp(-place.pixel_y), clamp(bitmap->Width() - place.pixel_x),
                    clamp(bitmap->Height() - place.pixel_y)};

  const TextEffect& effect = GetTextEffect();
  const std::string key =
      TextMaskCache::Key(faces.Id(), chars, place.transform, place.phase_x, place.phase_y, effect);
  std::shared_ptr<const CachedText> cached = TextMaskCache::Shared().Find(key);
  TextLayout layout;
  if (!cached) layout = LayOutText(faces, chars);
  const double advance = cached ? cached->advance : layout.advance;

  if (GetBkMode() == OPAQUE) {
    const double cell_width = std::round(advance);
    const double cell_height = faces.Metrics().ascent + faces.Metrics().descent;
    const RECT bounds = CellBounds(place.transform, place.Fx(), place.Fy(), cell_width, cell_height);
    PaintBanded(*bitmap, bounds, device, place, GetBkColor(), [&](const RECT& area) {
      return RenderCellCoverage(cell_width, cell_height, place.transform, place.Fx(), place.Fy(), area);
    });
  }
  if (chars.empty()) return true;

  cached = RenderedText(faces, place, effect, key, std::move(cached), &layout);
  if (!cached) {
    const RECT bounds = TextInkBounds(faces, layout, place.transform, place.Fx(), place.Fy(), effect);
    PaintBanded(*bitmap, bounds, device, place, GetTextColor(), [&](const RECT& area) {
      return RenderTextCoverage(faces, layout, place.transform, place.Fx(), place.Fy(), area, effect);
    });
    return true;
  }
  PaintMask(*bitmap, cached->mask, place, GetTextColor());
  return true;
}

bool Dc::GetTextInkBox(int x, int y, const char* text, int length, RECT* box) {
  if (!box || length < 0 || (length > 0 && !text)) return false;
  const HFONT& font = CurrentFont();
  if (!font) return false;
  *box = RECT{};
  const FontFaceSet& faces = font->Faces();
  const std::u32string chars = DecodeNarrowText(std::string_view(text ? text : "", length));
  if (chars.empty()) return true;
  const TextPlacement place = PlaceText(*this, x, y, font->Description().lfEscapement);
  const TextEffect& effect = GetTextEffect();
  const std::string key =
      TextMaskCache::Key(faces.Id(), chars, place.transform, place.phase_x, place.phase_y, effect);
  std::shared_ptr<const CachedText> cached = TextMaskCache::Shared().Find(key);
  TextLayout layout;
  if (!cached) layout = LayOutText(faces, chars);
  cached = RenderedText(faces, place, effect, key, std::move(cached), &layout);
  RECT relative;
  if (cached) {
    if (cached->mask.Empty()) return true;
    relative = RECT{cached->mask.left, cached->mask.top, cached->mask.left + cached->mask.width,
                    cached->mask.top + cached->mask.height};
  } else {
    relative = TextInkBounds(faces, layout, place.transform, place.Fx(), place.Fy(), effect);
  }
  auto clamp = [](long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, -kCoordinateLimit, kCoordinateLimit));
  };
  *box = RECT{clamp(place.pixel_x + relative.left), clamp(place.pixel_y + relative.top),
              clamp(place.pixel_x + relative.right), clamp(place.pixel_y + relative.bottom)};
  return true;
}

}  // namespace gdi
