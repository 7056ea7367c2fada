// Stamping a JPEG picture in place for the single-overlay passes: when the source and the copy
// are JPEG files and the stamp covers a small part of the picture, only the blocks the stamp
// changes are coded again (JpegInPlace) and every other block keeps the source's coefficients.
// The stamp is laid by the pass's own drawing on a picture of the touched MCUs, so its pixels
// there are those the pixel path would code. Any file this cannot copy as the pixel path would
// show it takes the pixel path, file by file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/file_outcome.h"
#include "engine/stamp_settings.h"
#include "image/raster_image.h"
#include "image/save_options.h"
#include "platform/gdi/types.h"

// A larger share of the picture to decode for the stamp takes the pixel path: past it the
// in-place copy saves little work, and the copy's memory stays within LoadCost::InPlace.
inline constexpr double kMaxInPlaceShare = 0.5;

// What the settings allow, taken once per pass: the in-place path at all (JpegCopies kAuto, and
// a copy in the name's own format or JPEG), and the quality asked for (-1: the source's own).
struct InPlaceRule {
  bool Allowed = false;
  int Quality = -1;
};
InPlaceRule InPlaceRuleOf(const StampSettings& settings);

// Whether a run with these settings may stamp any file in place (the single overlays under
// InPlaceRuleOf), for what it sets aside per file.
bool MayStampInPlace(const StampSettings& settings);

// What a pass tells of its stamp on one picture.
struct InPlaceStamp {
  // The picture pixels the stamp may change on a `width` x `height` picture: a rectangle in
  // picture coordinates, reaching outside the picture or empty as the stamp falls.
  std::function<gdi::RECT(int width, int height)> Changed;
  // Lays the stamp on `band` (a picture of part of it, whose top-left pixel is the picture's
  // `origin`), as on the whole picture; false when the stamp cannot be made.
  std::function<bool(CRasterImage& band, gdi::POINT origin)> Lay;
};

// Stamps `source` in place into `output` (its folder made first with `make_folder`), `band`
// taking the decoded part (released again before it returns). The file's outcome with its size
// and save; nothing when the file takes the pixel path instead: a copy the rule does not allow
// or that is not written as JPEG, a source that is no JPEG or whose blocks cannot be kept
// (colour space, arithmetic coding, an orientation that cannot turn without loss, the decode
// budget), tables of another quality than the one asked for, a stamp past kMaxInPlaceShare,
// coded data that is damaged, or anything else that fails before the output is written.
std::optional<FileOutcome> StampJpegInPlace(const InPlaceRule& rule, const std::string& source,
                                            const std::string& output, const SaveOptions& save, bool make_folder,
                                            CRasterImage& band, const InPlaceStamp& stamp);

// The rectangle of pixels a `width` x `height` overlay blended with its top-left corner at (x, y)
// through `turn` may change: the overlay's own rectangle when `turn` is the identity, else the
// turned rectangle's bounding box with room for its smoothed edges.
gdi::RECT TurnedOverlayBox(const gdi::XFORM& turn, int x, int y, int width, int height);
