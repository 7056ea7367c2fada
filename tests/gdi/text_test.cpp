// Text output: where the text cell lands, turning by the escapement, decorations, weight, every
// bitmap depth, clipping, the background cell, reuse of rendered text, and threads.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font_face_set.h"
#include "platform/gdi/text_mask_cache.h"
#include "text_fixture.h"

namespace {

using text_test::MakeFont;
using text_test::Surface;

// Draws text on sections in memory and judges it by pixels: ink bounds, ink inside the turned
// cell, long bars, raw values and byte-for-byte comparison. The usual path is to select a font
// into a Surface, measure the text, draw it and scan the result against that extent, so no stored
// pictures are needed. The text mixes ideographs and Latin letters, so several faces may take part
// in one line. Surfaces belong to single tests, but the mask cache is shared by the whole process;
// the thread test therefore clears it before drawing its reference.
const std::string kText = "水印Pictora";

// Whether (px, py) lies within `slack` pixels of the cell of width cx and height cy whose top-left
// is (x, y), turned counterclockwise by `degrees` about that corner.
bool InTurnedCell(double px, double py, int x, int y, int cx, int cy, double degrees, double slack) {
  const double a = degrees * M_PI / 180;
  // The half pixel moves the test to the pixel's centre, so a pixel counts by where its middle
  // lies.
  const double dx = px + 0.5 - x, dy = py + 0.5 - y;
  // Undo the turn: cell coordinates u along the baseline, v downward across it.
  const double u = dx * std::cos(a) - dy * std::sin(a);
  // Rows count downward, which fixes the signs: at 90 degrees a point 10 pixels above the corner
  // has dx = 0, dy = -10, giving u = 10 and v = 0, so upward is along the baseline.
  const double v = dx * std::sin(a) + dy * std::cos(a);
  return u >= -slack && u <= cx + slack && v >= -slack && v <= cy + slack;
}

TEST(TextOut, CellTopLeftLandsOnTheReferencePoint) {
  Surface surface(400, 160);
  surface.dc->SelectObject(gdi::CreatePointFont(360, "隶书"));
  const gdi::SIZE extent = surface.Extent(kText);
  ASSERT_TRUE(surface.Draw(40, 50, kText));
  const auto ink = surface.FindInk();
  ASSERT_TRUE(ink.Any());
  // The reference point is the cell's top-left corner and not the baseline, so no ink may lie left
  // of or above it.
  EXPECT_GE(ink.left, 40);
  EXPECT_GE(ink.top, 50);
  EXPECT_LT(ink.right, 40 + extent.cx);
  EXPECT_LT(ink.bottom, 50 + extent.cy);
  // The first ideograph starts near the left edge and reaches near the top of the cell.
  EXPECT_LE(ink.left, 40 + 8);
  EXPECT_LE(ink.top, 50 + extent.cy / 4);
  // Ink must also come close to the far end, or text cut short would pass the bounds above.
  EXPECT_GE(ink.right, 40 + extent.cx - 12);
  // White text on black: the full-coverage pixels take the text colour exactly.
  bool full = false;
  for (int y = ink.top; y <= ink.bottom; ++y) {
    for (int x = ink.left; x <= ink.right; ++x) full |= surface.Raw(x, y) == 0xFFFFFF;
  }
  EXPECT_TRUE(full);
}

TEST(TextOut, EscapementTurnsTheCellAboutItsTopLeft) {
  struct Case {
    int escapement;
  };
  // Tenths of a degree: level, slanted both ways, a quarter and a half turn, and 127.5 degrees,
  // where both cosine and sine matter and the cosine is negative.
  static constexpr Case kCases[] = {{0}, {300}, {900}, {-450}, {1800}, {1275}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.escapement);
    // The reference point is in the middle of a large square, so the text fits whichever way it
    // turns.
    Surface surface(600, 600);
    surface.dc->SelectObject(MakeFont("隶书", -48, c.escapement));
    const gdi::SIZE extent = surface.Extent(kText);
    ASSERT_TRUE(surface.Draw(300, 300, kText));
    long long inked = 0, stray = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 600; ++x) {
        if (surface.Ink(x, y) == 0) continue;
        ++inked;
        // The slack of 1.5 pixels admits faintly covered pixels along the slanted edges.
        if (!InTurnedCell(x, y, 300, 300, extent.cx, extent.cy, c.escapement / 10.0, 1.5)) ++stray;
      }
    }
    // Without a minimum of ink, a blank picture would pass the stray test.
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(stray, 0) << "ink outside the turned text cell";
  }
}

TEST(TextOut, UpwardTextAtNinetyDegreesOccupiesCellHeightAcross) {
  Surface surface(200, 400);
  surface.dc->SelectObject(MakeFont("隶书", -48, 900));
  const gdi::SIZE extent = surface.Extent(kText);
  ASSERT_TRUE(surface.Draw(60, 350, kText));
  const auto ink = surface.FindInk();
  ASSERT_TRUE(ink.Any());
  // At 90 degrees the cell's height runs rightward from x = 60 and its width upward from y = 350,
  // so cy bounds the columns and cx the rows.
  EXPECT_GE(ink.left, 60);
  EXPECT_LT(ink.right, 60 + extent.cy);
  EXPECT_LT(ink.bottom, 350);
  EXPECT_GE(ink.top, 350 - extent.cx);
  EXPECT_GE(ink.bottom, 350 - 8) << "the text starts at the reference point";
  EXPECT_LE(ink.top, 350 - extent.cx + 12) << "and runs upward its whole length";
  EXPECT_LE(ink.left, 60 + extent.cy / 4) << "the cell's top edge lies on the left";
}

TEST(TextOut, UnderlineAndStrikeOutCrossTheWholeText) {
  // Rows whose ink spans nearly the whole advance: only a bar makes them.
  auto bar_rows = [](const Surface& s, int from_y, int to_y, int x0, int width) {
    std::vector<int> rows;
    for (int y = from_y; y < to_y; ++y) {
      // Finds the longest unbroken run of strong ink in the row; one weak pixel starts the count
      // again. Letters leave gaps, so their runs stay short.
      int run = 0, best = 0;
      for (int x = x0; x < x0 + width; ++x) {
        run = s.Ink(x, y) > 128 ? run + 1 : 0;
        best = std::max(best, run);
      }
      if (best >= width * 9 / 10) rows.push_back(y);
    }
    return rows;
  };
  const std::string text = "Pictora 水印";
  for (int escapement : {0, 1800}) {
    SCOPED_TRACE(escapement);
    Surface plain(500, 300), underlined(500, 300), struck(500, 300);
    plain.dc->SelectObject(MakeFont("隶书", -48, escapement));
    underlined.dc->SelectObject(MakeFont("隶书", -48, escapement, 0, false, true));
    struck.dc->SelectObject(MakeFont("隶书", -48, escapement, 0, false, false, true));
    const gdi::SIZE extent = plain.Extent(text);
    // Decorations must not change the advance, or underlined text would be laid out differently
    // from plain text.
    EXPECT_EQ(underlined.Extent(text).cx, extent.cx);
    const gdi::FontFaceSet& faces = plain.dc->CurrentFont()->Faces();
    // The distance from the cell's top to the baseline, which the bar positions below are measured
    // from.
    const int ascent = faces.Metrics().ascent;
    // Unturned from (20, 100); turned half round about (480, 200), so it lies to the left, above.
    const int x = escapement ? 480 : 20, y = escapement ? 200 : 100;
    for (Surface* s : {&plain, &underlined, &struck}) s->Draw(x, y, text);
    // Trims 4 pixels at both ends to avoid the bar's edges. Turned half round, the text runs left
    // from x, so its left end is x - extent.cx.
    const int x0 = escapement ? x - extent.cx + 4 : x + 4, width = extent.cx - 8;
    // Plain text must give no bar rows, otherwise finding some in the other two pictures would
    // prove nothing.
    EXPECT_TRUE(bar_rows(plain, 0, 300, x0, width).empty());
    const std::vector<int> under = bar_rows(underlined, 0, 300, x0, width);
    const std::vector<int> strike = bar_rows(struck, 0, 300, x0, width);
    ASSERT_FALSE(under.empty());
    ASSERT_FALSE(strike.empty());
    if (escapement == 0) {
      EXPECT_GT(under.front(), y + ascent) << "below the baseline";
      EXPECT_LT(under.back(), y + extent.cy);
      EXPECT_LT(strike.back(), y + ascent) << "above the baseline";
      // The strike-out must also stay clear of the top third of the ascent, so it crosses the
      // letters.
      EXPECT_GT(strike.front(), y + ascent / 3);
    } else {
      // After a half turn the baseline is at y - ascent. What was below it is now further up, so
      // the underline has smaller row numbers and the strike-out larger ones.
      EXPECT_LT(under.back(), y - ascent) << "the turned baseline lies above";
      EXPECT_GT(strike.front(), y - ascent);
    }
  }
}

TEST(TextOut, BoldIsWiderAndDenser) {
  // One face has its bold synthesised and the other has a real bold face, so both ways of making
  // weight are tested.
  for (const char* face : {"隶书", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    Surface regular(600, 120), bold(600, 120);
    regular.dc->SelectObject(MakeFont(face, -48, 0, 400));
    bold.dc->SelectObject(MakeFont(face, -48, 0, 700));
    // The measured extent must grow along with the ink, or bold text would overrun the space
    // callers reserve.
    EXPECT_GT(bold.Extent(kText).cx, regular.Extent(kText).cx);
    regular.Draw(10, 10, kText);
    bold.Draw(10, 10, kText);
    const auto r = regular.FindInk(), b = bold.FindInk();
    EXPECT_GT(b.right - b.left, r.right - r.left);
    // At least a fifth more coverage is asked for, so a small widening of the advance alone is not
    // enough.
    EXPECT_GT(b.total, r.total * 6 / 5) << "more coverage";
  }
}

TEST(TextOut, ItalicLeansToTheRight) {
  // The centre of the upper half of the ink moves right against the lower half.
  auto lean = [](const Surface& s) {
    const auto box = s.FindInk();
    const int middle = (box.top + box.bottom) / 2;
    // Sums of x weighted by ink, with the weights beside them; dividing gives the mean x of each
    // half. Both halves must hold ink, or the division has no meaning.
    double upper = 0, upper_weight = 0, lower = 0, lower_weight = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        const double ink = s.Ink(x, y);
        (y < middle ? upper : lower) += ink * x;
        (y < middle ? upper_weight : lower_weight) += ink;
      }
    }
    return upper / upper_weight - lower / lower_weight;
  };
  for (const char* face : {"隶书", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    Surface upright(300, 120), italic(300, 120);
    upright.dc->SelectObject(MakeFont(face, -64, 0, 400, false));
    italic.dc->SelectObject(MakeFont(face, -64, 0, 400, true));
    upright.Draw(20, 10, "IlI中");
    italic.Draw(20, 10, "IlI中");
    // Compared with the upright text because its letters may have a lean value of their own; the
    // slant must add more than 2 pixels to it.
    EXPECT_GT(lean(italic), lean(upright) + 2);
  }
}

TEST(TextOut, PaintsTheTextColourOnEveryDepth) {
  // Blue comes first, so entry 2 is red and entry 3 is green.
  const std::vector<gdi::RGBQUAD> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  static constexpr std::uint32_t kMasks565[3] = {0xF800, 0x07E0, 0x001F};
  struct Case {
    int bits;
    bool bit_fields;
    gdi::COLORREF color;
    std::uint32_t expected;  // raw pixel value of full coverage
  };
  // The expected values follow each depth's layout: the off-white colour takes the white entry at
  // 1 bpp, (0, 250, 10) takes green at entry 3, white in 5-5-5 is 0x7FFF, and (10, 20, 30) is
  // 0x0A141E because blue is the lowest byte.
  static constexpr Case kCases[] = {
      {1, false, gdi::RGB(255, 255, 255), 1},   {1, false, gdi::RGB(250, 240, 230), 1},
      {4, false, gdi::RGB(255, 0, 0), 2},       {8, false, gdi::RGB(0, 250, 10), 3},
      {16, false, gdi::RGB(255, 255, 255), 0x7FFF}, {16, true, gdi::RGB(255, 0, 0), 0xF800},
      {24, false, gdi::RGB(10, 20, 30), 0x0A141E}, {32, false, gdi::RGB(200, 100, 50), 0xC86432},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, colour " << std::hex << c.color);
    Surface surface(300, 100, c.bits, c.bits <= 8 ? palette : std::vector<gdi::RGBQUAD>{},
                    c.bit_fields ? gdi::BI_BITFIELDS : gdi::BI_RGB, c.bit_fields ? kMasks565 : nullptr);
    surface.dc->SelectObject(gdi::CreatePointFont(360, "隶书"));
    surface.dc->SetTextColor(c.color);
    const std::uint64_t generation = surface.bitmap->Generation();
    ASSERT_TRUE(surface.Draw(5, 5, kText));
    // Drawing through the context must also change the generation number, not just direct calls to
    // the painting code.
    EXPECT_NE(surface.bitmap->Generation(), generation);
    int full = 0, other = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 300; ++x) {
        const std::uint32_t raw = surface.Raw(x, y);
        if (raw == c.expected) {
          ++full;
        } else if (raw != 0) {
          ++other;
        }
        // The text was drawn from (5, 5), so ink above or left of that point means that it was
        // placed wrongly at this depth.
        if (raw != 0) {
          EXPECT_TRUE(x >= 5 && y >= 5) << x << "," << y;
        }
      }
    }
    EXPECT_GT(full, 300);
    if (c.bits <= 8) {
      // Partial coverage must settle on black or the text colour's own entry; a third value would
      // mean a wrong mix or a wrong search.
      EXPECT_EQ(other, 0) << "indexed pixels take an entry of the table";
    }
  }
}

TEST(TextOut, OffTheBitmapIsClippedWithoutHarm) {
  struct Case {
    int x, y, escapement;
    bool reaches_bitmap;
  };
  // Positions near the limits of int overflow if the text's width is added in 32 bits: INT_MAX -
  // 10 leaves room for just 10 pixels. The last four rows start off the bitmap or run off it, and
  // must still leave ink.
  static constexpr Case kCases[] = {
      {-1000, -1000, 0, false}, {INT_MAX - 10, 5, 0, false}, {INT_MIN, INT_MIN, 0, false},
      {5, INT_MAX, 900, false}, {INT_MIN, 10, 450, false},   {-60, -20, 0, true},
      {250, 90, 0, true},       {10, 20, 900, true},          {-30, 60, 300, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " @" << c.escapement);
    Surface surface(300, 100);
    // The underline is on so that the bar is clipped along with the glyphs.
    surface.dc->SelectObject(MakeFont("隶书", -48, c.escapement, 0, false, true));
    // Text that misses the bitmap entirely still counts as drawn, so the call reports success.
    EXPECT_TRUE(surface.Draw(c.x, c.y, kText));
    EXPECT_EQ(surface.FindInk().Any(), c.reaches_bitmap);
  }
  // An em far beyond any bitmap and a long text are drawn only where they meet the pixels.
  Surface surface(200, 200);
  surface.dc->SelectObject(MakeFont("宋体", -5000));
  EXPECT_TRUE(surface.Draw(-1000, -1500, "水"));
  // Absurd sizes are held to bounds: drawn where they meet the bitmap, measured finitely.
  for (const int height : {INT_MAX, INT_MIN, 1, -1}) {
    for (const int width : {0, INT_MAX, INT_MIN}) {
      SCOPED_TRACE(testing::Message() << height << " x " << width);
      gdi::LOGFONT description;
      description.lfHeight = height;
      description.lfWidth = width;
      std::strcpy(description.lfFaceName, "隶书");
      surface.dc->SelectObject(gdi::CreateFontIndirect(description));
      EXPECT_TRUE(surface.Draw(-10, -10, kText));
      const gdi::SIZE extent = surface.Extent(kText);
      EXPECT_GE(extent.cx, 0);
      EXPECT_GT(extent.cy, 0);
      // A limit on the measured height for the huge requests, so callers can add and multiply
      // extents without absurd values.
      EXPECT_LE(extent.cy, 40000);
    }
  }
  // 50000 pixels left of the bitmap along a 30° baseline is 28868 pixels further down.
  Surface lower(200, 200);
  lower.dc->SelectObject(MakeFont("宋体", -12, 300));
  const std::string long_text(200000, 'W');
  // 50000 * tan 30° is about 28868, so the line passes the left edge near y = 100. The bitmap is
  // 50000 / cos 30°, about 57735 pixels, along the text, so the glyphs before it must be passed
  // over correctly.
  EXPECT_TRUE(lower.Draw(-50000, 100 + 28868, long_text));
  const auto ink = lower.FindInk();
  ASSERT_TRUE(ink.Any());
  // Ink near both sides shows that the visible stretch is whole and not merely touched at one
  // point.
  EXPECT_LT(ink.left, 20);
  EXPECT_GT(ink.right, 180);
}

TEST(TextOut, OpaqueModeFillsTheTurnedCell) {
  for (int escapement : {0, 300}) {
    SCOPED_TRACE(escapement);
    Surface surface(400, 300);
    surface.dc->SelectObject(MakeFont("隶书", -48, escapement));
    // The extent is taken from the same font and turn as the drawing, so it describes the very
    // cell that should be filled.
    const gdi::SIZE extent = surface.Extent(kText);
    surface.dc->SetBkMode(gdi::OPAQUE);
    surface.dc->SetBkColor(gdi::RGB(255, 0, 0));
    surface.dc->SetTextColor(gdi::RGB(0, 0, 255));
    surface.Draw(60, 200, kText);
    long long red = 0, blue = 0, stray = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        const std::uint32_t raw = surface.Raw(x, y);
        // Black is the untouched section. Neither the background nor the text colour is black, so
        // any other value was put there by the drawing.
        if (raw == 0) continue;
        if (raw == 0xFF0000) ++red;
        if (raw == 0x0000FF) ++blue;
        if (!InTurnedCell(x, y, 60, 200, extent.cx, extent.cy, escapement / 10.0, 1.5)) ++stray;
      }
    }
    // Glyphs cover part of the background, so just a third of the cell's area is required to stay
    // pure red.
    EXPECT_GT(red, extent.cx * extent.cy / 3) << "background between the glyphs";
    EXPECT_GT(blue, 500) << "glyphs over it";
    // Pure red and pure blue together may not exceed the cell's area plus about one pixel around
    // its edge. Blended pixels are in neither count.
    EXPECT_LE(red + blue, static_cast<long long>(extent.cx) * extent.cy + 2 * (extent.cx + extent.cy));
    EXPECT_EQ(stray, 0);
  }
}

TEST(TextOut, ViewportOriginAndWorldTranslationMoveTheText) {
  Surface reference(300, 120), shifted(300, 120), translated(300, 120);
  for (Surface* s : {&reference, &shifted, &translated}) s->dc->SelectObject(MakeFont("隶书", -40, 200));
  reference.Draw(37, 64, kText);
  // The origin adds to the coordinates: 30 + 7 = 37 and 60 + 4 = 64, the point used for the
  // reference.
  shifted.dc->SetViewportOrgEx(30, 60, nullptr);
  shifted.Draw(7, 4, kText);
  // A world transform is accepted only in advanced mode, so the mode has to be set first.
  translated.dc->SetGraphicsMode(gdi::GM_ADVANCED);
  gdi::XFORM move;
  move.eDx = 37;
  move.eDy = 64;
  translated.dc->SetWorldTransform(move);
  translated.Draw(0, 0, kText);
  // Three blank pictures would also be equal, so the reference must hold ink.
  EXPECT_TRUE(reference.FindInk().Any());
  // Whole translations must not resample or shift the glyphs by a fraction, so the bytes are
  // compared exactly.
  EXPECT_EQ(shifted.Bytes(), reference.Bytes());
  EXPECT_EQ(translated.Bytes(), reference.Bytes());
}

TEST(TextOut, RepeatedCopiesAreIdenticalAtEveryIntegerPosition) {
  // The same text at another integer point is the same pixels moved: the tiled grid relies on
  // one rendering serving every copy.
  for (int escapement : {0, 300, -900}) {
    SCOPED_TRACE(escapement);
    Surface first(300, 300), second(300, 300);
    first.dc->SelectObject(MakeFont("隶书", -36, escapement));
    second.dc->SelectObject(MakeFont("隶书", -36, escapement));
    first.Draw(120, 150, kText);
    // The second copy is at (137, 127), an offset of (17, -23) with different steps in x and y, so
    // a swapped axis cannot pass.
    second.Draw(120 + 17, 150 - 23, kText);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 300; ++x) {
        const int moved_x = x + 17, moved_y = y - 23;
        // Pixels moved off the picture have no partner. The shift goes right and up, so the left
        // and bottom edges need no test.
        if (moved_x >= 300 || moved_y < 0) continue;
        ASSERT_EQ(first.Raw(x, y), second.Raw(moved_x, moved_y)) << x << "," << y;
      }
    }
  }
}

TEST(TextOut, ThreadsDrawingAtOnceMatchOneThread) {
  struct Job {
    const char* face;
    int escapement, weight;
    const char* text;
  };
  // Sizes no other test uses, so the threads also match and open these faces concurrently.
  static constexpr Job kJobs[] = {{"隶书", 300, 700, "并行水印 Pictora"}, {"宋体", -150, 400, "线程 Threads 123"},
                                  {"MS Shell Dlg", 900, 700, "Dialog 对话框"}, {"黑体", 0, 400, "黑体 fallback ✓"}};
  constexpr int kRounds = 6;
  // Builds a new surface and font on every call, so threads running it share nothing of the test's
  // own, just what the library keeps for the process.
  auto draw = [](const Job& job, int round) {
    Surface surface(320, 320);
    // Heights run from -71 to -76 over the six rounds.
    surface.dc->SelectObject(MakeFont(job.face, -(71 + round), job.escapement, job.weight));
    for (int i = 0; i < 6; ++i) surface.Draw(20 + 40 * i, 300 - 30 * i, job.text);
    return surface.Bytes();
  };
  // Sized before the threads start, so it never reallocates. Thread j writes slots j * 6 to j * 6
  // + 5 and no others, so no lock is needed; thread 2 in round 3 writes slot 15.
  std::vector<std::vector<std::uint8_t>> concurrent(std::size(kJobs) * kRounds);
  std::vector<std::thread> threads;
  for (std::size_t j = 0; j < std::size(kJobs); ++j) {
    // The index is captured by value because the loop goes on changing it; the rest is captured by
    // reference and stays alive until the joins.
    threads.emplace_back([&, j] {
      for (int round = 0; round < kRounds; ++round) concurrent[j * kRounds + round] = draw(kJobs[j], round);
    });
  }
  // All threads must be finished before the results are read and the cache is cleared.
  for (std::thread& t : threads) t.join();
  // Rendered again on this thread alone, not taken from what the threads left in the cache.
  gdi::TextMaskCache::Shared().Clear();
  for (std::size_t j = 0; j < std::size(kJobs); ++j) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(testing::Message() << kJobs[j].face << " round " << round);
      // Byte equality catches a torn or mixed-up mask as well as a wrong face chosen in a race.
      EXPECT_EQ(concurrent[j * kRounds + round], draw(kJobs[j], round));
    }
  }
}

TEST(TextOut, RefusesWhatCannotBeDrawn) {
  Surface surface(50, 50);
  EXPECT_FALSE(surface.dc->TextOut(0, 0, "x", -1));
  EXPECT_FALSE(surface.dc->TextOut(0, 0, nullptr, 2));
  // Nothing to draw counts as success, and with a count of 0 the text pointer may even be null, as
  // the next check shows.
  EXPECT_TRUE(surface.dc->TextOut(0, 0, "", 0));
  EXPECT_TRUE(surface.dc->TextOut(0, 0, nullptr, 0));
  // Bytes that are not text in the locale's set are drawn as replacement marks, not skipped.
  surface.dc->SelectObject(MakeFont("宋体", -20));
  EXPECT_TRUE(surface.Draw(2, 2, "\xff\xfe"));
  // Success alone would not tell replacement marks from skipped bytes, so ink is required as well.
  EXPECT_TRUE(surface.FindInk().Any());
  // The stock context starts with the 1x1 monochrome bitmap, which text may draw on.
  const auto fresh = gdi::Dc::CreateCompatibleDC(nullptr);
  // No font or bitmap has been selected here, so the call must work with the context's defaults.
  EXPECT_TRUE(fresh->TextOut(0, 0, "x", 1));
}

}  // namespace
