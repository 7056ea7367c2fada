// DIB sections: geometry of every depth and orientation, description records, colour tables,
// refused requests and deletion.
#include <gtest/gtest.h>

#include <cstring>

#include "dib_fixture.h"
#include "platform/gdi/objects.h"

namespace {

using gdi_test::MakeSection;

// Creates sections from tables of requests and compares the section object, its GetObject records
// and its memory with values worked out by hand. One table holds requests that must succeed and
// another those that must be refused; a loop runs each under a trace so that a failure names its
// row. Colour tables and deletion have tests of their own. Each test makes its own bitmaps, so the
// tests can run in any order. Within the deletion test the order counts, because the same handle
// is examined before and after DeleteObject.
struct GeometryCase {
  int bits;
  int width;
  int height;  // signed as requested
  std::uint32_t compression;
  std::uint32_t masks[3];
  // Bytes from one row to the next, rounded up to a multiple of 4: 33 pixels at 1 bpp need 5 bytes
  // and take 8, and 3 pixels at 24 bpp need 9 and take 12.
  int row_bytes;
  // BI_RGB at 16 and 32 bpp must report the default 5-5-5 and 8-8-8 masks although the request
  // gave none; 24 bpp and the indexed depths report zeros.
  std::uint32_t reported_masks[3];
  // Two to the power of the bit count up to 8 bpp, and 0 for the depths without a colour table.
  int colors;
};

// Widths include both padded and exact rows: at 24 bpp, 3 pixels pad 9 bytes to 12 while 4 pixels
// fill 12 exactly. Every depth but 4 bpp appears with both signs of height.
constexpr GeometryCase kGeometry[] = {
    {1, 10, 3, gdi::BI_RGB, {}, 4, {}, 2},
    {1, 33, -2, gdi::BI_RGB, {}, 8, {}, 2},
    {4, 9, 2, gdi::BI_RGB, {}, 8, {}, 16},
    {8, 5, -4, gdi::BI_RGB, {}, 8, {}, 256},
    {16, 3, 2, gdi::BI_RGB, {}, 8, {0x7C00, 0x3E0, 0x1F}, 0},
    {16, 2, -2, gdi::BI_BITFIELDS, {0xF800, 0x7E0, 0x1F}, 4, {0xF800, 0x7E0, 0x1F}, 0},
    {24, 3, 5, gdi::BI_RGB, {}, 12, {}, 0},
    {24, 4, -1, gdi::BI_RGB, {}, 12, {}, 0},
    {32, 3, 2, gdi::BI_RGB, {}, 12, {0xFF0000, 0xFF00, 0xFF}, 0},
    {32, 1, -3, gdi::BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}, 4, {0xFF, 0xFF00, 0xFF0000}, 0},
};

TEST(DibSection, GeometryAndDescriptionOfEveryDepth) {
  for (const GeometryCase& c : kGeometry) {
    SCOPED_TRACE(testing::Message() << c.bits << " bpp " << c.width << "x" << c.height);
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = c.height;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(c.bits);
    info.bmiHeader.biCompression = c.compression;
    // The masks occupy the space after the header that otherwise holds the colour table, as three
    // 32-bit values in the order red, green, blue. For BI_RGB rows this copies zeros.
    std::memcpy(info.bmiColors, c.masks, sizeof c.masks);
    void* bits = nullptr;
    const gdi::HBITMAP dib = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, &bits);
    ASSERT_TRUE(dib);
    const int height = c.height < 0 ? -c.height : c.height;
    EXPECT_EQ(dib->Width(), c.width);
    EXPECT_EQ(dib->Height(), height);
    EXPECT_EQ(dib->TopDown(), c.height < 0);
    EXPECT_EQ(dib->RowBytes(), c.row_bytes);
    EXPECT_EQ(dib->ColorCount(), c.colors);
    EXPECT_EQ(bits, dib->Bits());
    // The top row of a bottom-up section is the last one in memory.
    EXPECT_EQ(dib->TopRow(0), dib->Bits() + (c.height < 0 ? 0 : (height - 1) * c.row_bytes));
    // New sections must be zeroed, padding included. The assertion ends the test at the first bad
    // byte instead of reporting every one.
    for (int i = 0; i < c.row_bytes * height; ++i) ASSERT_EQ(dib->Bits()[i], 0) << i;

    gdi::BITMAP bm;
    // The size passed selects the record: the size of BITMAP gives the short one, the size of
    // DIBSECTION the full one. The return value is the number of bytes written.
    ASSERT_EQ(gdi::GetObject(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, c.width);
    // BITMAP gives the height without its sign; the orientation survives in dsBmih.biHeight,
    // checked further down.
    EXPECT_EQ(bm.bmHeight, height);
    EXPECT_EQ(bm.bmWidthBytes, c.row_bytes);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBits, bits);

    gdi::DIBSECTION ds;
    ASSERT_EQ(gdi::GetObject(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biSize, 40u);
    EXPECT_EQ(ds.dsBmih.biWidth, c.width);
    EXPECT_EQ(ds.dsBmih.biHeight, c.height);
    EXPECT_EQ(ds.dsBmih.biBitCount, c.bits);
    EXPECT_EQ(ds.dsBmih.biCompression, c.compression);
    // The image size counts padding: 33x-2 at 1 bpp is 8 * 2 = 16 bytes.
    EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<std::uint32_t>(c.row_bytes * height));
    for (int m = 0; m < 3; ++m) EXPECT_EQ(ds.dsBitfields[m], c.reported_masks[m]) << m;
  }
}

TEST(DibSection, ColorTableTakesTheEntriesGiven) {
  gdi::RGBQUAD table[256];
  // RGBQUAD starts with blue, then green, then red. Blue holds the index and green its complement,
  // so a shifted or swapped entry shows up.
  for (int i = 0; i < 256; ++i) table[i] = gdi::RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i), 7, 0};
  // biClrUsed 3: three entries taken, the rest black.
  const gdi::HBITMAP few = MakeSection(4, 4, 8, gdi::BI_RGB, nullptr, table, 3);
  ASSERT_TRUE(few);
  EXPECT_EQ(few->ColorTable()[2].rgbBlue, 2);
  EXPECT_EQ(few->ColorTable()[2].rgbGreen, 253);
  // The source entry 3 has red 7, so a 0 here proves that copying stopped after three entries.
  EXPECT_EQ(few->ColorTable()[3].rgbRed, 0);
  EXPECT_EQ(few->ColorTable()[255].rgbGreen, 0);
  // biClrUsed 0: the full table of the depth.
  gdi::BITMAPINFO info;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biBitCount = 4;
  // This copies 256 entries of 4 bytes, so bmiColors must have room for them all even though a 4
  // bpp section uses 16.
  std::memcpy(static_cast<void*>(info.bmiColors), table, sizeof table);
  const gdi::HBITMAP all = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->ColorCount(), 16);
  EXPECT_EQ(all->ColorTable()[15].rgbBlue, 15);
  EXPECT_EQ(all->ColorTable()[15].rgbRed, 7);
}

// A request that must fail. The expected outcome is the same for every row, so it needs no field;
// `what` is the label shown on failure.
struct RefusedCase {
  const char* what;
  int width, height, bits;
  std::uint32_t compression;
  std::uint32_t masks[3];
};

// The less obvious rows: 0xF800 and 0xFE0 share bit 0x800; 0x1F0000 lies above bit 15; 0xF0F000
// has a gap between its runs. A 32768-pixel row at 32 bpp is 131072 bytes, so 16384 rows make
// exactly 2^31 and 16385 go one row past it. INT32_MIN has no positive counterpart in 32 bits.
constexpr RefusedCase kRefused[] = {
    {"zero width", 0, 5, 24, gdi::BI_RGB, {}},
    {"zero height", 5, 0, 24, gdi::BI_RGB, {}},
    {"negative width", -5, 5, 24, gdi::BI_RGB, {}},
    {"bit count 7", 5, 5, 7, gdi::BI_RGB, {}},
    {"bit count 2", 5, 5, 2, gdi::BI_RGB, {}},
    {"bit fields on 24 bpp", 5, 5, 24, gdi::BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}},
    {"bit fields on 8 bpp", 5, 5, 8, gdi::BI_BITFIELDS, {0xE0, 0x1C, 0x3}},
    {"empty mask", 5, 5, 16, gdi::BI_BITFIELDS, {0xF800, 0, 0x1F}},
    {"overlapping masks", 5, 5, 16, gdi::BI_BITFIELDS, {0xF800, 0xFE0, 0x1F}},
    {"mask past the pixel", 5, 5, 16, gdi::BI_BITFIELDS, {0x1F0000, 0x7E0, 0x1F}},
    {"broken mask", 5, 5, 32, gdi::BI_BITFIELDS, {0xF0F000, 0xFF00, 0xFF}},
    {"unknown compression", 5, 5, 8, 1, {}},
    {"past 2^31 bytes", 65536, 65536, 32, gdi::BI_RGB, {}},
    {"one row past 2^31 bytes, top-down", 32768, -16385, 32, gdi::BI_RGB, {}},
    {"most negative height", 5, INT32_MIN, 24, gdi::BI_RGB, {}},
};

TEST(DibSection, RefusesBadRequests) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.what);
    // Starts as its own address, which is certainly not null, so the check below shows that a
    // refused request clears the caller's pointer.
    void* bits = &bits;
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = c.height;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(c.bits);
    info.bmiHeader.biCompression = c.compression;
    std::memcpy(info.bmiColors, c.masks, sizeof c.masks);
    EXPECT_FALSE(gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, &bits));
    EXPECT_EQ(bits, nullptr);
  }
  // A well-formed request, so the refusal below can come only from the usage argument.
  gdi::BITMAPINFO fine;
  fine.bmiHeader.biWidth = 2;
  fine.bmiHeader.biHeight = 2;
  fine.bmiHeader.biBitCount = 24;
  EXPECT_FALSE(gdi::CreateDIBSection(nullptr, &fine, 1, nullptr)) << "palette usage";
  EXPECT_FALSE(gdi::CreateDIBSection(nullptr, nullptr, gdi::DIB_RGB_COLORS, nullptr));
}

TEST(DibSection, DescriptionRefusesOtherSizesAndDeletedBitmaps) {
  const gdi::HBITMAP dib = MakeSection(3, 3, 24);
  ASSERT_TRUE(dib);
  gdi::DIBSECTION ds;
  // The buffer is a DIBSECTION in all these calls, large enough for a BITMAP; what is tested is
  // that a size one byte short, or 4 bytes past the larger record, returns 0.
  EXPECT_EQ(gdi::GetObject(dib, sizeof(gdi::BITMAP) - 1, &ds), 0);
  EXPECT_EQ(gdi::GetObject(dib, sizeof ds + 4, &ds), 0);
  EXPECT_EQ(gdi::GetObject(gdi::HBITMAP(), sizeof ds, &ds), 0);

  EXPECT_TRUE(gdi::DeleteObject(dib));
  // The handle still reaches the object after deletion, so the deleted state can be queried while
  // the pixel pointer is already null.
  EXPECT_TRUE(dib->Deleted());
  EXPECT_EQ(dib->Bits(), nullptr);
  // This size is valid for a live section, so the 0 is due to the deletion.
  EXPECT_EQ(gdi::GetObject(dib, sizeof ds, &ds), 0);
  EXPECT_FALSE(gdi::DeleteObject(dib)) << "already deleted";
  EXPECT_FALSE(gdi::DeleteObject(gdi::HBITMAP()));
}

}  // namespace
