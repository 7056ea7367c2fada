#include "engine/jpeg_in_place_step.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "image/jpeg_in_place.h"

InPlaceRule InPlaceRuleOf(const StampSettings& settings) {
  InPlaceRule rule;
  rule.Allowed = settings.JpegCopies == JpegPath::kAuto &&
                 (settings.Format == OutputFormat::kSame || settings.Format == OutputFormat::kJpeg);
  rule.Quality = settings.Quality;
  return rule;
}

bool MayStampInPlace(const StampSettings& settings) {
  return settings.PlacementMode != 2 && InPlaceRuleOf(settings).Allowed;
}

std::optional<FileOutcome> StampJpegInPlace(const InPlaceRule& rule, const std::string& source,
                                            const std::string& output, const SaveOptions& save, bool make_folder,
                                            CRasterImage& band, const InPlaceStamp& stamp) {
  if (!rule.Allowed || !SavesAsJpeg(output.c_str(), &save)) return std::nullopt;
  JpegInPlace jpeg;
  if (FAILED(jpeg.Open(source.c_str())) || jpeg.Obstacle() != codec::JpegObstacle::kNone) return std::nullopt;
  // An explicit quality is the source's own only where its tables are the ones the encoder
  // would write at that quality.
  if (rule.Quality >= 0 && !jpeg.HasTablesOfQuality(rule.Quality)) return std::nullopt;
  const int width = jpeg.GetWidth(), height = jpeg.GetHeight();
  const gdi::RECT changed = stamp.Changed(width, height);
  if (jpeg.DecodedShare(changed) > kMaxInPlaceShare) return std::nullopt;

  gdi::POINT origin{};
  const bool stored = SUCCEEDED(jpeg.LoadArea(changed, &band, &origin)) &&
                      (!band.GetBitmapHandle() || stamp.Lay(band, origin)) && SUCCEEDED(jpeg.StoreArea(band, &save));
  band.Destroy();
  if (!stored) return std::nullopt;

  FileOutcome outcome;
  outcome.Width = width;
  outcome.Height = height;
  SaveOutcome([&](const char* path, SaveFailure* failure) { return jpeg.Save(path, failure, save.Replace, save.Folders, save.Lane); }, output,
              outcome, make_folder);
  return outcome;
}

gdi::RECT TurnedOverlayBox(const gdi::XFORM& turn, int x, int y, int width, int height) {
  const bool identity = turn.eM11 == 1 && turn.eM12 == 0 && turn.eM21 == 0 && turn.eM22 == 1 && turn.eDx == 0 &&
                        turn.eDy == 0;
  if (identity) return gdi::RECT{x, y, x + width, y + height};
  // The corners (u, v) of the overlay land at (x + u m11 + v m21, y + u m12 + v m22); the blend
  // reaches a pixel past the box on every side for its smoothed edge, and one more is kept for
  // rounding.
  double left = 0, top = 0, right = 0, bottom = 0;
  const double w = width, h = height;
  for (const auto& [u, v] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
    const double px = u * turn.eM11 + v * turn.eM21 + turn.eDx, py = u * turn.eM12 + v * turn.eM22 + turn.eDy;
    left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
  }
  constexpr double kReach = 2;
  const auto at = [](double value) { return static_cast<int>(std::clamp(value, -1e9, 1e9)); };
  return gdi::RECT{at(x + std::floor(left) - kReach), at(y + std::floor(top) - kReach),
                   at(x + std::ceil(right) + kReach), at(y + std::ceil(bottom) + kReach)};
}
