// Text beyond one left-to-right run: bidirectional lines in their visual order, the outline and
// blur effects of text output, and the ink box that text output reports before drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_face_set.h"
#include "platform/gdi/text_layout.h"
#include "text_fixture.h"

namespace {

using text_test::MakeFont;
using text_test::Surface;

// The clusters of a laid-out line from left to right.
std::vector<unsigned> VisualClusters(const char* face, std::u32string_view text) {
  gdi::LOGFONT description;
  description.lfHeight = -32;
  std::strncpy(description.lfFaceName, face, gdi::LF_FACESIZE - 1);
  const gdi::TextLayout layout = gdi::LayOutText(*gdi::AcquireFaceSet(description), text);
  // The pointers refer into layout.glyphs, which must stay unchanged until the clusters have been
  // read.
  std::vector<const gdi::PlacedGlyph*> glyphs;
  for (const gdi::PlacedGlyph& glyph : layout.glyphs) glyphs.push_back(&glyph);
  // Sorting by x makes the result independent of the order in which the layout stores its glyphs;
  // being stable, it keeps glyphs at the same x in stored order.
  std::stable_sort(glyphs.begin(), glyphs.end(), [](auto* a, auto* b) { return a->x < b->x; });
  std::vector<unsigned> clusters;
  for (const gdi::PlacedGlyph* glyph : glyphs) clusters.push_back(glyph->cluster);
  return clusters;
}

TEST(BidiLayout, GlyphsComeInVisualOrder) {
  struct Case {
    const char* name;
    std::u32string_view text;
    std::vector<unsigned> visual;  // character indices from left to right
  };
  // "שלום © Jane 2025": a Hebrew first letter makes the line right to left, and the Latin run
  // with its number reads left to right inside it. The reverse order puts the Hebrew last.
  const Case cases[] = {
      {"right-to-left line", U"\u05E9\u05DC\u05D5\u05DD \u00A9 Jane 2025",
       {7, 8, 9, 10, 11, 12, 13, 14, 15, 6, 5, 4, 3, 2, 1, 0}},
      {"left-to-right line", U"\u00A9 Jane 2025 \u05E9\u05DC\u05D5\u05DD",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 14, 13, 12}},
      {"brackets in a right-to-left line", U"\u05D0(\u05D1)", {3, 2, 1, 0}},
      {"left-to-right only", U"Pictora 2025", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  // The expected lists name each character exactly once, so a new case needs text that yields one
  // glyph per character. Only positions are compared, so the bracket case does not check which
  // bracket shape is drawn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisualClusters("DejaVu Sans", c.text), c.visual);
  }
}

TEST(BidiLayout, ExtentIsTheSumOfTheRunsWhateverTheirOrder) {
  Surface surface(10, 10);
  surface.dc->SelectObject(MakeFont("DejaVu Sans", -30));
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD", latin = "Jane 2025";
  const int mixed = surface.Extent(hebrew + " " + latin).cx;
  // Extents are whole pixels, so three separately measured parts can differ slightly from the line
  // measured in one go.
  EXPECT_NEAR(mixed, surface.Extent(hebrew).cx + surface.Extent(" ").cx + surface.Extent(latin).cx, 2);
}

// The ink a drawing left against the box text output announced for it.
struct Drawn {
  // The two boxes count their far edges differently: right and bottom are the last inked pixel
  // here, but one past it in the announced rectangle.
  Surface::InkBox ink;
  gdi::RECT announced;
};
// Each call draws on a fresh black surface, so the ink found belongs to this text alone. The box
// is asked for with the same font, effect and position as the drawing. Text must fit in 520x360,
// because ink beyond the edge is not seen by the scan.
Drawn DrawWithEffect(const gdi::HFONT& font, const std::string& text, const gdi::TextEffect& effect, int x, int y) {
  Surface surface(520, 360);
  surface.dc->SelectObject(font);
  surface.dc->SetTextEffect(effect);
  Drawn drawn;
  EXPECT_TRUE(surface.dc->GetTextInkBox(x, y, text.data(), static_cast<int>(text.size()), &drawn.announced));
  EXPECT_TRUE(surface.Draw(x, y, text));
  drawn.ink = surface.FindInk();
  return drawn;
}

TEST(TextEffectOut, InkBoxIsWhereTheInkLands) {
  struct Case {
    int escapement, outline, blur;
  };
  // Escapement is in tenths of a degree, so the turned cases are 30, −45 and 90 degrees, the last
  // two combined with both effects.
  static constexpr Case kCases[] = {{0, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 2, 3}, {300, 0, 0}, {-450, 4, 2}, {900, 1, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.escapement << " outline " << c.outline << " blur " << c.blur);
    const Drawn drawn = DrawWithEffect(MakeFont("DejaVu Sans", -40, c.escapement, 0, true), "fjord Ay",
                                       gdi::TextEffect{c.outline, c.blur}, 180, 160);
    // An empty scan keeps its starting values, 1 << 30 and −1, which would make the edge
    // comparisons below meaningless.
    ASSERT_TRUE(drawn.ink.Any());
    EXPECT_EQ(drawn.announced.left, drawn.ink.left);
    EXPECT_EQ(drawn.announced.top, drawn.ink.top);
    EXPECT_EQ(drawn.announced.right, drawn.ink.right + 1);
    EXPECT_EQ(drawn.announced.bottom, drawn.ink.bottom + 1);
  }
  Surface surface(10, 10);
  surface.dc->SelectObject(MakeFont("DejaVu Sans", -40));
  // The box starts two wide, so a width of 0 afterwards shows that the call wrote to it. Text
  // without ink still succeeds; only the null rectangle makes the call fail.
  gdi::RECT box{1, 2, 3, 4};
  ASSERT_TRUE(surface.dc->GetTextInkBox(0, 0, " ", 1, &box));
  EXPECT_EQ(box.right - box.left, 0) << "a space has no ink";
  EXPECT_FALSE(surface.dc->GetTextInkBox(0, 0, "a", 1, nullptr));
}

TEST(TextEffectOut, OutlineGrowsTheGlyphsAllRound) {
  const gdi::HFONT font = MakeFont("DejaVu Sans", -48);
  const Drawn plain = DrawWithEffect(font, "HOLE", gdi::TextEffect{}, 100, 100);
  for (int width : {1, 3, 8}) {
    SCOPED_TRACE(width);
    const Drawn grown = DrawWithEffect(font, "HOLE", gdi::TextEffect{width, 0}, 100, 100);
    // Every side is measured against the plain drawing at the same position. For width 8 the left
    // edge must move out by 7 to 9 pixels; the margin of 1 covers the soft edge pixels.
    EXPECT_NEAR(plain.ink.left - grown.ink.left, width, 1);
    EXPECT_NEAR(grown.ink.right - plain.ink.right, width, 1);
    EXPECT_NEAR(plain.ink.top - grown.ink.top, width, 1);
    EXPECT_NEAR(grown.ink.bottom - plain.ink.bottom, width, 1);
    EXPECT_GT(grown.ink.total, plain.ink.total);
  }
}

TEST(TextEffectOut, BlurSpreadsTheCoverageAndKeepsItsSum) {
  const gdi::HFONT font = MakeFont("DejaVu Sans", -48);
  const Drawn sharp = DrawWithEffect(font, "Blur", gdi::TextEffect{}, 100, 100);
  const Drawn blurred = DrawWithEffect(font, "Blur", gdi::TextEffect{0, 6}, 100, 100);
  // The blurred edge must move out by 3 to 6 pixels for a blur of 6. It may stop short of the full
  // radius, since very faint coverage can round to zero.
  EXPECT_GT(sharp.ink.left - blurred.ink.left, 2);
  EXPECT_LE(sharp.ink.left - blurred.ink.left, 6);
  EXPECT_LE(blurred.ink.bottom - sharp.ink.bottom, 6);
  // Blur moves coverage around without adding any, so the totals may differ by no more than 3
  // percent.
  EXPECT_NEAR(static_cast<double>(blurred.ink.total), static_cast<double>(sharp.ink.total), sharp.ink.total * 0.03);

  Surface surface(10, 10);
  // Setting returns the effect that was in force before, here the default. Out-of-range values are
  // clamped rather than refused: −5 becomes 0 and 100000 becomes kMaxTextEffect.
  EXPECT_EQ(surface.dc->SetTextEffect(gdi::TextEffect{-5, 100000}), gdi::TextEffect{});
  EXPECT_EQ(surface.dc->GetTextEffect(), (gdi::TextEffect{0, gdi::kMaxTextEffect}));
}

}  // namespace
