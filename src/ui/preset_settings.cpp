/*
 * Turns stamp settings into preset entries and back. PresetEntriesOf reads the font's description
 * from its handle and writes each value in a form that the parsers here accept. ApplyPresetEntries
 * matches entries by name and works on a copy, which replaces the caller's settings only after the
 * last entry has passed. Font and placement depend on several entries at once, so the loop only
 * gathers them and they are settled after it.
 */
#include "ui/preset_settings.h"

#include <cmath>
#include <cstdlib>

#include "engine/output_names.h"
#include "ui/preview_texts.h"

namespace {

// The index is the AnchorCell value, row by row: 0 is top-left, 4 center, 8 bottom-right. Presets
// may also hold the bare index, so reordering would change what they mean.
constexpr const char* kCells[] = {"top-left", "top",         "top-right", "left",        "center",
                                  "right",    "bottom-left", "bottom",    "bottom-right"};

// The whole text must be one finite number: "12px" stops at the p and "inf" is not finite, so both
// fail. *out is written only on success.
bool ParseNumber(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Parses through a double, so "3.0" and "1e2" count as whole. The range check must come before the
// cast, since converting a double outside int's range is undefined.
bool ParseWhole(const std::string& text, int min, int max, int* out) {
  double value = 0;
  if (!ParseNumber(text, &value) || value != std::floor(value) || value < min || value > max) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseColor(std::string text, gdi::COLORREF* out) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  // Checking the digits first keeps out the signs, spaces and "0x" that strtoul would accept.
  // "#FF8000" becomes 0xFF8000, that is red 255, green 128, blue 0.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
  *out = gdi::RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb));
  return true;
}

// "N%" with N in (0, max].
bool ParsePercent(const std::string& text, double max, double* out) {
  double value = 0;
  if (text.size() < 2 || text.back() != '%' || !ParseNumber(text.substr(0, text.size() - 1), &value) ||
      !(value > 0) || value > max)
    return false;
  *out = value;
  return true;
}

// Empty parts are kept, so "3," gives "3" and "", and the empty one then fails to parse as a
// number. There is always at least one part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto at = text.find(separator, start);
    // For the last part `at` is npos; the huge count that results is cut by substr to the end of
    // the text.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// "VALUE[:RRGGBB]".
bool SplitColor(const std::string& text, std::string* value, gdi::COLORREF* color) {
  const auto colon = text.find(':');
  *value = text.substr(0, colon);
  // Without a colon the colour stays as it was: "3" as an outline changes the width alone.
  return colon == std::string::npos || ParseColor(text.substr(colon + 1), color);
}

gdi::LOGFONT DescriptionOf(const StampSettings& settings) {
  gdi::LOGFONT description{};
  gdi::GetObject(settings.TextFont, sizeof(description), &description);
  return description;
}

// The font's size in points on the screen at 96 dpi.
double PointsOf(const gdi::LOGFONT& description) {
  // The sign of the height is dropped, so -16 and 16 both give 12 points.
  return std::abs(description.lfHeight) * 72.0 / 96.0;
}

// The font a preset describes, made as the command line makes it.
gdi::HFONT FontOf(const std::string& face, double points, const gdi::LOGFONT& style) {
  // The size is passed in tenths of a point: 10.5 points becomes 105.
  gdi::HFONT base = gdi::CreatePointFont(static_cast<int>(std::lround(points * 10)), face.c_str());
  gdi::LOGFONT description{};
  gdi::GetObject(base, sizeof(description), &description);
  description.lfWeight = style.lfWeight;
  description.lfItalic = style.lfItalic;
  description.lfUnderline = style.lfUnderline;
  description.lfStrikeOut = style.lfStrikeOut;
  return gdi::CreateFontIndirect(description);
}

}  // namespace

std::vector<PresetEntry> PresetEntriesOf(const StampSettings& s) {
  PresetEntryList list;
  const auto text = [&list](const char* name, const std::string& value) { list.Text(name, value); };
  const auto number = [&list](const char* name, double value) { list.Number(name, value); };
  const auto flag = [&list](const char* name, bool value) { list.Flag(name, value); };

  const gdi::LOGFONT font = DescriptionOf(s);
  // Only the overlay in use is written, because reading either key also switches OverlayKind to
  // it.
  if (s.OverlayKind == 0) {
    text("text", s.OverlayText);
  } else {
    text("image", s.OverlayImagePath);
  }
  text("font", font.lfFaceName);
  // Both forms share the key "size", and a percentage above 0 takes precedence over the font's own
  // height.
  if (s.SizePercent > 0) {
    text("size", PresetNumber(s.SizePercent) + "%");
  } else {
    number("size", PointsOf(font));
  }
  flag("bold", font.lfWeight >= gdi::FW_BOLD);
  flag("italic", font.lfItalic != 0);
  flag("underline", font.lfUnderline != 0);
  flag("strikeout", font.lfStrikeOut != 0);
  text("color", PresetColour(s.TextColor));
  text("anchor", kCells[s.AnchorCell >= 0 && s.AnchorCell <= 8 ? s.AnchorCell : 4]);
  // Placement is spread over two keys. Mode 1 writes "at" with tile false, mode 2 writes tile
  // true, and mode 0 writes tile false without "at"; the end of ApplyPresetEntries tells them
  // apart by just that.
  if (s.PlacementMode == 1) text("at", std::to_string(s.ExactX) + "," + std::to_string(s.ExactY));
  flag("tile", s.PlacementMode == 2);
  number("angle", s.Angle);
  number("transparency", s.Transparency);
  if (s.MarginPercent > 0) {
    text("margin", PresetNumber(s.MarginPercent) + "%");
  } else {
    number("margin", s.MarginPixels);
  }
  text("outline", std::to_string(s.OutlineWidth) + ":" + PresetColour(s.OutlineColor));
  // Reading this key turns the shadow on, so it is written only for a shadow that is on.
  if (s.Shadow)
    text("shadow", std::to_string(s.ShadowX) + "," + std::to_string(s.ShadowY) + "," + std::to_string(s.ShadowBlur) +
                       ":" + PresetColour(s.ShadowColor));
  flag("open", s.OpenTargetWhenDone != 0);
  flag("recursive", s.Recursive);
  text("format", OutputFormatName(s.Format));
  // The reader accepts 1 to 100, so a negative quality is left out rather than written as a value
  // it would refuse.
  if (s.Quality >= 0) number("quality", s.Quality);
  flag("lossless", s.Lossless);
  // An empty pattern would be refused on reading.
  if (!s.NamePattern.empty()) text("name", s.NamePattern);
  text("existing", ExistingOutputsName(s.Existing));
  text("metadata", MetadataChoiceName(s.Metadata));
  if (s.JpegCopies != JpegPath::kAuto) text("jpeg-path", JpegPathName(s.JpegCopies));
  return list.Entries;
}

bool ApplyPresetEntries(const std::vector<PresetEntry>& entries, StampSettings* settings, std::string* error) {
  StampSettings s = *settings;
  gdi::LOGFONT font = DescriptionOf(s);
  // Face, points and style start from the current font, so a preset with only "bold" keeps the
  // face and size.
  std::string face = font.lfFaceName;
  double points = PointsOf(font);
  bool font_given = false;
  bool at_given = false, tile_given = false, tile_named = false;

  for (const PresetEntry& entry : entries) {
    const std::string& name = entry.Name;
    const std::string& value = entry.Value;
    const bool on = entry.Type == PresetEntry::Kind::kFlag ? value == "true" : true;
    bool ok = true;
    if (name == "text") {
      s.OverlayKind = 0;
      s.OverlayText = value;
    } else if (name == "image") {
      s.OverlayKind = 1;
      s.OverlayImagePath = value;
    } else if (name == "font") {
      // Strictly less than the field's size, which leaves room for the terminating null.
      ok = !value.empty() && value.size() < sizeof font.lfFaceName;
      face = value;
      font_given = true;
    } else if (name == "size") {
      if (!value.empty() && value.back() == '%') {
        // A percentage leaves font_given alone: the font handle keeps its point size and only
        // SizePercent changes.
        ok = ParsePercent(value, 100, &s.SizePercent);
      } else {
        ok = ParseNumber(value, &points) && points >= 1 && points <= 1000;
        s.SizePercent = 0;
        font_given = true;
      }
    } else if (name == "bold") {
      font.lfWeight = on ? gdi::FW_BOLD : gdi::FW_NORMAL;
      font_given = true;
    } else if (name == "italic" || name == "underline" || name == "strikeout") {
      (name == "italic" ? font.lfItalic : name == "underline" ? font.lfUnderline : font.lfStrikeOut) = on ? 1 : 0;
      font_given = true;
    } else if (name == "color") {
      ok = ParseColor(value, &s.TextColor);
    } else if (name == "anchor") {
      ok = false;
      for (int cell = 0; cell < 9; ++cell) {
        // A cell may be given by name, by the spelling "centre" or by index, so "center", "centre"
        // and "4" all choose cell 4.
        if (value == kCells[cell] || (value == "centre" && cell == 4) || value == std::to_string(cell)) {
          s.AnchorCell = cell;
          ok = true;
        }
      }
    } else if (name == "at") {
      const auto parts = Split(value, ',');
      ok = parts.size() == 2 && ParseWhole(parts[0], -2147483647 - 1, 2147483647, &s.ExactX) &&
           ParseWhole(parts[1], -2147483647 - 1, 2147483647, &s.ExactY);
      at_given = true;
    } else if (name == "tile") {
      tile_given = on;
      tile_named = true;
    } else if (name == "angle") {
      ok = ParseNumber(value, &s.Angle);
    } else if (name == "transparency") {
      ok = ParseWhole(value, 0, 100, &s.Transparency);
    } else if (name == "margin") {
      // Cleared first so that a margin in pixels is not overruled by an earlier percentage.
      s.MarginPercent = 0;
      ok = (!value.empty() && value.back() == '%') ? ParsePercent(value, 50, &s.MarginPercent)
                                                   : ParseWhole(value, 0, 100000, &s.MarginPixels);
    } else if (name == "outline") {
      std::string width;
      ok = SplitColor(value, &width, &s.OutlineColor) && ParseWhole(width, 0, 200, &s.OutlineWidth);
    } else if (name == "shadow") {
      std::string offsets;
      ok = SplitColor(value, &offsets, &s.ShadowColor);
      const auto parts = Split(offsets, ',');
      // A shadow of two numbers has no blur, even if the settings held one before: "4,4" sets blur
      // 0.
      s.ShadowBlur = 0;
      // The count is checked before any part beyond the first is indexed, and the third is read
      // only when there are three.
      ok = ok && (parts.size() == 2 || parts.size() == 3) && ParseWhole(parts[0], -1000, 1000, &s.ShadowX) &&
           ParseWhole(parts[1], -1000, 1000, &s.ShadowY) &&
           (parts.size() == 2 || ParseWhole(parts[2], 0, 200, &s.ShadowBlur));
      s.Shadow = true;
    } else if (name == "open") {
      s.OpenTargetWhenDone = on ? 1 : 0;
    } else if (name == "recursive") {
      s.Recursive = on;
    } else if (name == "format") {
      ok = ParseOutputFormat(value, &s.Format);
    } else if (name == "quality") {
      ok = ParseWhole(value, 1, 100, &s.Quality);
    } else if (name == "lossless") {
      s.Lossless = on;
    } else if (name == "name") {
      std::string part;
      ok = !value.empty() && CheckNamePattern(value, &part);
      s.NamePattern = value;
    } else if (name == "existing") {
      ok = ParseExistingOutputs(value, &s.Existing);
    } else if (name == "metadata") {
      ok = ParseMetadataChoice(value, &s.Metadata);
    } else if (name == "jpeg-path") {
      ok = ParseJpegPath(value, &s.JpegCopies);
    }
    // A name that no branch matches leaves ok true and is passed over.
    if (!ok) {
      *error = shell::FormatText(kPresetBadEntry.Get(), name.c_str(), value.c_str());
      return false;
    }
  }
  // Tiling wins over "at" when both are given, though the exact position is still stored. With
  // neither key the mode stays as it was.
  if (tile_given) {
    s.PlacementMode = 2;
  } else if (at_given) {
    s.PlacementMode = 1;
  } else if (tile_named) {
    // "tile = false" without "at": the anchor cell, as the command line places it.
    s.PlacementMode = 0;
  }
  // Made once, after the loop, because face, size and style come from separate entries in any
  // order; a refused preset never gets as far as creating a font.
  if (font_given) s.TextFont = FontOf(face, points, font);
  *settings = s;
  return true;
}
