/*
 * Checks the text of a file filter and the list of format identifiers built beside it. Two tests
 * pass hand-made decoder lists to BuildImportFilterFromList, so their expected text does not
 * depend on the platform; another checks the exclusion bits, and the last goes through
 * BuildImportFilter and the platform's decoders. Text and identifiers must stay in step: each
 * entry, a description and its patterns, has one identifier at the same position, and the null one
 * stands for the all-files entry.
 */
#include "image/import_filter.h"

#include <gtest/gtest.h>

#include "image/raster_image.h"

namespace {

// An identifier outside the exclusion table, which the catch-all bit kExcludeOthers removes.
constexpr codec::Guid kOtherFormat{0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

codec::ImageCodecInfo Decoder(const codec::Guid& format, const char16_t* description, const char16_t* patterns) {
  codec::ImageCodecInfo info{};
  info.FormatID = format;
  info.FormatDescription = description;
  info.FilenameExtension = patterns;
  return info;
}

const codec::ImageCodecInfo kBmpPng[] = {
    Decoder(codec::kImageFormatBMP, u"BMP", u"*.BMP;*.DIB"),
    Decoder(codec::kImageFormatPNG, u"PNG", u"*.PNG"),
};
// WEBP has no exclusion bit of its own, so kExcludeOthers drops it together with kOtherFormat and
// leaves GIF and JPEG.
const codec::ImageCodecInfo kMixed[] = {
    Decoder(codec::kImageFormatGIF, u"GIF", u"*.GIF"),
    Decoder(codec::kImageFormatWEBP, u"WEBP", u"*.WEBP"),
    Decoder(codec::kImageFormatJPEG, u"JPEG", u"*.JPG;*.JPEG"),
    Decoder(kOtherFormat, u"Other", u"*.OTH"),
};

TEST(FilterBuild, TableOfLayouts) {
  using Formats = std::vector<codec::Guid>;
  struct Case {
    const char* what;
    const codec::ImageCodecInfo* list;
    std::uint32_t count;
    const char* description;
    std::uint32_t flags;
    std::string expected;
    Formats formats;
  };
  // An entry is text, separator, patterns, separator, and one more separator ends the list. Two
  // decoders with a description make 3 entries and 3 × 2 + 1 = 7 bars. An all-files entry with
  // nothing left keeps an empty pattern, hence "All|||", and a wholly empty filter still gets two
  // bars.
  const Case cases[] = {
      {"two decoders", kBmpPng, 2, "All Image Files", 0,
       "All Image Files|*.BMP;*.DIB;*.PNG|BMP (*.BMP;*.DIB)|*.BMP;*.DIB|PNG (*.PNG)|*.PNG||",
       {codec::kGuidNull, codec::kImageFormatBMP, codec::kImageFormatPNG}},
      {"GIF excluded", kMixed, 4, "All", kExcludeGif,
       "All|*.WEBP;*.JPG;*.JPEG;*.OTH|WEBP (*.WEBP)|*.WEBP|JPEG (*.JPG;*.JPEG)|*.JPG;*.JPEG|Other (*.OTH)|*.OTH||",
       {codec::kGuidNull, codec::kImageFormatWEBP, codec::kImageFormatJPEG, kOtherFormat}},
      {"formats outside the table excluded", kMixed, 4, "All", kExcludeOthers,
       "All|*.GIF;*.JPG;*.JPEG|GIF (*.GIF)|*.GIF|JPEG (*.JPG;*.JPEG)|*.JPG;*.JPEG||",
       {codec::kGuidNull, codec::kImageFormatGIF, codec::kImageFormatJPEG}},
      {"no description", kBmpPng, 2, nullptr, 0, "BMP (*.BMP;*.DIB)|*.BMP;*.DIB|PNG (*.PNG)|*.PNG||",
       {codec::kImageFormatBMP, codec::kImageFormatPNG}},
      {"all excluded, with a description", kBmpPng, 2, "All", kExcludeBmp | kExcludePng, "All|||", {codec::kGuidNull}},
      {"all excluded, no description", kMixed, 4, nullptr, 0xFFFFFFFF, "||", {}},
      {"an empty list", kBmpPng, 0, "All", 0, "All|||", {codec::kGuidNull}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string filter;
    Formats formats;
    ASSERT_EQ(BuildImportFilterFromList(c.list, c.count, filter, formats, c.description, c.flags, '|'), S_OK);
    EXPECT_EQ(filter, c.expected);
    EXPECT_EQ(formats, c.formats);
  }
}

TEST(FilterBuild, AppendsToWhatIsThere) {
  std::string filter = "Earlier|*.X|";
  std::vector<codec::Guid> formats = {kOtherFormat};
  // A separator other than that of the earlier text shows that only the new part uses it, and that
  // neither output is cleared first.
  ASSERT_EQ(BuildImportFilterFromList(kBmpPng, 2, filter, formats, "All", 0, ';'), S_OK);
  EXPECT_EQ(filter, "Earlier|*.X|All;*.BMP;*.DIB;*.PNG;BMP (*.BMP;*.DIB);*.BMP;*.DIB;PNG (*.PNG);*.PNG;;");
  EXPECT_EQ(formats, (std::vector<codec::Guid>{kOtherFormat, codec::kGuidNull, codec::kImageFormatBMP,
                                                codec::kImageFormatPNG}));
  // With nothing listed, the second end separator is left out when identifiers were there before.
  ASSERT_EQ(BuildImportFilterFromList(kBmpPng, 2, filter, formats, nullptr, 0xFFFFFFFF, '|'), S_OK);
  // The text already ended in ";;", so a single bar is all this call adds, and no identifier joins
  // the four.
  EXPECT_EQ(filter.substr(filter.size() - 3), ";;|");
  EXPECT_EQ(formats.size(), 4u);
}

TEST(FilterBuild, ExclusionBitsFollowTheTable) {
  struct Case { codec::Guid format; std::uint32_t bit; };
  const Case cases[] = {
      {codec::kImageFormatGIF, 0x1},   {codec::kImageFormatBMP, 0x2},  {codec::kImageFormatEMF, 0x4},
      {codec::kImageFormatWMF, 0x8},   {codec::kImageFormatJPEG, 0x10}, {codec::kImageFormatPNG, 0x20},
      {codec::kImageFormatTIFF, 0x40}, {codec::kImageFormatIcon, 0x80}, {codec::kImageFormatWEBP, 0x80000000},
      {kOtherFormat, 0x80000000},      {codec::kGuidNull, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    EXPECT_TRUE(IsFormatExcluded(c.format, c.bit));
    // The complement sets all the other bits, so a format that answered to a second bit would fail
    // here.
    EXPECT_FALSE(IsFormatExcluded(c.format, ~c.bit));
  }
}

TEST(FilterBuild, FromThePlatformsDecoders) {
  CRasterImage keeper;  // the picker keeps an image object alive around the call
  std::string filter;
  std::vector<codec::Guid> formats;
  ASSERT_EQ(BuildImportFilter(filter, formats, "All Image Files", 0, '|'), S_OK);
  // The indexing below needs two entries, so a shorter list has to stop the test.
  ASSERT_GE(formats.size(), 2u);
  EXPECT_EQ(formats[0], codec::kGuidNull);
  EXPECT_EQ(formats[1], codec::kImageFormatBMP);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(filter.rfind("All Image Files|*.BMP;*.DIB;*.RLE;*.JPG;", 0), 0u) << filter;
  EXPECT_NE(filter.find("|PNG (*.PNG)|*.PNG|"), std::string::npos) << filter;
  // The newer formats follow the first seven, in the all-files entry and as entries of their own.
  EXPECT_NE(filter.find(";*.WEBP;*.HEIC;*.HEIF;*.AVIF;*.JXL|"), std::string::npos) << filter;
  EXPECT_NE(filter.find("|WEBP (*.WEBP)|*.WEBP|HEIF (*.HEIC;*.HEIF)|*.HEIC;*.HEIF|AVIF (*.AVIF)|*.AVIF|JXL (*.JXL)|*.JXL||"),
            std::string::npos)
      << filter;
  EXPECT_EQ(formats.back(), codec::kImageFormatJXL);
  EXPECT_EQ(filter.substr(filter.size() - 2), "||");
  // Two separators per decoder entry, two for the all-files entry, and the end mark.
  EXPECT_EQ(static_cast<std::size_t>(std::count(filter.begin(), filter.end(), '|')), 2 * formats.size() + 1);
}

}  // namespace
