#include "platform/gdi/font_face_set.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/font_matcher.h"
#include "platform/gdi/narrow_text.h"
#include "platform/gdi/thread_faces.h"

namespace gdi {
namespace {

// A height of 0 asks for the device's default size.
constexpr double kDefaultEmPixels = 16;
// FreeType keeps pixel sizes in 16 bits; far below that a request is absurd rather than large.
constexpr double kMaxEmPixels = 10000;
constexpr std::size_t kFaceSetCacheSize = 64;

std::atomic<std::uint64_t> next_face_set_id{1};

std::string FaceNameOf(const LOGFONT& description) {
  const char* name = description.lfFaceName;
  const std::size_t length = strnlen(name, LF_FACESIZE);
  return NarrowTextToUtf8(std::string_view(name, length));
}

double ClampEm(double em) { return std::clamp(em, 1.0, kMaxEmPixels); }

}  // namespace

FontFaceSet::FontFaceSet(const LOGFONT& description)
    : id_(next_face_set_id.fetch_add(1, std::memory_order_relaxed)),
      underline_(description.lfUnderline != 0),
      strike_out_(description.lfStrikeOut != 0) {
  faces_ = MatchFaces(FaceNameOf(description), description.lfWeight, description.lfItalic != 0);
  // A face fontconfig lists but FreeType cannot open is of no use as the primary face.
  while (!faces_.empty() && !FaceForThread(faces_.front())) faces_.erase(faces_.begin());
  if (!faces_.empty()) matched_family_ = faces_.front().family;
  Size(description);
}

int FontFaceSet::FaceFor(char32_t c) const {
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i].HasChar(c)) return static_cast<int>(i);
  }
  return 0;
}

void FontFaceSet::Size(const LOGFONT& description) {
  // Cell heights are held to what the largest em fills, so that the metrics stay sane too.
  const double requested = description.lfHeight == 0
                               ? -kDefaultEmPixels
                               : std::clamp<double>(description.lfHeight, -kMaxEmPixels, 2 * kMaxEmPixels);
  ThreadFace* primary = faces_.empty() ? nullptr : FaceForThread(faces_.front());
  if (!primary) {
    em_x_ = em_y_ = ClampEm(std::fabs(requested));
    metrics_.ascent = static_cast<int>(std::lround(em_y_ * 0.8));
    metrics_.descent = static_cast<int>(std::lround(em_y_)) - metrics_.ascent;
    return;
  }
  FT_Face face = primary->face;
  const double units = face->units_per_EM;
  // The Windows metrics of the OS/2 table bound the cell as GDI bounds it; faces without them
  // fall back to the horizontal header.
  double ascender = face->ascender, descender = -face->descender;
  double avg_width = units / 2;
  double strike_position = units * 0.25, strike_size = 0;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) avg_width = os2->xAvgCharWidth;
    if (os2->yStrikeoutSize > 0) {
      strike_position = os2->yStrikeoutPosition;
      strike_size = os2->yStrikeoutSize;
    }
  }
  if (ascender + descender <= 0) ascender = units * 0.8, descender = units * 0.2;

  // Negative heights give the em; positive ones the whole cell, ascent plus descent.
  em_y_ = requested < 0 ? ClampEm(-requested) : ClampEm(requested * units / (ascender + descender));
  em_x_ = description.lfWidth == 0 ? em_y_ : ClampEm(std::fabs(static_cast<double>(description.lfWidth)) * units / avg_width);
  const double scale = em_y_ / units;
  metrics_.ascent = static_cast<int>(std::lround(ascender * scale));
  metrics_.descent = requested > 0 ? static_cast<int>(requested) - metrics_.ascent
                                   : static_cast<int>(std::lround(descender * scale));

  double underline_thickness = face->underline_thickness > 0 ? face->underline_thickness : units / 20;
  metrics_.underline_thickness = std::max(1.0, underline_thickness * scale);
  // FreeType gives the underline's centre, negative below the baseline.
  const double underline_centre = face->underline_position != 0 ? -face->underline_position : units / 10;
  metrics_.underline_top = metrics_.ascent + underline_centre * scale - metrics_.underline_thickness / 2;
  // Some faces put the underline below their cell; it is kept inside, as part of the text
  // cell that measuring and the background fill describe.
  const double cell = metrics_.ascent + metrics_.descent;
  if (metrics_.underline_top + metrics_.underline_thickness > cell) {
    metrics_.underline_top = std::max<double>(metrics_.ascent, cell - metrics_.underline_thickness);
  }
  if (strike_size <= 0) strike_size = underline_thickness;
  metrics_.strikeout_thickness = std::max(1.0, strike_size * scale);
  // The OS/2 position is the top of the stroke above the baseline.
  metrics_.strikeout_top = metrics_.ascent - strike_position * scale;
}

std::shared_ptr<const FontFaceSet> AcquireFaceSet(const LOGFONT& description) {
  // Only what changes the faces or their size makes the key; escapement is applied at drawing.
  std::string key;
  const std::int32_t numbers[] = {description.lfHeight, description.lfWidth, description.lfWeight,
                                  description.lfItalic, description.lfUnderline, description.lfStrikeOut};
  key.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
  key.append(description.lfFaceName, strnlen(description.lfFaceName, LF_FACESIZE));

  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const FontFaceSet>> cache;
  static std::deque<std::string> order;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
  }
  // Built outside the lock: matching and opening faces take a while, and other threads with
  // other fonts need not wait. Two threads building the same set keep the first one stored.
  auto built = std::make_shared<const FontFaceSet>(description);
  std::lock_guard<std::mutex> lock(mutex);
  auto [slot, inserted] = cache.emplace(key, built);
  if (inserted) {
    order.push_back(key);
    if (order.size() > kFaceSetCacheSize) {
      cache.erase(order.front());
      order.pop_front();
    }
  }
  return slot->second;
}

}  // namespace gdi
