// The TIFF decoder and encoder: every bitmap layout comes back identical, layouts only libtiff's
// RGBA reader handles still decode, metadata survives, and the EXIF IFD of a file built here byte
// by byte becomes a standalone block.
#include <tiffio.h>

#include "codec/codeclibs_support.h"
#include "platform/codec/metadata_exif.h"

namespace codeclibs_test {
namespace {

using namespace codec;

std::unique_ptr<Bitmap> Patterned(PixelFormat format, int width = 19, int height = 9) {
  // With the default width of 19 the packed formats end a row inside a byte, so a mistake in the
  // row length or the last pixels shows.
  auto bitmap = NewBitmap(width, height, format);
  FillBytes(*bitmap, [](std::size_t x, int y) { return static_cast<std::uint8_t>(x * 41 + y * 17 + (x ^ y)); });
  if (IsIndexedPixelFormat(format)) {
    ColorPalette palette;
    palette.Count = 1u << GetPixelFormatSize(format);
    // The entries are opaque because a TIFF colour map has red, green and blue but no alpha.
    for (std::uint32_t i = 0; i < palette.Count; ++i) palette.Entries[i] = 0xFF000000u | (i * 0x2F1B0Du & 0xFFFFFF);
    bitmap->SetPalette(palette);
  }
  return bitmap;
}

// The checks do not end the test, so a failed decode reaches the caller as null and has to be
// tested there.
std::unique_ptr<Bitmap> RoundTrip(const Bitmap& source) {
  Status status;
  const Bytes file = EncodeToMemory(EncodeTiff, source, nullptr, &status);
  EXPECT_EQ(status, Status::Ok) << StatusName(status);
  std::unique_ptr<Bitmap> back;
  EXPECT_EQ(DecodeTiff(file.data(), file.size(), &back), Status::Ok);
  return back;
}

TEST(TiffCodec, LosslessRoundTripKeepsFormatAndPixels) {
  // Unlike PNG, TIFF can mark alpha as premultiplied, so both PARGB formats are expected back as
  // they are and not converted to straight alpha.
  constexpr PixelFormat kFormats[] = {kPixelFormat1bppIndexed, kPixelFormat4bppIndexed, kPixelFormat8bppIndexed,
                                      kPixelFormat16bppGrayScale, kPixelFormat24bppRGB, kPixelFormat32bppARGB,
                                      kPixelFormat32bppPARGB, kPixelFormat48bppRGB, kPixelFormat64bppARGB,
                                      kPixelFormat64bppPARGB};
  for (PixelFormat format : kFormats) {
    SCOPED_TRACE(std::to_string(format));
    const auto source = Patterned(format);
    const auto back = RoundTrip(*source);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(*source, *back));
    if (IsIndexedPixelFormat(format)) {
      EXPECT_EQ(back->Palette().Entries, source->Palette().Entries);
    }
  }
}

TEST(TiffCodec, MetadataSurvivesTiffToTiff) {
  auto source = Patterned(kPixelFormat24bppRGB);
  AttachMetadata(*source, 5000);
  const auto first = RoundTrip(*source);
  ASSERT_NE(first, nullptr);
  // The second pass starts from decoded metadata, so anything the decoder adds or drops would
  // show. EXIF is checked in tests of its own below, on blocks whose layout is known.
  const auto second = RoundTrip(*first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Metadata().icc, source->Metadata().icc);
  EXPECT_EQ(second->Metadata().xmp, source->Metadata().xmp);
}

// Writes `source` (24-bit RGB) with libtiff in a layout the direct reader does not take.
Bytes WriteUnusual(const Bitmap& source, bool tiled, bool separate_planes) {
  TempDir dir;
  const std::string path = dir.File("unusual.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  const std::uint32_t w = source.Width(), h = source.Height();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // The bitmap stores blue, green, red while TIFF wants red first, so channel 0 reads byte 2 of
  // the pixel and channel 2 reads byte 0.
  auto sample = [&](std::uint32_t x, std::uint32_t y, int c) { return source.Row(y)[x * 3 + (2 - c)]; };
  // `tiled` and `separate_planes` must differ. The tiled branch fills tiles with interleaved
  // samples, and the other writes lines of a single channel, which would be too short for an
  // interleaved file.
  if (tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    // TIFF requires tile sides to be multiples of 16, so this is the smallest tile there is.
    std::vector<std::uint8_t> tile(16 * 16 * 3);
    for (std::uint32_t ty = 0; ty < h; ty += 16) {
      for (std::uint32_t tx = 0; tx < w; tx += 16) {
        // Tiles at the right and bottom edges are only partly covered, and clearing keeps the
        // previous tile's pixels out of them. A 37 x 21 picture takes 3 x 2 tiles, with 5 columns
        // used in the last column and 5 lines in the last row.
        std::fill(tile.begin(), tile.end(), 0);
        for (std::uint32_t y = 0; y < 16 && ty + y < h; ++y)
          for (std::uint32_t x = 0; x < 16 && tx + x < w; ++x)
            for (int c = 0; c < 3; ++c) tile[(y * 16 + x) * 3 + c] = sample(tx + x, ty + y, c);
        TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
      }
    }
  } else {
    std::vector<std::uint8_t> line(w);
    // The channel is the outer loop because compressed scanlines have to be written in order
    // within a plane.
    for (int c = 0; c < 3; ++c) {
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) line[x] = sample(x, y, c);
        TIFFWriteScanline(tif, line.data(), y, static_cast<std::uint16_t>(c));
      }
    }
  }
  // Closing writes out the pending data and the directory, so the file is complete only after this
  // and must not be read earlier.
  TIFFClose(tif);
  return ReadFileBytes(path);
}

TEST(TiffDecode, TiledAndPlanarFilesGoThroughTheRgbaReader) {
  // Neither 37 nor 21 is a multiple of 16, which brings in the partly filled edge tiles.
  const auto source = Patterned(kPixelFormat24bppRGB, 37, 21);
  for (bool tiled : {true, false}) {
    SCOPED_TRACE(tiled ? "tiled" : "separate planes");
    const Bytes file = WriteUnusual(*source, tiled, !tiled);
    std::unique_ptr<Bitmap> back;
    ASSERT_STATUS_OK(CreateBitmapFromMemory(file.data(), file.size(), &back));
    EXPECT_TRUE(SamePixels(*source, *back));
  }
}

// A little-endian TIFF built byte by byte: 2x2 8-bit grey (min-is-white), orientation 8, and an
// EXIF IFD with ExposureTime (out-of-line RATIONAL), ISO (inline SHORT), a UserComment (out of
// line) and an interoperability pointer. Width and height can be set to anything.
Bytes HandmadeTiff(std::uint32_t width, std::uint32_t height) {
  Bytes f;
  // Both helpers write the low part first, which makes the file little-endian: 400 becomes 0x90,
  // 0x01.
  auto u16 = [&f](std::uint32_t v) { f.push_back(v & 0xFF); f.push_back((v >> 8) & 0xFF); };
  auto u32 = [&f, &u16](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    u16(tag); u16(type); u32(count);
    // A value that fits in four bytes is stored in the entry itself, and a single SHORT takes the
    // first two of them. Everything else here is a LONG or an offset.
    if (type == 3 && count == 1) { u16(value); u16(0); } else { u32(value); }
  };
  f = {'I', 'I', 42, 0};
  u32(8);
  // IFD0 at 8: 10 entries -> 2 + 120 + 4 = 126 bytes, pixels at 134, EXIF IFD at 138.
  u16(10);
  // Tags must rise within an IFD, and the offsets below are fixed numbers. One more entry here
  // would move everything behind it by 12 bytes, so 134, 138, 192, 200 and the pointers using them
  // would change too.
  entry(256, 4, 1, width);
  entry(257, 4, 1, height);
  entry(258, 3, 1, 8);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 0);  // min-is-white
  entry(273, 4, 1, 134);
  entry(274, 3, 1, 8);  // orientation: left-bottom
  entry(278, 4, 1, 2);
  // The strip stays 4 bytes long whatever size is asked for, so a huge width and height are claims
  // the data does not back.
  entry(279, 4, 1, 4);
  entry(0x8769, 4, 1, 138);
  u32(0);
  f.insert(f.end(), {0, 85, 170, 255});
  // EXIF IFD at 138: 4 entries -> 2 + 48 + 4 = 54, data at 192.
  u16(4);
  entry(0x829A, 5, 1, 192);        // ExposureTime 1/250
  entry(0x8827, 3, 1, 400);        // ISO
  entry(0x9286, 7, 12, 200);       // UserComment
  entry(0xA005, 4, 1, 300);        // interoperability IFD (not carried over)
  u32(0);
  // The rational's two numbers fill 192 to 199, so the comment starts at 200. Its 12 bytes are an
  // 8-byte character code and "hi!" with a zero. The file ends at 212, which puts the
  // interoperability offset of 300 outside it.
  u32(1); u32(250);
  f.insert(f.end(), {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', '!', 0});
  return f;
}

TEST(TiffDecode, ExifIfdBecomesAStandaloneBlock) {
  const Bytes file = HandmadeTiff(2, 2);
  std::unique_ptr<Bitmap> bitmap;
  ASSERT_STATUS_OK(DecodeTiff(file.data(), file.size(), &bitmap));
  // Grey becomes an indexed bitmap, so the inverted scale is expressed in the palette and the
  // stored sample 85 stays 85.
  EXPECT_EQ(bitmap->Format(), kPixelFormat8bppIndexed);
  EXPECT_EQ(bitmap->Palette().Entries[0], 0xFFFFFFFFu);  // min-is-white: 0 is white
  EXPECT_EQ(bitmap->Row(0)[1], 85);                        // rows in stored order
  // The orientation is reported, not applied: the rows are still as stored.
  EXPECT_EQ(bitmap->Metadata().orientation, 8);

  const Bytes& exif = bitmap->Metadata().exif;
  // 26 is the least a block with one IFD0 entry can have: an 8-byte header and 2 + 12 + 4 bytes.
  ASSERT_GE(exif.size(), 26u);
  // `at()` throws on a wrong offset, so a badly built block fails the test instead of being read
  // outside its bounds.
  auto u16 = [&exif](std::size_t at) { return std::uint32_t(exif.at(at) | exif.at(at + 1) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(std::memcmp(exif.data(), "II*\0", 4), 0);
  const std::size_t ifd0 = u32(4);
  ASSERT_EQ(u16(ifd0), 1u);
  EXPECT_EQ(u16(ifd0 + 2), 0x8769u);
  // The entry starts at ifd0 + 2 and its value at 8 bytes into it, hence + 10.
  const std::size_t ifd = u32(ifd0 + 10);
  ASSERT_EQ(u16(ifd), 3u);  // the interoperability pointer is left out
  EXPECT_EQ(u16(ifd + 2), 0x829Au);
  // Offsets in the new block count from its own start, so the values are found by following them
  // and not by expecting the old 192 and 200.
  const std::size_t exposure = u32(ifd + 2 + 8);
  EXPECT_EQ(u32(exposure), 1u);
  EXPECT_EQ(u32(exposure + 4), 250u);
  // Entries are 12 bytes apart: the second starts at 2 + 12 = 14, the third at 26.
  EXPECT_EQ(u16(ifd + 14), 0x8827u);
  EXPECT_EQ(u16(ifd + 14 + 8), 400u);
  const std::size_t comment = u32(ifd + 26 + 8);
  // The first 8 bytes of a UserComment name its character code, and the text follows.
  EXPECT_EQ(std::memcmp(&exif.at(comment + 8), "hi!", 3), 0);
}

TEST(TiffCodec, ExifIfdSurvivesTiffToTiffAndTheOrientationIsWrittenUpright) {
  const Bytes file = HandmadeTiff(2, 2);
  std::unique_ptr<Bitmap> first;
  ASSERT_STATUS_OK(DecodeTiff(file.data(), file.size(), &first));
  ASSERT_FALSE(first->Metadata().exif.empty());
  const auto second = RoundTrip(*first);
  ASSERT_NE(second, nullptr);
  // The block is taken apart for writing and rebuilt on reading, so equality means that rebuilding
  // a rebuilt block changes nothing, neither order nor offsets.
  EXPECT_EQ(second->Metadata().exif, first->Metadata().exif);
  // Rows are written as held, and held pictures are upright: the tag says top-left.
  EXPECT_EQ(second->Metadata().orientation, 1);
  EXPECT_TRUE(SamePixels(*first, *second));
}

TEST(TiffCodec, BigEndianExifBlockIsWrittenInItsOwnByteOrder) {
  // IFD0: orientation 3 and the EXIF IFD pointer; EXIF IFD: DateTimeOriginal, out of line.
  const char date[20] = "2024:01:02 03:04:05";
  // The offsets follow from the sizes: IFD0 at 8 takes 2 + 24 + 4 bytes, so the EXIF IFD is at 38.
  // That takes 2 + 12 + 4, so the date is at 56.
  Bytes exif = {'M', 'M', 0, 42, 0, 0, 0, 8,
                0, 2,
                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 3, 0, 0,
                0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 38,
                0, 0, 0, 0,
                0, 1,
                0x90, 0x03, 0, 2, 0, 0, 0, 20, 0, 0, 0, 56,
                0, 0, 0, 0};
  exif.insert(exif.end(), date, date + 20);
  auto source = Patterned(kPixelFormat24bppRGB);
  source->Metadata().exif = exif;
  // The orientation is set both in the block and beside it, so the 1 expected below shows that
  // neither old value reached the file's tag.
  source->Metadata().orientation = 3;
  const auto back = RoundTrip(*source);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Metadata().orientation, 1);
  EXPECT_TRUE(SamePixels(*source, *back));
  const Bytes& block = back->Metadata().exif;
  // The rebuilt block is shorter than the source: IFD0 keeps one entry, so it takes 18 bytes after
  // the 8-byte header and the EXIF IFD starts at 26. The IFD takes another 18 and the date 20.
  ASSERT_GE(block.size(), 26u + 18u + 20u);
  EXPECT_EQ(std::memcmp(block.data(), "MM\0*", 4), 0);
  const std::size_t ifd = ExifIfdOffset(block.data(), block.size());
  ASSERT_EQ(ifd, 26u);
  EXPECT_EQ(block[ifd + 1], 1);  // one entry
  EXPECT_EQ(block[ifd + 2], 0x90);
  EXPECT_EQ(block[ifd + 3], 0x03);
  // The value offset is at ifd + 10 to 13, high byte first, so its low half is in the last two
  // bytes. The block is small enough for those to be sufficient.
  const std::size_t at = std::size_t{block[ifd + 12]} << 8 | block[ifd + 13];
  // The range is checked first because the `memcmp` below reads 20 bytes through a raw pointer.
  ASSERT_LE(at + 20, block.size());
  EXPECT_EQ(std::memcmp(&block[at], date, 20), 0);
}

TEST(TiffHostile, HugeHeaderIsRefusedAndTruncationsAreSafe) {
  // Only the header is huge; the file itself is about 200 bytes, so the size has to be refused
  // from the claimed dimensions.
  const Bytes huge = HandmadeTiff(100000, 100000);
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_STATUS(Status::ValueOverflow, DecodeTiff(huge.data(), huge.size(), &bitmap));
  EXPECT_EQ(bitmap, nullptr);

  Status status;
  const Bytes file = EncodeToMemory(EncodeTiff, *Patterned(kPixelFormat32bppARGB, 40, 30), nullptr, &status);
  ASSERT_STATUS_OK(status);
  ExpectTruncationsSafe(DecodeTiff, file, 13);
  // The handmade file keeps its EXIF values at the end, so short cuts hit those while IFD0 and the
  // pixels are still whole.
  ExpectTruncationsSafe(DecodeTiff, HandmadeTiff(2, 2), 1);
}

}  // namespace
}  // namespace codeclibs_test
