/*
 * Checks conversion between text in a named charset and UTF-16 or UTF-32. The strict functions
 * convert everything or fail with an empty result, while the lenient one always gives text, with
 * U+FFFD for each byte it cannot read. The last test covers the charset name taken from the
 * program's locale.
 */
#include "platform/shell/text_conversion.h"

#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(ShellTextConversion, RoundTripsInEachCharset) {
  struct Case { const char* charset; std::string narrow; std::u16string wide; };
  // The same 水 is three bytes in UTF-8 (E6 B0 B4), two in GB18030 (CB AE) and one unit in UTF-16.
  const Case cases[] = {
      {"UTF-8", "\xe6\xb0\xb4\xe5\x8d\xb0 a.jpg", u"水印 a.jpg"},
      {"GB18030", "\xcb\xae\xd3\xa1 a.jpg", u"水印 a.jpg"},
      // Four-byte GB18030 for a character outside the BMP (U+20000), a surrogate pair in UTF-16.
      {"GB18030", "\x95\x32\x82\x36", u"\U00020000"},
      {"UTF-8", "", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    std::u16string wide;
    ASSERT_TRUE(shell::NarrowToUtf16(c.narrow, c.charset, &wide));
    EXPECT_EQ(wide, c.wide);
    std::string narrow;
    ASSERT_TRUE(shell::Utf16ToNarrow(wide, c.charset, &narrow));
    EXPECT_EQ(narrow, c.narrow);
  }
}

TEST(ShellTextConversion, FailsCleanlyOnTextThatDoesNotConvert) {
  // The stale text shows that a failure empties the output instead of leaving it alone.
  std::u16string wide = u"stale";
  EXPECT_FALSE(shell::NarrowToUtf16("bad\xff\xfe", "UTF-8", &wide));
  EXPECT_TRUE(wide.empty());
  EXPECT_FALSE(shell::NarrowToUtf16("cut \xe6\xb0", "UTF-8", &wide));  // sequence cut short
  EXPECT_FALSE(shell::NarrowToUtf16("abc", "NO-SUCH-CHARSET", &wide));

  std::string narrow = "stale";
  EXPECT_FALSE(shell::Utf16ToNarrow(u"水", "ISO-8859-1", &narrow));  // no form there
  EXPECT_TRUE(narrow.empty());
  const char16_t lone_surrogate[] = {u'a', static_cast<char16_t>(0xD800), u'b'};
  EXPECT_FALSE(shell::Utf16ToNarrow(std::u16string_view(lone_surrogate, 3), "UTF-8", &narrow));
}

TEST(ShellTextConversion, LenientReplacesEachBadByte) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xffb" would be
  // one escape.
  EXPECT_EQ(shell::NarrowToUtf32Lenient("a\xff" "b\xe6\xb0\xb4", "UTF-8"), U"a\uFFFDb水");
  // The character is cut after two of its three bytes, and each of the two gives its own U+FFFD.
  EXPECT_EQ(shell::NarrowToUtf32Lenient("end \xe6\xb0", "UTF-8"), U"end \uFFFD\uFFFD");
  EXPECT_EQ(shell::NarrowToUtf32Lenient("\xcb\xae", "GB18030"), U"水");
  // A long text crosses the converter's chunks without losing characters.
  const std::string long_text(10000, 'x');
  EXPECT_EQ(shell::NarrowToUtf32Lenient(long_text, "UTF-8"), std::u32string(10000, U'x'));
}

TEST(ShellTextConversion, LocaleCharsetReadsTheProgramsLocale) {
  // Copied into a string, since a later setlocale call may overwrite the text it returned.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  EXPECT_EQ(shell::LocaleCharset(), "UTF-8");  // plain ASCII is read as UTF-8
  // Not every system has this locale; a null result leaves the current one in place and skips the
  // check.
  if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
    EXPECT_EQ(shell::LocaleCharset(), "UTF-8");
  }
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
