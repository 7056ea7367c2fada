// Editing kept metadata: XMP orientation, pixel dimensions and location found by namespace in
// their written forms; the EXIF thumbnail unlinked and trimmed only when nothing else lies
// behind it; damaged blocks.
#include <gtest/gtest.h>

#include <string>

#include "photos/photo_fixture.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/metadata_xmp.h"

namespace {

using photos_test::Bytes;
using photos_test::ExifBlock;
using photos_test::MakeExif;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A packet whose rdf:Description binds `prefixes` (e.g. "tf" to the TIFF namespace) around `body`.
std::string Packet(const std::string& bindings, const std::string& attributes, const std::string& body) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" " + bindings + attributes + ">" + body +
         "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

constexpr char kTiff[] = "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" ";
constexpr char kTf[] = "xmlns:tf=\"http://ns.adobe.com/tiff/1.0/\" ";
constexpr char kExif[] = "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" ";

TEST(XmpOrientation, FoundByNamespaceWhateverThePrefix) {
  struct Case {
    const char* name;
    std::string packet;
    std::string expected;  // empty: nothing to set, packet unchanged
  };
  const Case cases[] = {
      {"attribute", Packet(kTiff, "tiff:Orientation=\"6\" a=\"b\"", ""), Packet(kTiff, "tiff:Orientation=\"1\" a=\"b\"", "")},
      {"spaced attribute", Packet(kTiff, "tiff:Orientation = '8'", ""), Packet(kTiff, "tiff:Orientation = '1'", "")},
      {"element", Packet(kTiff, "", "<tiff:Orientation>\n 3 </tiff:Orientation>"),
       Packet(kTiff, "", "<tiff:Orientation>\n 1 </tiff:Orientation>")},
      {"other prefix", Packet(kTf, "tf:Orientation=\"6\"", ""), Packet(kTf, "tf:Orientation=\"1\"", "")},
      {"other prefix, element", Packet(kTf, "", "<tf:Orientation>5</tf:Orientation>"),
       Packet(kTf, "", "<tf:Orientation>1</tf:Orientation>")},
      {"default namespace", Packet("", "", "<Orientation xmlns=\"http://ns.adobe.com/tiff/1.0/\">7</Orientation>"),
       Packet("", "", "<Orientation xmlns=\"http://ns.adobe.com/tiff/1.0/\">1</Orientation>")},
      {"two descriptions", Packet(kTiff, "tiff:Orientation=\"5\"", "<rdf:Description tiff:Orientation=\"7\"/>"),
       Packet(kTiff, "tiff:Orientation=\"1\"", "<rdf:Description tiff:Orientation=\"1\"/>")},
      // tiff: bound to another namespace is not the TIFF orientation.
      {"prefix of another namespace", Packet("xmlns:tiff=\"urn:other\" ", "tiff:Orientation=\"6\"", ""), ""},
      {"other properties", Packet(std::string(kTiff) + kExif, "tiff:OrientationNote=\"6\" exif:Orientation=\"6\"", ""), ""},
      {"not an orientation value", Packet(kTiff, "tiff:Orientation=\"12\"", ""), ""},
      {"undeclared prefix", "<d tiff:Orientation=\"6\"/>", ""},
      {"not XML", "</tiff:Orientation>6", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes xmp = Of(c.packet);
    EXPECT_EQ(codec::SetXmpOrientation(&xmp, 1), !c.expected.empty());
    EXPECT_EQ(std::string(xmp.begin(), xmp.end()), c.expected.empty() ? c.packet : c.expected);
  }
}

TEST(XmpEdit, PixelDimensionsChangePlaces) {
  const std::string bindings = std::string(kExif) + kTf;
  Bytes xmp = Of(Packet(bindings, "exif:PixelXDimension=\"4032\" tf:ImageWidth=\"4032\"",
                        "<exif:PixelYDimension>3024</exif:PixelYDimension><tf:ImageLength>3024</tf:ImageLength>"));
  codec::SwapXmpPixelDimensions(&xmp);
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()),
            Packet(bindings, "exif:PixelXDimension=\"3024\" tf:ImageWidth=\"3024\"",
                   "<exif:PixelYDimension>4032</exif:PixelYDimension><tf:ImageLength>4032</tf:ImageLength>"));
  // With one of a pair missing nothing changes.
  const std::string lone = Packet(kExif, "exif:PixelXDimension=\"800\"", "");
  xmp = Of(lone);
  codec::SwapXmpPixelDimensions(&xmp);
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()), lone);
}

TEST(XmpEdit, LocationIsRemovedInEveryFormAndNothingElse) {
  const std::string bindings =
      "xmlns:e=\"http://ns.adobe.com/exif/1.0/\" xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\" "
      "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" ";
  Bytes xmp = Of(Packet(bindings,
                        " e:GPSLatitude=\"35,40.1N\" tiff:Make=\"Cam\" e:GPSLongitude='139,41.5E' ps:City=\"Tokyo\"",
                        "<e:GPSAltitude>40/1</e:GPSAltitude><ps:Headline>Kept</ps:Headline>"
                        "<ps:Country><rdf:Alt><rdf:li xml:lang=\"x-default\">Japan</rdf:li></rdf:Alt></ps:Country>"
                        "<ps:State>Kanto</ps:State><Iptc4xmpCore:Location>Shibuya</Iptc4xmpCore:Location>"
                        "<e:ExposureTime>1/60</e:ExposureTime>"));
  codec::RemoveXmpLocation(&xmp);
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()),
            Packet(bindings, "tiff:Make=\"Cam\"", "<ps:Headline>Kept</ps:Headline><e:ExposureTime>1/60</e:ExposureTime>"));
  // A packet that cannot be parsed could hide the location anywhere: it goes whole.
  xmp = Of("<x:xmpmeta><e:GPSLatitude>35N</e:GPSLatitude>");
  codec::RemoveXmpLocation(&xmp);
  EXPECT_TRUE(xmp.empty());
  // One with a document type is not parsed at all, so none of its entities expand.
  xmp = Of("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>");
  codec::RemoveXmpLocation(&xmp);
  EXPECT_TRUE(xmp.empty());
}

TEST(ExifEdit, ThumbnailAtTheEndIsUnlinkedAndTrimmed) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const ExifBlock block = MakeExif({6, big_endian, true, 120, 80});
    Bytes exif = block.bytes;
    ASSERT_TRUE(codec::SetExifOrientation(&exif, 1));
    codec::DropExifThumbnail(&exif);
    codec::SwapExifPixelDimensions(&exif);
    EXPECT_EQ(exif, block.Upright(true));
    EXPECT_EQ(codec::ExifOrientation(exif.data(), exif.size()), 1);
    const auto texts = codec::ExifIfd0Texts(exif.data(), exif.size());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, photos_test::kModel);
  }
}

TEST(ExifEdit, ThumbnailWithDataBehindItIsOnlyUnlinked) {
  const ExifBlock block = MakeExif({3, false, true});
  Bytes exif = block.bytes;
  // Move DateTimeOriginal's value behind the thumbnail, as some writers lay blocks out.
  const std::size_t ifd = static_cast<std::size_t>(codec::ExifIfdOffset(exif.data(), exif.size()));
  ASSERT_NE(ifd, 0u);
  const std::size_t entry = ifd + 2;
  const std::size_t moved = exif.size();
  const std::size_t old = exif[entry + 8] | exif[entry + 9] << 8;
  exif.insert(exif.end(), exif.begin() + old, exif.begin() + old + 20);
  exif[entry + 8] = static_cast<std::uint8_t>(moved), exif[entry + 9] = static_cast<std::uint8_t>(moved >> 8);
  const std::size_t size = exif.size();

  codec::DropExifThumbnail(&exif);
  EXPECT_EQ(exif.size(), size);
  EXPECT_EQ(exif[block.link_at] | exif[block.link_at + 1] | exif[block.link_at + 2] | exif[block.link_at + 3], 0);
  EXPECT_EQ(std::string(exif.begin() + moved, exif.begin() + moved + 19), photos_test::kDateTimeOriginal);
}

TEST(ExifEdit, DamagedBlocksAreReadOnlyInsideThemselves) {
  const ExifBlock block = MakeExif({8, true, true, 10, 20});
  for (std::size_t size = 0; size < block.bytes.size(); ++size) {
    SCOPED_TRACE(size);
    Bytes exif(block.bytes.begin(), block.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    codec::SetExifOrientation(&exif, 1);
    codec::DropExifThumbnail(&exif);
    codec::SwapExifPixelDimensions(&exif);
    codec::ExifIfd0Texts(exif.data(), exif.size());
    std::vector<std::uint8_t> rebuilt;
    codec::ExtractTiffExifWithTexts(exif.data(), exif.size(), &rebuilt);
    EXPECT_LE(exif.size(), size);  // never grows
  }
  // A block whose IFD1 lies past its end loses the link and nothing else.
  Bytes exif = block.bytes;
  exif.resize(block.ifd1_at);
  codec::DropExifThumbnail(&exif);
  EXPECT_EQ(exif.size(), block.ifd1_at);
  EXPECT_EQ(exif[block.link_at] | exif[block.link_at + 1] | exif[block.link_at + 2] | exif[block.link_at + 3], 0);
}

}  // namespace
