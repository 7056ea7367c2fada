#include "platform/gdi/text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_IMAGE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdi/coverage_filters.h"
#include "platform/gdi/thread_faces.h"

namespace gdi {
namespace {

// The shear of a synthetic italic, tan 12° in 16.16, as FreeType's own oblique uses.
constexpr FT_Fixed kObliqueShear = 0x0366A;

struct Placement {
  const Affine& m;
  double fx, fy;    // fractional reference point
  double left, top;  // mask origin relative to the integer reference pixel
  void Map(double u, double v, FT_Vector* out) const {
    const double x = fx + m.xx * u + m.xy * v - left;
    const double y = fy + m.yx * u + m.yy * v - top;
    out->x = static_cast<FT_Pos>(std::lround(x * 64.0));
    out->y = static_cast<FT_Pos>(std::lround(y * 64.0));
  }
};

struct Box {
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = -std::numeric_limits<double>::max(), y1 = x1;
  void Add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool Meets(const RECT& r) const { return x1 >= r.left && x0 <= r.right && y1 >= r.top && y0 <= r.bottom; }
};

// The device box of the cell rectangle [u0, u1] × [v0, v1] under the transform.
Box MappedBox(const Affine& m, double fx, double fy, double u0, double u1, double v0, double v1) {
  Box box;
  const double us[] = {u0, u1}, vs[] = {v0, v1};
  for (double u : us) {
    for (double v : vs) box.Add(fx + m.xx * u + m.xy * v, fy + m.yx * u + m.yy * v);
  }
  return box;
}

double Margin(const FontFaceSet& faces) { return std::max(faces.EmX(), faces.EmY()) + 2; }

struct SpanTarget {
  std::uint8_t* pixels;
  int width, height;
};

// Coverage from neighbouring glyphs and bars that share a pixel adds up, capped at full.
void AddSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* target = static_cast<SpanTarget*>(user);
  if (y < 0 || y >= target->height) return;
  std::uint8_t* row = target->pixels + static_cast<std::ptrdiff_t>(y) * target->width;
  for (int i = 0; i < count; ++i) {
    const int begin = std::max(0, static_cast<int>(spans[i].x));
    const int end = std::min(target->width, spans[i].x + static_cast<int>(spans[i].len));
    for (int x = begin; x < end; ++x) {
      const int sum = row[x] + spans[i].coverage;
      row[x] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
    }
  }
}

void RenderOutline(FT_Outline* outline, CoverageMask* mask) {
  SpanTarget target{mask->pixels.data(), mask->width, mask->height};
  FT_Raster_Params params{};
  params.source = outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = AddSpans;
  params.user = &target;
  params.clip_box = FT_BBox{0, 0, mask->width, mask->height};
  FT_Outline_Render(ThreadLibrary(), outline, &params);
}

// A filled rectangle of the cell, [u0, u1] × [v0, v1], as a one-contour outline.
void RenderBar(const Placement& place, double u0, double u1, double v0, double v1, CoverageMask* mask) {
  FT_Vector points[4];
  place.Map(u0, v0, &points[0]);
  place.Map(u1, v0, &points[1]);
  place.Map(u1, v1, &points[2]);
  place.Map(u0, v1, &points[3]);
  char tags[4] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON};
  short contours[1] = {3};
  FT_Outline outline{};
  outline.n_contours = 1;
  outline.n_points = 4;
  outline.points = points;
  outline.tags = reinterpret_cast<decltype(outline.tags)>(tags);
  outline.contours = reinterpret_cast<decltype(outline.contours)>(contours);
  RenderOutline(&outline, mask);
}

CoverageMask MakeMask(const RECT& area) {
  CoverageMask mask;
  mask.left = area.left;
  mask.top = area.top;
  mask.width = std::max(0, area.right - area.left);
  mask.height = std::max(0, area.bottom - area.top);
  mask.pixels.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
  return mask;
}

// Owns an outline made with FT_Outline_New.
struct OwnedOutline {
  FT_Outline outline{};
  bool made = false;
  ~OwnedOutline() {
    if (made) FT_Outline_Done(ThreadLibrary(), &outline);
  }
};

// The outside border of `outline` stroked at `radius` pixels with round joins: filled, it covers
// the glyph and a band of that width all round. False when FreeType refuses.
bool GrowOutline(const FT_Outline& outline, double radius, OwnedOutline* grown) {
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(ThreadLibrary(), &stroker) != 0) return false;
  FT_Stroker_Set(stroker, std::lround(radius * 64.0), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  bool done = false;
  const FT_StrokerBorder border = FT_Outline_GetOutsideBorder(const_cast<FT_Outline*>(&outline));
  FT_UInt points = 0, contours = 0;
  if (FT_Stroker_ParseOutline(stroker, const_cast<FT_Outline*>(&outline), false) == 0 &&
      FT_Stroker_GetBorderCounts(stroker, border, &points, &contours) == 0 && points > 0 &&
      FT_Outline_New(ThreadLibrary(), points, static_cast<FT_Int>(contours), &grown->outline) == 0) {
    grown->made = true;
    grown->outline.n_points = 0;
    grown->outline.n_contours = 0;
    FT_Stroker_ExportBorder(stroker, border, &grown->outline);
    done = true;
  }
  FT_Stroker_Done(stroker);
  return done;
}

// Loads one glyph, synthesises weight and slant, grows it by `grow` pixels when asked, maps its
// outline into the mask's space (the outline's y axis points up, the cell's down) and renders it.
void RenderGlyph(const FontFaceSet& faces, const PlacedGlyph& glyph, const Placement& place, int grow,
                 CoverageMask* mask) {
  const FaceEntry& entry = faces.Faces()[glyph.face];
  ThreadFace* face = FaceForThread(entry);
  if (!face || !SetThreadFaceSize(*face, faces.EmX(), faces.EmY())) return;
  if (FT_Load_Glyph(face->face, glyph.glyph, kGlyphLoadFlags) != 0) return;
  FT_GlyphSlot slot = face->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return;
  FT_Outline* outline = &slot->outline;
  if (entry.synthetic_bold) {
    const FT_Pos strength = std::lround(faces.EmboldenStrength() * 64.0);
    FT_Outline_EmboldenXY(outline, strength, strength);
  }
  if (entry.synthetic_italic) {
    FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
    FT_Outline_Transform(outline, &shear);
  }
  // The stroke is taken in the cell's pixels, before the turn, so the band is as wide at every
  // angle.
  OwnedOutline grown;
  if (grow > 0) {
    if (!GrowOutline(*outline, grow, &grown)) return;
    outline = &grown.outline;
  }
  for (int i = 0; i < outline->n_points; ++i) {
    FT_Vector& p = outline->points[i];
    place.Map(glyph.x + p.x / 64.0, glyph.y - p.y / 64.0, &p);
  }
  RenderOutline(outline, mask);
}

// One call to the painter costs about as much as looking at this many pixels.
constexpr long long kBandCallCost = 600;

// Chooses the bands by dynamic programming over the rows: best[r] is the cheapest cover of rows
// [0, r), a band of rows [s, r) costing one call plus its area under the union of its rows'
// spans. Empty rows may join a band or end one for free.
std::vector<CoverageMask::Band> PlanBands(const CoverageMask& mask) {
  const int height = mask.height, width = mask.width;
  std::vector<int> first(height, width), end(height, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = mask.pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
    int x = 0;
    while (x < width && row[x] == 0) ++x;
    if (x == width) continue;
    first[y] = x;
    int last = width - 1;
    while (row[last] == 0) --last;
    end[y] = last + 1;
  }
  // Bands longer than this gain nothing on text and keep the planning linear in practice.
  constexpr int kMaxBandRows = 64;
  std::vector<long long> best(height + 1, 0);
  std::vector<int> start(height + 1, 0);
  for (int r = 1; r <= height; ++r) {
    if (end[r - 1] == 0) {  // an empty row ends a band for free
      best[r] = best[r - 1];
      start[r] = r;
      continue;
    }
    best[r] = -1;
    int lo = width, hi = 0;
    for (int s = r - 1; s >= 0 && r - s <= kMaxBandRows; --s) {
      if (end[s] == 0) break;
      lo = std::min(lo, first[s]), hi = std::max(hi, end[s]);
      const long long cost = best[s] + kBandCallCost + static_cast<long long>(hi - lo) * (r - s);
      if (best[r] < 0 || cost < best[r]) best[r] = cost, start[r] = s;
    }
  }
  std::vector<CoverageMask::Band> bands;
  for (int r = height; r > 0;) {
    const int s = start[r];
    if (s == r) {
      --r;
      continue;
    }
    CoverageMask::Band band{s, r - s, width, 0};
    for (int y = s; y < r; ++y) band.first = std::min(band.first, first[y]), band.end = std::max(band.end, end[y]);
    bands.push_back(band);
    r = s;
  }
  std::reverse(bands.begin(), bands.end());
  return bands;
}

}  // namespace

RECT TextInkBounds(const FontFaceSet& faces, const TextLayout& layout, const Affine& transform,
                   double fx, double fy, const TextEffect& effect) {
  const double margin = Margin(faces) + effect.Outline + effect.Blur;
  const double height = faces.Metrics().ascent + faces.Metrics().descent;
  const Box box = MappedBox(transform, fx, fy, -margin, layout.advance + margin, -margin, height + margin);
  auto clamp = [](double v) {
    return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9));
  };
  return RECT{clamp(std::floor(box.x0)), clamp(std::floor(box.y0)), clamp(std::ceil(box.x1)) + 1,
              clamp(std::ceil(box.y1)) + 1};
}

namespace {

// The coverage of glyphs and bars over `area`, grown by `grow` pixels, not blurred.
CoverageMask RenderSharpCoverage(const FontFaceSet& faces, const TextLayout& layout, const Affine& transform,
                                 double fx, double fy, const RECT& area, int grow) {
  CoverageMask mask = MakeMask(area);
  if (mask.Empty()) return mask;
  const Placement place{transform, fx, fy, static_cast<double>(area.left), static_cast<double>(area.top)};
  const double margin = Margin(faces) + grow;
  const CellMetrics& metrics = faces.Metrics();
  const double height = metrics.ascent + metrics.descent;
  for (const PlacedGlyph& glyph : layout.glyphs) {
    // A glyph reaches at most about two ems beyond its origin; one wholly outside the area is
    // not worth loading.
    const Box reach = MappedBox(transform, fx, fy, glyph.x - margin, glyph.x + 2 * margin,
                                -margin, height + margin);
    if (!reach.Meets(area)) continue;
    RenderGlyph(faces, glyph, place, grow, &mask);
  }
  if (faces.Underline()) {
    RenderBar(place, -grow, layout.advance + grow, metrics.underline_top - grow,
              metrics.underline_top + metrics.underline_thickness + grow, &mask);
  }
  if (faces.StrikeOut()) {
    RenderBar(place, -grow, layout.advance + grow, metrics.strikeout_top - grow,
              metrics.strikeout_top + metrics.strikeout_thickness + grow, &mask);
  }
  return mask;
}

}  // namespace

CoverageMask RenderTextCoverage(const FontFaceSet& faces, const TextLayout& layout,
                                const Affine& transform, double fx, double fy, const RECT& area,
                                const TextEffect& effect) {
  if (effect.Blur <= 0) return RenderSharpCoverage(faces, layout, transform, fx, fy, area, effect.Outline);
  // The blur reads coverage up to its reach beyond the area: render that much more, blur, and
  // keep the area, so that bands rendered one after the other join without a seam.
  const int reach = effect.Blur;
  const RECT wide{area.left - reach, area.top - reach, area.right + reach, area.bottom + reach};
  CoverageMask blurred = RenderSharpCoverage(faces, layout, transform, fx, fy, wide, effect.Outline);
  BlurCoverage(blurred.pixels.data(), blurred.width, blurred.height, reach);
  CoverageMask mask = MakeMask(area);
  for (int y = 0; y < mask.height; ++y) {
    std::copy_n(blurred.pixels.data() + static_cast<std::ptrdiff_t>(y + reach) * blurred.width + reach, mask.width,
                mask.pixels.data() + static_cast<std::ptrdiff_t>(y) * mask.width);
  }
  return mask;
}

CoverageMask RenderCellCoverage(double width, double height, const Affine& transform, double fx,
                                double fy, const RECT& area) {
  CoverageMask mask = MakeMask(area);
  if (mask.Empty()) return mask;
  const Placement place{transform, fx, fy, static_cast<double>(area.left), static_cast<double>(area.top)};
  RenderBar(place, 0, width, 0, height, &mask);
  return mask;
}

void CropToInk(CoverageMask* mask) {
  int top = mask->height, bottom = -1, left = mask->width, right = -1;
  for (int y = 0; y < mask->height; ++y) {
    const std::uint8_t* row = mask->pixels.data() + static_cast<std::ptrdiff_t>(y) * mask->width;
    int first = 0;
    while (first < mask->width && row[first] == 0) ++first;
    if (first == mask->width) continue;
    int last = mask->width - 1;
    while (row[last] == 0) --last;
    top = std::min(top, y), bottom = y;
    left = std::min(left, first), right = std::max(right, last);
  }
  CoverageMask cropped;
  if (bottom >= 0) {
    cropped.left = mask->left + left;
    cropped.top = mask->top + top;
    cropped.width = right - left + 1;
    cropped.height = bottom - top + 1;
    cropped.pixels.resize(static_cast<std::size_t>(cropped.width) * cropped.height);
    for (int y = 0; y < cropped.height; ++y) {
      std::copy_n(mask->pixels.data() + static_cast<std::ptrdiff_t>(top + y) * mask->width + left,
                  cropped.width, cropped.pixels.data() + static_cast<std::ptrdiff_t>(y) * cropped.width);
    }
    cropped.bands = PlanBands(cropped);
  }
  *mask = std::move(cropped);
}

}  // namespace gdi
