/*
 * Turns overlay text into line positions that can be drawn at any point of a picture. Text is
 * split into lines, then measured in one font, where each line's offset is aligned, padded and
 * rotated once per coat. Drawing and ink measurement just add those offsets to a corner, so they
 * need the same layout the stamp was measured with. Coordinate sums are made in 64 bits and
 * clamped to int.
 */
#include "engine/text_stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/truncate.h"

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\nb\n" gives "a", "b" and an empty last line. Empty text gives one empty line, so the
  // result always has an element.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    // Looking back stops at the line's start, so a break at position 0 reads nothing before the
    // text.
    const std::size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, cut - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Cell 5 gives 2 (right); -1 and 9 give 1 (centred).
int LineAlignment(int anchor_cell) { return anchor_cell >= 0 && anchor_cell <= 8 ? anchor_cell % 3 : 1; }

namespace {

std::int64_t Sum(std::int64_t a, std::int64_t b) { return a + b; }

}  // namespace

TextStamp MeasureTextStamp(gdi::Dc& dc, const gdi::HFONT& font, const TextStampLayout& layout) {
  TextStamp stamp;
  stamp.Font = font;
  dc.SelectObject(font);
  std::vector<int> widths;
  int line_height = 0;
  for (const std::string& line : layout.Lines) {
    gdi::SIZE extent;
    dc.GetTextExtentPoint32(line.data(), static_cast<int>(line.size()), &extent);
    widths.push_back(extent.cx);
    line_height = extent.cy;
  }
  const std::int64_t lines = static_cast<std::int64_t>(layout.Lines.size());
  // Needs at least one line in the layout, as the maximum of an empty range cannot be
  // dereferenced.
  stamp.Block.cx = *std::max_element(widths.begin(), widths.end());
  stamp.Block.cy = ClampToInt(lines * line_height);
  const StampPadding& pad = layout.Padding;
  stamp.Box.cx = ClampToInt(Sum(stamp.Block.cx, std::int64_t{pad.Left} + pad.Right));
  stamp.Box.cy = ClampToInt(Sum(stamp.Block.cy, std::int64_t{pad.Top} + pad.Bottom));
  stamp.Steps = TiledTextSteps(stamp.Box.cx, stamp.Box.cy, layout.TileAngle);

  // A point (u, v) of the unturned box, v downward, lies at (u cos a + v sin a, -u sin a + v cos a)
  // from the box's corner once the escapement a turns the text about that corner.
  const double angle = layout.Escapement / 10.0 * 0.017453292519943295;
  // At escapement 900, c is about 0 and s is 1, so the point (10, 0) lands at (0, -10): the text
  // runs upward.
  const double c = std::cos(angle), s = std::sin(angle);
  for (const TextCoat& coat : layout.Coats) {
    std::vector<gdi::POINT>& offsets = stamp.Offsets.emplace_back();
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const int free = stamp.Block.cx - widths[i];
      // With a block 100 wide and a line of 61, 39 pixels are free: the line shifts by 0, 19 or 39
      // for left, centred or right.
      const int aligned = layout.Alignment == 0 ? 0 : layout.Alignment == 1 ? free / 2 : free;
      const double u = static_cast<double>(pad.Left) + coat.OffsetX + aligned;
      const double v = static_cast<double>(pad.Top) + coat.OffsetY + static_cast<double>(i) * line_height;
      // Rounded after the whole rotation, so rounding errors do not add up from line to line.
      offsets.push_back(gdi::POINT{TruncToInt(std::round(u * c + v * s)), TruncToInt(std::round(-u * s + v * c))});
    }
  }
  return stamp;
}

void ApplyCoat(gdi::Dc& dc, const TextCoat& coat) {
  dc.SetTextColor(coat.Color);
  dc.SetTextEffect(coat.Effect);
}

void DrawCoat(gdi::Dc& dc, const TextStamp& stamp, const TextStampLayout& layout, std::size_t coat, int x, int y) {
  for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
    const std::string& line = layout.Lines[i];
    if (line.empty()) continue;  // an empty line only spaces the others
    const gdi::POINT offset = stamp.Offsets[coat][i];
    dc.TextOut(ClampToInt(Sum(x, offset.x)), ClampToInt(Sum(y, offset.y)), line.data(), static_cast<int>(line.size()));
  }
}

// Applies each coat before measuring its lines, so the ink is measured under that coat's effect.
gdi::RECT StampInkBox(gdi::Dc& dc, const TextStamp& stamp, const TextStampLayout& layout, int x, int y) {
  gdi::RECT box{};
  bool any = false;
  for (std::size_t coat = 0; coat < layout.Coats.size(); ++coat) {
    ApplyCoat(dc, layout.Coats[coat]);
    for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
      const std::string& line = layout.Lines[i];
      const gdi::POINT offset = stamp.Offsets[coat][i];
      gdi::RECT ink;
      if (!dc.GetTextInkBox(ClampToInt(Sum(x, offset.x)), ClampToInt(Sum(y, offset.y)), line.data(),
                            static_cast<int>(line.size()), &ink) ||
          ink.right <= ink.left || ink.bottom <= ink.top)
        continue;
      // The first inked line replaces the zero rectangle instead of joining it; otherwise ink at
      // {50, 60, 90, 80} would stretch the box to the origin.
      box = any ? gdi::RECT{std::min(box.left, ink.left), std::min(box.top, ink.top), std::max(box.right, ink.right),
                            std::max(box.bottom, ink.bottom)}
                : ink;
      any = true;
    }
  }
  return box;
}
