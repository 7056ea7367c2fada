// Editing kept metadata for a picture turned upright: XMP orientation in its written forms, the
// EXIF thumbnail unlinked and trimmed only when nothing else lies behind it, damaged blocks.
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

// A case with a null `expected` doubles as its own expected output, so a packet that must stay
// alone is compared with itself byte for byte.
TEST(XmpOrientation, EveryWrittenFormIsSetAndOthersLeftAlone) {
  struct Case {
    const char* packet;
    const char* expected;  // null: nothing to set, packet unchanged
  };
  const Case cases[] = {
      {R"(<d tiff:Orientation="6" a="b"/>)", R"(<d tiff:Orientation="1" a="b"/>)"},
      {R"(<d tiff:Orientation = '8'/>)", R"(<d tiff:Orientation = '1'/>)"},
      {"<tiff:Orientation>\n 3 </tiff:Orientation>", "<tiff:Orientation>\n 1 </tiff:Orientation>"},
      {R"(<a tiff:Orientation="5"/><b tiff:Orientation="7"/>)", R"(<a tiff:Orientation="1"/><b tiff:Orientation="1"/>)"},
      {R"(<d tiff:OrientationNote="6" exif:Orientation="6"/>)", nullptr},
      {R"(<d tiff:Orientation="12"/>)", nullptr},  // not an orientation value
      {"</tiff:Orientation>6", nullptr},
      {"tiff:Orientation", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packet);
    Bytes xmp = Of(c.packet);
    // The return value has to agree with the bytes: true only where an orientation value was set.
    // Checking both catches a false report as well as a wrong edit.
    EXPECT_EQ(codec::SetXmpOrientation(&xmp, 1), c.expected != nullptr);
    EXPECT_EQ(std::string(xmp.begin(), xmp.end()), c.expected ? c.expected : c.packet);
  }
}

TEST(ExifEdit, ThumbnailAtTheEndIsUnlinkedAndTrimmed) {
  // Both byte orders run because the edits write numbers into the block, and these have to follow
  // the order the block declares.
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    // Orientation 6 means a quarter turn, which is why the width and height recorded in the block
    // have to change places once the picture is upright.
    const ExifBlock block = MakeExif({6, big_endian, true, 120, 80});
    Bytes exif = block.bytes;
    ASSERT_TRUE(codec::SetExifOrientation(&exif, 1));
    codec::DropExifThumbnail(&exif);
    codec::SwapExifPixelDimensions(&exif);
    // Comparing the whole block, not just the edited fields, also shows a stray write or a wrong
    // trim length.
    EXPECT_EQ(exif, block.Upright(true));
    EXPECT_EQ(codec::ExifOrientation(exif.data(), exif.size()), 1);
    // The texts are read from the edited block, so this shows that trimming left the IFD0 strings
    // reachable.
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
  // Offset 0 would make the patching below overwrite the TIFF header instead of an IFD entry.
  ASSERT_NE(ifd, 0u);
  // An IFD starts with a two-byte count, so its first 12-byte entry is at +2, and that entry's
  // value offset is at +8.
  const std::size_t entry = ifd + 2;
  const std::size_t moved = exif.size();
  // The block is little-endian, so the low byte comes first. Two of the four offset bytes are
  // enough while the block stays below 65536 bytes.
  const std::size_t old = exif[entry + 8] | exif[entry + 9] << 8;
  exif.insert(exif.end(), exif.begin() + old, exif.begin() + old + 20);
  exif[entry + 8] = static_cast<std::uint8_t>(moved), exif[entry + 9] = static_cast<std::uint8_t>(moved >> 8);
  // The size is taken after the move, since the moved value now ends the block and must not be
  // trimmed away with the thumbnail.
  const std::size_t size = exif.size();

  codec::DropExifThumbnail(&exif);
  EXPECT_EQ(exif.size(), size);
  // The OR is 0 only if all four link bytes are 0, which is how an IFD chain ends.
  EXPECT_EQ(exif[block.link_at] | exif[block.link_at + 1] | exif[block.link_at + 2] | exif[block.link_at + 3], 0);
  EXPECT_EQ(std::string(exif.begin() + moved, exif.begin() + moved + 19), photos_test::kDateTimeOriginal);
}

TEST(ExifEdit, DamagedBlocksAreReadOnlyInsideThemselves) {
  const ExifBlock block = MakeExif({8, true, true, 10, 20});
  // Each prefix is tried, from the empty block to one byte short of the whole, so a cut falls
  // inside every field once.
  for (std::size_t size = 0; size < block.bytes.size(); ++size) {
    SCOPED_TRACE(size);
    // The copy holds exactly `size` bytes, so a read past the cut leaves the vector's elements and
    // a memory checker can catch it. The results of the calls are ignored because a cut block may
    // or may not still be readable.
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
  // Cutting exactly where IFD1 begins leaves a link that points at the end of the block.
  exif.resize(block.ifd1_at);
  codec::DropExifThumbnail(&exif);
  EXPECT_EQ(exif.size(), block.ifd1_at);
  EXPECT_EQ(exif[block.link_at] | exif[block.link_at + 1] | exif[block.link_at + 2] | exif[block.link_at + 3], 0);
}

}  // namespace
