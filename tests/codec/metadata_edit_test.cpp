// Editing kept metadata: XMP orientation, pixel dimensions and location found by namespace in
// their written forms; the EXIF thumbnail unlinked and trimmed only when nothing else lies
// behind it; damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec/exif_blocks.h"
#include "photos/photo_fixture.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/metadata_policy.h"
#include "platform/codec/metadata_xmp.h"

namespace {

using photos_test::Bytes;
using photos_test::ExifBlock;
using photos_test::MakeExif;

// The bytes stop at the string's own length, so no terminating zero becomes part of a packet. The
// tests turn edited bytes back into a string to compare them.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A packet whose rdf:Description binds `prefixes` (e.g. "tf" to the TIFF namespace) around `body`.
std::string Packet(const std::string& bindings, const std::string& attributes, const std::string& body) {
  // `attributes` follows `bindings` directly inside the start tag, so every binding string has to
  // end in a space. Expected packets are built by this same function and compared as whole
  // strings, so an edit that disturbs any other byte of the packet fails the test.
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" " + bindings + attributes + ">" + body +
         "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

constexpr char kTiff[] = "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" ";
// The same namespace as kTiff under another prefix. A search for the literal text "tiff:" would
// miss properties bound this way.
constexpr char kTf[] = "xmlns:tf=\"http://ns.adobe.com/tiff/1.0/\" ";
constexpr char kExif[] = "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" ";

TEST(XmpOrientation, FoundByNamespaceWhateverThePrefix) {
  struct Case {
    const char* name;
    std::string packet;
    std::string expected;  // empty: nothing to set, packet unchanged
  };
  // Only the digit may change: the quote style, the spaces around the equals sign and the line
  // break inside the element come back as they were. The value 12 is left alone because
  // orientations run from 1 to 8, and replacing just its first digit would produce a different
  // wrong number.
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
    // The return value tells whether anything was set, so cases with an empty `expected` must give
    // false as well as leave the packet as it was.
    EXPECT_EQ(codec::SetXmpOrientation(&xmp, 1), !c.expected.empty());
    EXPECT_EQ(std::string(xmp.begin(), xmp.end()), c.expected.empty() ? c.packet : c.expected);
  }
}

TEST(XmpEdit, PixelDimensionsChangePlaces) {
  const std::string bindings = std::string(kExif) + kTf;
  // Each pair is split over both written forms, X or width as an attribute and Y or length as an
  // element. The swap therefore has to carry 3024 into a quoted value and 4032 into element text,
  // for the EXIF and the TIFF pair alike.
  Bytes xmp = Of(Packet(bindings, "exif:PixelXDimension=\"4032\" tf:ImageWidth=\"4032\"",
                        "<exif:PixelYDimension>3024</exif:PixelYDimension><tf:ImageLength>3024</tf:ImageLength>"));
  codec::SwapXmpPixelDimensions(&xmp);
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()),
            Packet(bindings, "exif:PixelXDimension=\"3024\" tf:ImageWidth=\"3024\"",
                   "<exif:PixelYDimension>4032</exif:PixelYDimension><tf:ImageLength>4032</tf:ImageLength>"));
  // With one of a pair missing nothing changes.
  const std::string lone = Packet(kExif, "exif:PixelXDimension=\"800\"", "");
  // Only the X dimension is present, so there is no value to exchange it with. Overwriting or
  // dropping the 800 would lose the one size the packet has.
  xmp = Of(lone);
  codec::SwapXmpPixelDimensions(&xmp);
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()), lone);
}

TEST(XmpEdit, LocationIsRemovedInEveryFormAndNothingElse) {
  // The EXIF and Photoshop namespaces get the short prefixes e and ps, so the removal has to
  // resolve the bindings rather than look for the customary names.
  const std::string bindings =
      "xmlns:e=\"http://ns.adobe.com/exif/1.0/\" xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\" "
      "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
      "xmlns:ext=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\" ";
  // Location and ordinary properties share namespaces here: ps:City, ps:State and ps:Country go
  // while ps:Headline stays, and the e:GPS properties go while e:ExposureTime stays. Dropping a
  // whole namespace would therefore fail. Structured values such as ext:LocationShown have to go
  // with everything nested in them.
  Bytes xmp = Of(Packet(bindings,
                        " e:GPSLatitude=\"35,40.1N\" tiff:Make=\"Cam\" e:GPSLongitude='139,41.5E' ps:City=\"Tokyo\""
                        " Iptc4xmpCore:CountryCode=\"JP\"",
                        "<e:GPSAltitude>40/1</e:GPSAltitude><ps:Headline>Kept</ps:Headline>"
                        "<ps:Country><rdf:Alt><rdf:li xml:lang=\"x-default\">Japan</rdf:li></rdf:Alt></ps:Country>"
                        "<ps:State>Kanto</ps:State><Iptc4xmpCore:Location>Shibuya</Iptc4xmpCore:Location>"
                        "<ext:LocationCreated><rdf:Bag><rdf:li ext:City=\"Tokyo\"/></rdf:Bag></ext:LocationCreated>"
                        "<ext:LocationShown><rdf:Bag><rdf:li><ext:City>Kyoto</ext:City></rdf:li></rdf:Bag>"
                        "</ext:LocationShown><ext:PersonInImage><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag></ext:PersonInImage>"
                        "<e:ExposureTime>1/60</e:ExposureTime>"));
  codec::RemoveXmpLocation(&xmp);
  // A removed attribute takes the white space before it along. The two spaces ahead of
  // e:GPSLatitude disappear, the single one ahead of tiff:Make remains, and nothing is left
  // between Make's closing quote and the end of the tag.
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()),
            Packet(bindings, "tiff:Make=\"Cam\"",
                   "<ps:Headline>Kept</ps:Headline><ext:PersonInImage><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag>"
                   "</ext:PersonInImage><e:ExposureTime>1/60</e:ExposureTime>"));
  // A packet that cannot be parsed could hide the location anywhere: it goes whole.
  xmp = Of("<x:xmpmeta><e:GPSLatitude>35N</e:GPSLatitude>");
  // The end tag of x:xmpmeta is absent and neither prefix is declared, so there is no reliable
  // tree in which to look for single properties.
  codec::RemoveXmpLocation(&xmp);
  EXPECT_TRUE(xmp.empty());
  // One with a document type is not parsed at all, so none of its entities expand.
  xmp = Of("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>");
  codec::RemoveXmpLocation(&xmp);
  EXPECT_TRUE(xmp.empty());
}

TEST(ExifEdit, ThumbnailAtTheEndIsUnlinkedAndTrimmed) {
  // Both byte orders are run because the edits read and write multi-byte counts, offsets and
  // values, which a mix-up of the order would corrupt.
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const ExifBlock block = MakeExif({6, big_endian, true, 120, 80});
    Bytes exif = block.bytes;
    // The three edits work on the same bytes one after another, so each has to leave a block the
    // next can still read. The result is then compared as a whole with the fixture's upright
    // block, which catches stray changes as well as absent ones.
    ASSERT_TRUE(codec::SetExifOrientation(&exif, 1));
    codec::DropExifThumbnail(&exif);
    codec::SwapExifPixelDimensions(&exif);
    EXPECT_EQ(exif, block.Upright(true));
    EXPECT_EQ(codec::ExifOrientation(exif.data(), exif.size()), 1);
    const auto texts = codec::ExifIfd0Texts(exif.data(), exif.size());
    // This has to stop the test on a mismatch, because the next line indexes the second text.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, photos_test::kModel);
  }
}

TEST(ExifEdit, ThumbnailWithDataBehindItIsOnlyUnlinked) {
  const ExifBlock block = MakeExif({3, false, true});
  Bytes exif = block.bytes;
  // Move DateTimeOriginal's value behind the thumbnail, as some writers lay blocks out.
  const std::size_t ifd = static_cast<std::size_t>(codec::ExifIfdOffset(exif.data(), exif.size()));
  // Zero cannot be a valid IFD offset, since the TIFF header occupies the start of the block.
  // Stopping here keeps the patching below from overwriting that header.
  ASSERT_NE(ifd, 0u);
  // An IFD begins with a two-byte entry count followed by entries of twelve bytes. This is the
  // first entry, and its value offset sits eight bytes into it.
  const std::size_t entry = ifd + 2;
  // The old end of the block is where the moved value will start, so it has to be noted before
  // anything is appended.
  const std::size_t moved = exif.size();
  // The block is little-endian and small, so the two low bytes hold the whole offset. Here and in
  // the patch below the two high bytes are taken to be zero, which holds for offsets under 65536.
  const std::size_t old = exif[entry + 8] | exif[entry + 9] << 8;
  exif.insert(exif.end(), exif.begin() + old, exif.begin() + old + 20);
  exif[entry + 8] = static_cast<std::uint8_t>(moved), exif[entry + 9] = static_cast<std::uint8_t>(moved >> 8);
  const std::size_t size = exif.size();

  codec::DropExifThumbnail(&exif);
  // Cutting the block at the thumbnail would take the moved date with it, so the size must not
  // change even though the thumbnail is no longer reachable.
  EXPECT_EQ(exif.size(), size);
  // The OR of the four link bytes is zero only when each of them is. A zero link marks the end of
  // the IFD chain, and being all zeros it reads the same in either byte order.
  EXPECT_EQ(exif[block.link_at] | exif[block.link_at + 1] | exif[block.link_at + 2] | exif[block.link_at + 3], 0);
  // An EXIF date is 19 characters and a terminating zero, 20 bytes in all; the comparison leaves
  // out the zero.
  EXPECT_EQ(std::string(exif.begin() + moved, exif.begin() + moved + 19), photos_test::kDateTimeOriginal);
}

TEST(ExifEdit, DamagedBlocksAreReadOnlyInsideThemselves) {
  const ExifBlock block = MakeExif({8, true, true, 10, 20});
  // Every proper prefix is tried, from the empty block to one byte short, so the cut falls inside
  // each header, entry and value in turn.
  for (std::size_t size = 0; size < block.bytes.size(); ++size) {
    SCOPED_TRACE(size);
    // A separate vector of just this many bytes is built for each cut, so a read past the end
    // leaves the allocation, where a memory checker can notice it, instead of landing in the rest
    // of the full block.
    Bytes exif(block.bytes.begin(), block.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    // The results of these calls are ignored because either answer may be right, depending on
    // whether the cut falls before or after the entry concerned.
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
  // The link now points exactly at the end of the block, one past the last byte, which is the
  // nearest offset that is already outside.
  exif.resize(block.ifd1_at);
  codec::DropExifThumbnail(&exif);
  EXPECT_EQ(exif.size(), block.ifd1_at);
  EXPECT_EQ(exif[block.link_at] | exif[block.link_at + 1] | exif[block.link_at + 2] | exif[block.link_at + 3], 0);
}

TEST(ExifLocation, GpsIfdIsUnlinkedAndCleared) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const codeclibs_test::GpsExif block = codeclibs_test::MakeGpsExif(big_endian);
    // Without a readable GPS IFD at the start, the later check that it is gone would pass without
    // proving anything.
    ASSERT_TRUE(codec::UsableSubIfds(block.bytes).gps);
    Bytes exif = block.bytes;
    codec::RemoveExifLocation(&exif);
    // Removal clears bytes in place and keeps the length. This stops the test on a mismatch
    // because the scan below starts at `gps_at`, which has to lie within the edited block.
    ASSERT_EQ(exif.size(), block.bytes.size());
    EXPECT_FALSE(codec::UsableSubIfds(exif).gps);
    EXPECT_TRUE(codec::UsableSubIfds(exif).exif);  // the rest still reads
    ASSERT_EQ(codec::ExifIfd0Texts(exif.data(), exif.size()).size(), 1u);
    EXPECT_EQ(codec::ExifIfd0Texts(exif.data(), exif.size())[0].text, codeclibs_test::kGpsMake);
    // No byte of the GPS IFD or its values is left for a reader of the raw block.
    EXPECT_TRUE(std::all_of(exif.begin() + static_cast<std::ptrdiff_t>(block.gps_at), exif.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
  // A block without GPS stays as it is; one that cannot be read goes.
  const Bytes plain = MakeExif({6, false, true}).bytes;
  Bytes exif = plain;
  codec::RemoveExifLocation(&exif);
  EXPECT_EQ(exif, plain);
  // A little-endian header whose IFD0 offset is 0xFFFF, or 65535, in a block of ten bytes: there
  // is no directory to search for a GPS entry.
  exif = {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0, 'N', 35};
  codec::RemoveExifLocation(&exif);
  EXPECT_TRUE(exif.empty());
}

TEST(MetadataPolicy, NoLocationAndOnlyTheProfile) {
  codec::ImageMetadata metadata;
  metadata.exif = codeclibs_test::MakeGpsExif(false).bytes;
  metadata.xmp = Of(Packet("xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" ", "exif:GPSLatitude=\"35N\" exif:FNumber=\"2\"", ""));
  metadata.icc = photos_test::DisplayP3Profile();
  metadata.dpi_x = metadata.dpi_y = 300;
  metadata.jpeg_quality = 95;
  // Both policies edit in place, so the first works on a copy and the original stays complete for
  // the second.
  codec::ImageMetadata no_location = metadata;
  codec::RemoveLocation(&no_location);
  EXPECT_FALSE(codec::UsableSubIfds(no_location.exif).gps);
  EXPECT_EQ(std::string(no_location.xmp.begin(), no_location.xmp.end()),
            Packet("xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" ", "exif:FNumber=\"2\"", ""));
  EXPECT_EQ(no_location.icc, metadata.icc);
  EXPECT_EQ(no_location.dpi_x, 300);

  codec::KeepOnlyColourProfile(&metadata);
  EXPECT_TRUE(metadata.exif.empty());
  EXPECT_TRUE(metadata.xmp.empty());
  // Compared with a newly made profile, because `metadata` itself has just been edited and can no
  // longer serve as the reference.
  EXPECT_EQ(metadata.icc, photos_test::DisplayP3Profile());
  EXPECT_EQ(metadata.dpi_x, 0);
  EXPECT_EQ(metadata.jpeg_quality, 95);  // a coding hint, not metadata of the file
}

TEST(ExifResolution, SetInPlaceAddedOrInANewBlock) {
  struct Case {
    const char* name;
    Bytes block;
    // True when the block has no resolution entries yet, or does not exist, so that it has to
    // become longer; entries already present are rewritten without a change of size.
    bool grows;
  };
  const Case cases[] = {
      {"entries in place", codeclibs_test::MakeGpsExif(false, true).bytes, false},
      {"entries in place, big-endian", codeclibs_test::MakeGpsExif(true, true).bytes, false},
      {"entries added", codeclibs_test::MakeGpsExif(false).bytes, true},
      {"entries added, big-endian, with a thumbnail", MakeExif({6, true, true, 40, 30}).bytes, true},
      {"no block", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes exif = c.block;
    // 72.5 shows that the fraction survives. EXIF keeps resolutions as a ratio of two integers,
    // and 145/2 is exact, so the value can be expected back without rounding. Different values for
    // x and y would also reveal an exchange of the two.
    ASSERT_TRUE(codec::SetExifResolution(&exif, 72.5, 96));
    EXPECT_EQ(exif.size() > c.block.size(), c.grows);
    double x = 0, y = 0;
    ASSERT_TRUE(codec::ExifResolution(exif.data(), exif.size(), &x, &y));
    EXPECT_DOUBLE_EQ(x, 72.5);
    EXPECT_DOUBLE_EQ(y, 96);
    // With no block to begin with there are no earlier contents to compare.
    if (c.block.empty()) continue;
    // Everything else reads as before.
    const auto before = codec::ExifIfd0Texts(c.block.data(), c.block.size());
    const auto after = codec::ExifIfd0Texts(exif.data(), exif.size());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].text, before[i].text);
    EXPECT_EQ(codec::ExifOrientation(exif.data(), exif.size()), codec::ExifOrientation(c.block.data(), c.block.size()));
    EXPECT_EQ(codec::UsableSubIfds(exif).gps, codec::UsableSubIfds(c.block).gps);
    // IFD0 reaches the EXIF IFD by an offset, so adding entries must leave that pointer leading to
    // the right place.
    EXPECT_TRUE(codec::UsableSubIfds(exif).exif);
  }
  Bytes exif;
  // A zero on either axis is no usable resolution. The call refuses it and does not leave a
  // half-made block behind.
  EXPECT_FALSE(codec::SetExifResolution(&exif, 0, 96));
  EXPECT_TRUE(exif.empty());
}

TEST(ExifResolution, TheBlockAnEncoderWrites) {
  codec::ImageMetadata metadata;
  EXPECT_TRUE(codec::ExifForOutput(metadata, true).empty());  // no resolution, no block
  metadata.dpi_x = 300, metadata.dpi_y = 300;
  // The flag decides only whether a block may be created for the resolution alone. With false and
  // no EXIF in the metadata, the output stays empty although a resolution is known.
  EXPECT_TRUE(codec::ExifForOutput(metadata, false).empty());
  const Bytes made = codec::ExifForOutput(metadata, true);
  double x = 0, y = 0;
  ASSERT_TRUE(codec::ExifResolution(made.data(), made.size(), &x, &y));
  EXPECT_EQ(x, 300);
  metadata.exif = codeclibs_test::MakeGpsExif(true, true).bytes;
  // The flag is false again, yet the resolution is written, because the metadata already carries a
  // block to put it in.
  const Bytes set = codec::ExifForOutput(metadata, false);
  ASSERT_TRUE(codec::ExifResolution(set.data(), set.size(), &x, &y));
  EXPECT_EQ(y, 300);
}

TEST(ExifLocation, DamagedBlocksAreEditedOnlyInsideThemselves) {
  for (bool big_endian : {false, true}) {
    const Bytes block = codeclibs_test::MakeGpsExif(big_endian, true).bytes;
    for (std::size_t size = 0; size < block.size(); ++size) {
      SCOPED_TRACE(size);
      const Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
      Bytes exif = cut;
      codec::RemoveExifLocation(&exif);
      EXPECT_LE(exif.size(), size);
      // Starts again from the cut bytes, since the removal may have changed or emptied the block.
      exif = cut;
      double x = 0, y = 0;
      codec::ExifResolution(exif.data(), exif.size(), &x, &y);
      // A refusal is acceptable, but a reported success has to leave a block whose resolution can
      // be read. At size 0 the call makes a new block, as in the "no block" case above.
      if (codec::SetExifResolution(&exif, 300, 300)) {
        EXPECT_TRUE(codec::ExifResolution(exif.data(), exif.size(), &x, &y));
      }
      std::vector<std::uint8_t> file = codeclibs_test::MakeGpsExif(big_endian).bytes;
      // Here the damaged block is the source and a whole one the destination, so reading the cut
      // sub-IFDs is exercised too.
      codec::AppendSubIfds(cut, &file);
    }
  }
}

}  // namespace
