// AlphaBlend: validation, the mapping of the destination rectangle through the destination
// context, and the choice between the untransformed row path and the resampled path.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/gdi/blend_cache.h"
#include "platform/gdi/blend_sampler.h"
#include "platform/gdi/blend_unturned.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/ink_layer.h"
#include "platform/gdi/pixel_rows.h"

namespace gdi {
namespace {

// Matrix entries this close to a whole number are taken as that number: 32-bit floats of
// cos 90° and the like are not exactly 0, and quarter turns should copy pixels unblurred.
constexpr double kSnap = 1e-6;
// Placements beyond this many pixels cannot reach any bitmap.
constexpr double kFarAway = 1e9;

double Snap(double value) {
  const double whole = std::round(value);
  return std::abs(value - whole) < kSnap ? whole : value;
}

// Mixes a stored overlay, its box relative to (anchor_x, anchor_y), onto the destination.
void CompositeOverlay(DibSection& destination, const blend::Overlay& overlay, long long anchor_x, long long anchor_y) {
  const long long width = overlay.box.right - overlay.box.left;
  const long long top = std::max<long long>(anchor_y + overlay.box.top, 0);
  const long long bottom = std::min<long long>(anchor_y + overlay.box.bottom, destination.Height());
  const long long origin_x = anchor_x + overlay.box.left;
  pixel::NearestIndexCache cache(destination);
  for (long long y = top; y < bottom; ++y) {
    const long long row = y - (anchor_y + overlay.box.top);
    const long long from = std::max<long long>(origin_x + overlay.first[row], 0);
    const long long to = std::min<long long>(origin_x + overlay.last[row], destination.Width());
    if (from >= to) continue;
    const pixel::Premul* pixels = overlay.pixels.get() + row * width + (from - origin_x);
    pixel::CompositeRow(destination, static_cast<int>(from), static_cast<int>(y), static_cast<int>(to - from),
                        pixels, &cache);
  }
}

std::shared_ptr<blend::Overlay> BuildOverlay(const blend::Sampler& sampler) {
  auto overlay = std::make_shared<blend::Overlay>();
  overlay->box = sampler.Bounds();
  const long long width = overlay->box.right - overlay->box.left;
  const long long height = overlay->box.bottom - overlay->box.top;
  // Every pixel is written by the sampler.
  overlay->pixels.reset(new pixel::Premul[static_cast<std::size_t>(width * height)]);
  overlay->first.resize(static_cast<std::size_t>(height));
  overlay->last.resize(static_cast<std::size_t>(height));
  for (long long row = 0; row < height; ++row) {
    sampler.Row(overlay->box.top + row, overlay->box.left, overlay->box.right, overlay->pixels.get() + row * width,
                &overlay->first[row], &overlay->last[row]);
  }
  return overlay;
}

// Resamples and mixes row by row, only where the overlay meets the destination.
void BlendStreamed(DibSection& destination, const blend::Sampler& sampler) {
  blend::Box box = sampler.Bounds();
  box.left = std::max<long long>(box.left, 0);
  box.top = std::max<long long>(box.top, 0);
  box.right = std::min<long long>(box.right, destination.Width());
  box.bottom = std::min<long long>(box.bottom, destination.Height());
  if (box.Empty()) return;
  std::vector<pixel::Premul> row(static_cast<std::size_t>(box.right - box.left));
  pixel::NearestIndexCache cache(destination);
  for (long long y = box.top; y < box.bottom; ++y) {
    int first = 0, last = 0;
    sampler.Row(y, box.left, box.right, row.data(), &first, &last);
    if (first < last) {
      pixel::CompositeRow(destination, static_cast<int>(box.left + first), static_cast<int>(y), last - first,
                          row.data() + first, &cache);
    }
  }
}

}  // namespace

bool AlphaBlend(Dc& destination, int x_dest, int y_dest, int width_dest, int height_dest, Dc& source,
                int x_src, int y_src, int width_src, int height_src, BLENDFUNCTION blend) {
  if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0) return false;
  if (width_dest < 0 || height_dest < 0 || width_dest != width_src || height_dest != height_src) return false;
  const HBITMAP& target = destination.CurrentBitmap();
  const HBITMAP& picture = source.CurrentBitmap();
  if (!target || target->Deleted() || !picture || picture->Deleted()) return false;
  const bool source_alpha = blend.AlphaFormat == AC_SRC_ALPHA;
  if (source_alpha && picture->BitCount() != 32) return false;
  const std::uint8_t alpha = blend.SourceConstantAlpha;
  if (width_dest == 0 || height_dest == 0 || alpha == 0) return true;

  // The source rectangle inside the source bitmap.
  RECT area;
  area.left = std::max(x_src, 0);
  area.top = std::max(y_src, 0);
  area.right = static_cast<std::int32_t>(std::min<long long>(static_cast<long long>(x_src) + width_src, picture->Width()));
  area.bottom = static_cast<std::int32_t>(std::min<long long>(static_cast<long long>(y_src) + height_src, picture->Height()));
  if (area.left >= area.right || area.top >= area.bottom) return true;

  // Device point of the source point (s, t): the destination's mapping of the logical point
  // (x_dest + s − x_src, y_dest + t − y_src).
  blend::Affine map;
  if (destination.GetGraphicsMode() == GM_ADVANCED) {
    XFORM t;
    destination.GetWorldTransform(&t);
    map = blend::Affine{Snap(t.eM11), Snap(t.eM12), Snap(t.eM21), Snap(t.eM22), t.eDx, t.eDy};
  }
  const double lx = static_cast<double>(x_dest) - x_src, ly = static_cast<double>(y_dest) - y_src;
  const double offset_x = map.m11 * lx + map.m21 * ly + map.dx + destination.GetViewportOrg().x;
  const double offset_y = map.m12 * lx + map.m22 * ly + map.dy + destination.GetViewportOrg().y;
  if (!(std::abs(offset_x) < kFarAway && std::abs(offset_y) < kFarAway)) return true;
  double whole_x = std::floor(Snap(offset_x)), whole_y = std::floor(Snap(offset_y));
  map.dx = Snap(offset_x - whole_x);
  map.dy = Snap(offset_y - whole_y);
  if (map.dx >= 1) map.dx = 0, whole_x += 1;
  if (map.dy >= 1) map.dy = 0, whole_y += 1;
  const long long anchor_x = static_cast<long long>(whole_x), anchor_y = static_cast<long long>(whole_y);

  DibSection& canvas = *target;
  const bool same_bitmap = target == picture;
  // A turned copy of a picture with transparency onto another one is laid over it by the
  // picture's own alpha, so that its transparent parts do not cover the destination.
  const bool weigh_by_source = source_alpha || (picture->BitCount() == 32 && picture->AlphaInUse() &&
                                                canvas.BitCount() == 32 && canvas.AlphaInUse());
  const bool unturned = map.m11 == 1 && map.m12 == 0 && map.m21 == 0 && map.m22 == 1 && map.dx == 0 && map.dy == 0;
  // A layer blended back onto its own picture in place: only the blocks drawn on differ from
  // the picture, and the rest would blend to themselves. Any other blend needs every pixel.
  if (picture->Ink() && unturned && !source_alpha && anchor_x == 0 && anchor_y == 0 &&
      picture->Ink()->picture == target) {
    ink::BlendOntoPicture(*picture, area, alpha);
    canvas.Touch();
    return true;
  }
  ink::Fill(*picture);
  ink::Fill(canvas);
  if (unturned && !same_bitmap) {
    blend::BlendUnturned(canvas, *picture, area, anchor_x, anchor_y, alpha, source_alpha);
    canvas.Touch();
    return true;
  }

  // The mapped rectangle's bounding box decides whether its resampled pixels are worth keeping.
  const double w = area.right - area.left, h = area.bottom - area.top;
  const double box_pixels = (std::abs(map.m11) * w + std::abs(map.m21) * h + 4) *
                            (std::abs(map.m12) * w + std::abs(map.m22) * h + 4);
  const bool keep = !same_bitmap && box_pixels * sizeof(pixel::Premul) <= blend::kMaxCachedOverlayBytes;
  if (!keep) {
    // Resample only where the copy meets the destination, at its full offset. A blend of a
    // bitmap onto itself reads the source before any pixel changes, as the sampler copies it.
    blend::Affine placed = map;
    placed.dx += whole_x;
    placed.dy += whole_y;
    const blend::Box reach{0, 0, canvas.Width(), canvas.Height()};
    BlendStreamed(canvas, blend::Sampler(*picture, area, placed, alpha, weigh_by_source, &reach));
    canvas.Touch();
    return true;
  }

  const blend::OverlayKey key{picture.get(), picture->Generation(), area, map, alpha, weigh_by_source};
  std::shared_ptr<const blend::Overlay> overlay = blend::FindOverlay(key, picture);
  if (!overlay) {
    std::shared_ptr<blend::Overlay> built = BuildOverlay(blend::Sampler(*picture, area, map, alpha, weigh_by_source));
    blend::StoreOverlay(key, picture, built);
    overlay = std::move(built);
  }
  CompositeOverlay(canvas, *overlay, anchor_x, anchor_y);
  canvas.Touch();
  return true;
}

}  // namespace gdi
