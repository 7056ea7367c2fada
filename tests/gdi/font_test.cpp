// Fonts: descriptions, matching of Windows face names to installed faces, fallback coverage and
// the extent of text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/gdi/font.h"
#include "platform/gdi/font_face_set.h"
#include "platform/gdi/narrow_text.h"
#include "platform/gdi/text_layout.h"
#include "text_fixture.h"

namespace {

using text_test::MakeFont;
using text_test::Surface;

// Checks fonts from description to measured text. The first tests read descriptions back through
// GetObject; the matching tests look at the faces chosen for a name, the fallback faces behind
// them and the synthetic bold and italic flags; the extent tests select fonts into a small Surface
// and measure strings; the last decodes bytes into characters, the step before layout. The
// matching tests depend on the named font families being installed. Extents are mostly compared
// with each other or with loose bounds, so they tolerate small differences in font metrics.
TEST(FontDescription, PointFontAndGetObject) {
  const gdi::HFONT font = gdi::CreatePointFont(360, "隶书");
  ASSERT_TRUE(font);
  gdi::LOGFONT read;
  // A marker value: reading 0 afterwards shows that GetObject overwrote the field.
  read.lfWeight = 123;
  ASSERT_EQ(gdi::GetObject(font, sizeof(gdi::LOGFONT), &read), static_cast<int>(sizeof(gdi::LOGFONT)));
  // The size is in tenths of a point: 360 is 36 points, and 36 * 96 / 72 = 48 pixels. The minus
  // sign marks an em height, not a cell height.
  EXPECT_EQ(read.lfHeight, -48);
  EXPECT_EQ(read.lfWidth, 0);
  EXPECT_EQ(read.lfEscapement, 0);
  EXPECT_EQ(read.lfOrientation, 0);
  // The weight stays 0, meaning unspecified, and is not replaced by 400 in the description.
  EXPECT_EQ(read.lfWeight, 0);
  EXPECT_EQ(read.lfItalic, 0);
  EXPECT_EQ(read.lfUnderline, 0);
  EXPECT_EQ(read.lfStrikeOut, 0);
  EXPECT_EQ(read.lfCharSet, gdi::DEFAULT_CHARSET);
  EXPECT_STREQ(read.lfFaceName, "隶书");
  // A buffer one byte too small is refused outright rather than filled in part.
  EXPECT_EQ(gdi::GetObject(font, sizeof(gdi::LOGFONT) - 1, &read), 0);

  // 9 points are 12 pixels at 96 dpi; 10.5 points round to 14.
  gdi::GetObject(gdi::CreatePointFont(90, "MS Shell Dlg"), sizeof(gdi::LOGFONT), &read);
  EXPECT_EQ(read.lfHeight, -12);
  gdi::GetObject(gdi::CreatePointFont(105, "宋体"), sizeof(gdi::LOGFONT), &read);
  EXPECT_EQ(read.lfHeight, -14);

  // A description round-trips whole, underline and strike-out included.
  const gdi::HFONT styled = MakeFont("楷体", 30, 450, 700, true, true, true);
  gdi::GetObject(styled, sizeof(gdi::LOGFONT), &read);
  // A positive height keeps its sign, since it means a cell height and not an em height.
  EXPECT_EQ(read.lfHeight, 30);
  EXPECT_EQ(read.lfEscapement, 450);
  EXPECT_EQ(read.lfWeight, 700);
  EXPECT_EQ(read.lfItalic, 1);
  EXPECT_EQ(read.lfUnderline, 1);
  EXPECT_EQ(read.lfStrikeOut, 1);
  EXPECT_STREQ(read.lfFaceName, "楷体");
}

TEST(FontDescription, DeletedFontIsRefused) {
  const gdi::HFONT font = gdi::CreatePointFont(120, "宋体");
  EXPECT_TRUE(gdi::DeleteObject(font));
  EXPECT_FALSE(gdi::DeleteObject(font)) << "already deleted";
  EXPECT_FALSE(gdi::DeleteObject(gdi::HFONT()));
  gdi::LOGFONT read;
  EXPECT_EQ(gdi::GetObject(font, sizeof(read), &read), 0);
  const auto dc = gdi::Dc::CreateCompatibleDC(nullptr);
  // The deleted font's handle is not empty, so SelectObject has to test the object's state as
  // well.
  EXPECT_FALSE(dc->SelectObject(font));
}

TEST(FontMatching, WindowsFaceNamesResolveThroughOurAliases) {
  struct Case {
    const char* face;
    const char* family;
    const char* alternative;  // a family preferred before it, if it happens to be installed
  };
  // Several faces appear under both their Chinese and their Latin names, because a description may
  // carry either and both must reach the same family.
  static constexpr Case kCases[] = {
      {"隶书", "AR PL UKai CN", nullptr},
      {"LiSu", "AR PL UKai CN", nullptr},
      {"STLiti", "AR PL UKai CN", nullptr},
      {"楷体", "AR PL UKai CN", nullptr},
      {"KaiTi", "AR PL UKai CN", nullptr},
      {"楷体_GB2312", "AR PL UKai CN", nullptr},
      {"仿宋", "AR PL UKai CN", nullptr},
      {"宋体", "Noto Serif CJK SC", nullptr},
      {"SimSun", "Noto Serif CJK SC", nullptr},
      {"新宋体", "Noto Serif CJK SC", nullptr},
      {"黑体", "Noto Sans CJK SC", nullptr},
      {"SimHei", "Noto Sans CJK SC", nullptr},
      {"微软雅黑", "Noto Sans CJK SC", nullptr},
      {"Microsoft YaHei", "Noto Sans CJK SC", nullptr},
      {"MS Shell Dlg", "DejaVu Sans", nullptr},
      {"MS Shell Dlg 2", "DejaVu Sans", nullptr},
      {"Tahoma", "DejaVu Sans", nullptr},
      {"Arial", "DejaVu Sans", "Liberation Sans"},
      {"Times New Roman", "DejaVu Serif", "Liberation Serif"},
      {"DejaVu Serif", "DejaVu Serif", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.face);
    const std::string family = gdi::CreatePointFont(120, c.face)->MatchedFamily();
    // Arial, for example, may give Liberation Sans where that is installed; otherwise the row must
    // give DejaVu Sans.
    if (c.alternative && family == c.alternative) continue;
    EXPECT_EQ(family, c.family);
  }
}

TEST(FontMatching, EveryCharacterHasARealGlyph) {
  // Latin, digits, symbols and Chinese in faces that each lack some of them: the fallback
  // faces fill in, so no character is drawn as the missing-glyph sign (glyph 0).
  const std::string text = "水印Pictora 0123456789 ,.;:!?@#%&*()[]+-=/ ，。！？：“”《》（）￥ 中文字体";
  // The last name matches no installed face, so it tests the path where the requested face
  // contributes nothing.
  for (const char* face : {"隶书", "宋体", "MS Shell Dlg", "Times New Roman", "NoSuchFaceAnywhere"}) {
    SCOPED_TRACE(face);
    const gdi::HFONT font = gdi::CreatePointFont(360, face);
    const gdi::FontFaceSet& faces = font->Faces();
    // The loop below indexes this list, so an empty one has to end the test here.
    ASSERT_FALSE(faces.Faces().empty());
    const std::u32string chars = gdi::DecodeNarrowText(text);
    for (char32_t c : chars) {
      SCOPED_TRACE(static_cast<unsigned>(c));
      // FaceFor returns an index into Faces(). Checking HasChar on that face proves that the
      // choice really covers the character, not merely that some index came back.
      EXPECT_TRUE(faces.Faces()[faces.FaceFor(c)].HasChar(c));
    }
    // The second half checks the layout's own output, since the right face could be chosen and a
    // wrong glyph still be placed.
    const gdi::TextLayout layout = gdi::LayOutText(faces, chars);
    ASSERT_FALSE(layout.glyphs.empty());
    for (const gdi::PlacedGlyph& glyph : layout.glyphs) EXPECT_NE(glyph.glyph, 0u);
  }
}

TEST(FontMatching, BoldAndItalicUseRealFacesOrSynthesise) {
  // DejaVu Sans has bold and oblique faces; the clerical face has neither.
  const gdi::FontFaceSet& dejavu = MakeFont("DejaVu Sans", -40, 0, 700, true)->Faces();
  // The front entry is the face matched for the request; fallback faces come after it.
  EXPECT_FALSE(dejavu.Faces().front().synthetic_bold);
  EXPECT_FALSE(dejavu.Faces().front().synthetic_italic);
  // The file name confirms that a real bold oblique face was opened, which the two clear flags
  // alone would not show.
  EXPECT_NE(dejavu.Faces().front().file.find("BoldOblique"), std::string::npos) << dejavu.Faces().front().file;
  const gdi::FontFaceSet& lisu = MakeFont("隶书", -40, 0, 700, true)->Faces();
  EXPECT_EQ(lisu.MatchedFamily(), "AR PL UKai CN");
  EXPECT_TRUE(lisu.Faces().front().synthetic_bold);
  EXPECT_TRUE(lisu.Faces().front().synthetic_italic);
  const gdi::FontFaceSet& regular = MakeFont("隶书", -40, 0, 400)->Faces();
  // At weight 400 the same face is left alone, so the flag depends on the requested weight and not
  // just on what the family lacks.
  EXPECT_FALSE(regular.Faces().front().synthetic_bold);
}

TEST(TextExtent, DefaultFontMeasuresTextAlongItsBaseline) {
  Surface surface(8, 8);
  surface.dc->SelectObject(gdi::CreatePointFont(360, "隶书"));
  const gdi::SIZE shui = surface.Extent("水印");
  const gdi::SIZE latin = surface.Extent("Pictora");
  const gdi::SIZE both = surface.Extent("水印Pictora");
  // Two ideographs of one em each come to 96 pixels; the range of 90 to 100 leaves room for the
  // face's own advances and rounding.
  EXPECT_GE(shui.cx, 90) << "two 48-pixel ideographs";
  EXPECT_LE(shui.cx, 100);
  EXPECT_GT(latin.cx, 100);
  EXPECT_GE(shui.cy, 48);
  EXPECT_EQ(shui.cy, latin.cy) << "the height is the cell's, whatever the characters";
  // Text measured whole may differ by one pixel from the sum of its parts, because each part is
  // rounded separately.
  EXPECT_NEAR(both.cx, shui.cx + latin.cx, 1);
  EXPECT_EQ(surface.Extent("").cx, 0);
  // Empty text has no width but still has the height of a line, which callers can use for spacing.
  EXPECT_EQ(surface.Extent("").cy, shui.cy);

  // Escapement turns the text, not its extent.
  surface.dc->SelectObject(MakeFont("隶书", -48, 300));
  // The -48 height equals the 36-point font above, so the extents can be compared exactly.
  EXPECT_EQ(surface.Extent("水印").cx, shui.cx);
  EXPECT_EQ(surface.Extent("水印").cy, shui.cy);

  gdi::SIZE size;
  // A negative count, missing text with a positive count and a missing result pointer are each
  // refused.
  EXPECT_FALSE(surface.dc->GetTextExtentPoint32("x", -1, &size));
  EXPECT_FALSE(surface.dc->GetTextExtentPoint32(nullptr, 3, &size));
  EXPECT_FALSE(surface.dc->GetTextExtentPoint32("x", 1, nullptr));
}

TEST(TextExtent, HeightAndWidthFields) {
  Surface surface(8, 8);
  struct Case {
    int height, width;
  };
  // Negative: em height; positive: cell height; zero: the default size; a width scales across.
  static constexpr Case kCases[] = {{-48, 0}, {48, 0}, {0, 0}, {-48, 12}, {-48, 48}};
  // The reference must be measured before the loop, which selects other fonts into the same
  // surface.
  surface.dc->SelectObject(MakeFont("DejaVu Sans", -48));
  const gdi::SIZE em48 = surface.Extent("Pictora");
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
    gdi::LOGFONT description;
    description.lfHeight = c.height;
    description.lfWidth = c.width;
    std::strcpy(description.lfFaceName, "DejaVu Sans");
    surface.dc->SelectObject(gdi::CreateFontIndirect(description));
    const gdi::SIZE size = surface.Extent("Pictora");
    if (c.height > 0) {
      // A positive height is met exactly by the whole cell, ascent plus descent.
      EXPECT_EQ(size.cy, c.height);
      EXPECT_LT(size.cx, em48.cx) << "a 48-pixel cell holds a smaller em";
    } else if (c.height == 0) {
      // Height 0 means a default size, so the test asks just for a readable range, 9 to 29 pixels.
      EXPECT_GT(size.cy, 8);
      EXPECT_LT(size.cy, 30);
    } else {
      EXPECT_GT(size.cy, 48);  // DejaVu's cell exceeds its em
      if (c.width == 0) {
        // Width 0 keeps the natural proportions, so this row repeats the reference font and must
        // match it to the pixel.
        EXPECT_EQ(size.cx, em48.cx);
      }
    }
    if (c.width == 12) {
      // lfWidth asks for an average character width in pixels: 12 narrows this face to under three
      // quarters of its natural length, and 48 below stretches it past one and a half times.
      EXPECT_LT(size.cx, em48.cx * 3 / 4);
    }
    if (c.width == 48) {
      EXPECT_GT(size.cx, em48.cx * 3 / 2);
    }
    if (c.width != 0) {
      EXPECT_EQ(size.cy, em48.cy) << "width does not change the height";
    }
  }
}

TEST(NarrowText, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u32string expected;
  };
  // Each undecodable byte gives one mark, not each broken sequence: the two bytes of a three-byte
  // character cut short give two, and an encoded surrogate gives three. In the last row the x
  // after a lone lead byte must survive.
  const Case kCases[] = {
      {"ab", U"ab"},
      {"水印", U"水印"},
      {"\xff", U"\uFFFD"},
      {"a\xe6\xb0", U"a\uFFFD\uFFFD"},          // cut short
      {"\xc0\xaf", U"\uFFFD\uFFFD"},            // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xe6x", U"\uFFFDx"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(gdi::DecodeNarrowText(c.bytes), c.expected);
  }
  // A Chinese locale's own set: 水印 in GB18030, then a lead byte with no trail.
  EXPECT_EQ(gdi::DecodeNarrowText("\xcb\xae\xd3\xa1", "GB18030"), U"水印");
  // The text ends after a lead byte, so the decoder must give a mark without reading past the end.
  EXPECT_EQ(gdi::DecodeNarrowText("a\xcb", "GB18030"), U"a\uFFFD");
  // The invalid byte consumes only itself: the 0x30 after it still comes out as the digit 0. The
  // hex escape ends before z, which is not a hex digit.
  EXPECT_EQ(gdi::DecodeNarrowText("\xff\x30z", "GB18030"), U"\uFFFD0z");
  // This is the name the C locale reports for its character set, plain ASCII. It is read as UTF-8,
  // so the Chinese character in the next check decodes too.
  EXPECT_EQ(gdi::DecodeNarrowText("ab", "ANSI_X3.4-1968"), U"ab") << "the C locale reads UTF-8";
  EXPECT_EQ(gdi::DecodeNarrowText("水", "ANSI_X3.4-1968"), U"水");

  Surface surface(8, 8);
  surface.dc->SelectObject(gdi::CreatePointFont(360, "隶书"));
  // The right-hand text spells U+FFFD twice in UTF-8. Equal widths show that invalid bytes are
  // measured as replacement marks rather than dropped.
  EXPECT_EQ(surface.Extent("\xff\xfe水").cx, surface.Extent("\xef\xbf\xbd\xef\xbf\xbd水").cx);
}

}  // namespace
