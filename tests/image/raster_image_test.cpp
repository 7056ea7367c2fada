/*
 * Exercises CRasterImage through files and, with TestImage, through its inner operations.
 * LoadCases holds small BMP pictures of different pixel formats, each with the section expected
 * from it; the load, copy and ink layer tests run through that same table, so a new entry has to
 * satisfy all three. Further formats go straight to CopyFromDecoded as decoded bitmaps. The
 * remaining tests cover failed loads, the trial load that keeps nothing, refused copies, and the
 * counted borrowing of a device context.
 */
#include <memory>
#include <functional>

#include "image/codec_session.h"
#include "image/image_fixtures.h"
#include "platform/codec/codec.h"
#include "platform/gdi/ink_layer.h"

namespace image_test {
namespace {

// Rows in a BMP and in a section fill whole 32-bit words: 9 bytes grow to 12, 8 stay 8. The filler
// lets a case put 0xEE in the file and expect 0 in the section.
Bytes Padded(Bytes row, std::uint8_t filler) {
  while (row.size() % 4 != 0) row.push_back(filler);
  return row;
}

// One file and the section it must load into. The pitch is negative because these sections are
// bottom-up: one picture row down is a step back in memory.
struct LoadCase {
  const char* name;
  BmpRecipe recipe;
  int bits_per_pixel;
  int pitch;
  bool alpha;
  std::vector<Bytes> top_rows;  // the section's rows as expected, padding included
};

// Builds the table afresh at each call. The recipes list their rows bottom first, as the file
// stores them, while top_rows starts from the top, so the two orders are reversed in any case of
// more than one row.
std::vector<LoadCase> LoadCases() {
  std::vector<LoadCase> cases;
  {
    // 3 pixels of 24 bits: 9 bytes copied per row, 3 bytes of padding that stay zero although
    // the file's padding holds 0xEE.
    const Bytes top = {1, 2, 3, 4, 5, 6, 7, 8, 9}, bottom = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    LoadCase c{"24-bit, 3 wide", {}, 24, -12, false, {}};
    c.recipe.width = 3, c.recipe.height = 2, c.recipe.bit_count = 24;
    c.recipe.rows_bottom_up = {Padded(bottom, 0xEE), Padded(top, 0xEE)};
    c.top_rows = {Padded(top, 0), Padded(bottom, 0)};
    cases.push_back(c);
  }
  {
    LoadCase c{"8-bit, 64 colours", {}, 8, -4, false, {}};
    c.recipe.width = 4, c.recipe.height = 2, c.recipe.bit_count = 8;
    // Entry 1 is 0x800401FE: red 4, green 1, blue 254. The differing channels would show a swapped
    // order, and the 0x80 on top must not reach the colour table. Only 64 of 256 entries are
    // given, so the others must come out black.
    for (std::uint32_t i = 0; i < 64; ++i) c.recipe.palette.push_back(0x80000000u | (i * 4) << 16 | i << 8 | (255 - i));
    c.recipe.rows_bottom_up = {{0, 1, 2, 3}, {63, 5, 10, 40}};
    c.top_rows = {{63, 5, 10, 40}, {0, 1, 2, 3}};
    cases.push_back(c);
  }
  {
    // 10 pixels of 1 bit: 2 bytes copied per row, the file's padding 0xFF not.
    LoadCase c{"1-bit, 10 wide", {}, 1, -4, false, {}};
    c.recipe.width = 10, c.recipe.height = 3, c.recipe.bit_count = 1;
    c.recipe.palette = {0x00000000, 0x00FF8040};
    // Ten pixels end after the top two bits of the second byte, so 0x40, 0x80 and 0xC0 set no bit
    // beyond the picture.
    c.recipe.rows_bottom_up = {{0x01, 0x40, 0xFF, 0xFF}, {0xB3, 0x80, 0xFF, 0xFF}, {0xFF, 0xC0, 0xFF, 0xFF}};
    c.top_rows = {{0xFF, 0xC0, 0, 0}, {0xB3, 0x80, 0, 0}, {0x01, 0x40, 0, 0}};
    cases.push_back(c);
  }
  {
    // Straight ARGB is copied as it is: no premultiplying on the way.
    LoadCase c{"32-bit ARGB", {}, 32, -8, true, {}};
    c.recipe.width = 2, c.recipe.height = 1, c.recipe.bit_count = 32, c.recipe.compression = 3, c.recipe.header_size = 108;
    c.recipe.masks[0] = 0x00FF0000, c.recipe.masks[1] = 0x0000FF00, c.recipe.masks[2] = 0x000000FF, c.recipe.masks[3] = 0xFF000000;
    // The second pixel has alpha 0 and still keeps 40, 50, 60, which a detour through
    // premultiplied values would wipe out.
    c.recipe.rows_bottom_up = {{10, 20, 30, 0x80, 40, 50, 60, 0x00}};
    c.top_rows = c.recipe.rows_bottom_up;
    cases.push_back(c);
  }
  {
    LoadCase c{"16-bit 5-6-5", {}, 16, -4, false, {}};
    c.recipe.width = 2, c.recipe.height = 1, c.recipe.bit_count = 16, c.recipe.compression = 3;
    c.recipe.masks[0] = 0xF800, c.recipe.masks[1] = 0x07E0, c.recipe.masks[2] = 0x001F;
    // Read as little-endian words, these are 0xF800, full red, and 0x07E0, full green.
    c.recipe.rows_bottom_up = {{0x00, 0xF8, 0xE0, 0x07}};
    c.top_rows = c.recipe.rows_bottom_up;
    cases.push_back(c);
  }
  {
    LoadCase c{"16-bit 5-5-5", {}, 16, -4, false, {}};
    c.recipe.width = 2, c.recipe.height = 1, c.recipe.bit_count = 16;
    // Compression 0 at 16 bits means 5-5-5 with no masks in the file, so 0x7C00 is full red and
    // 0x001F full blue.
    c.recipe.rows_bottom_up = {{0x00, 0x7C, 0x1F, 0x00}};
    c.top_rows = c.recipe.rows_bottom_up;
    cases.push_back(c);
  }
  return cases;
}

class RasterImageLoad : public TempFolderTest {};

TEST_F(RasterImageLoad, CopiesRowsOfFormatsTheSectionHolds) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("picture");  // no extension: the content decides
    WriteFile(path, MakeBmp(c.recipe));
    CRasterImage image;
    ASSERT_HR_OK(image.Load(path.c_str()));
    EXPECT_EQ(image.GetWidth(), c.recipe.width);
    EXPECT_EQ(image.GetHeight(), c.recipe.height);
    EXPECT_EQ(image.GetBitsPerPixel(), c.bits_per_pixel);
    EXPECT_EQ(image.GetPitch(), c.pitch);
    EXPECT_EQ(image.HasAlpha(), c.alpha);
    const gdi::HBITMAP& section = image.GetBitmapHandle();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->AlphaInUse(), c.alpha);
    EXPECT_FALSE(section->TopDown());
    // The top row is the last in memory; the bottom row is the lowest address.
    EXPECT_EQ(image.GetBits() + static_cast<std::ptrdiff_t>(image.GetHeight() - 1) * image.GetPitch(), section->Bits());
    EXPECT_EQ(image.GetBits(), section->TopRow(0));
    // The negated pitch is the full length of a row, so padding is compared too, and file bytes
    // copied beyond the pixels would show here.
    EXPECT_EQ(TopRows(image, static_cast<std::size_t>(-c.pitch)), c.top_rows);

    gdi::DIBSECTION description;
    // GetObject returns the number of bytes it filled in; the full size means the part with the
    // header and masks is there, not just the plain bitmap description.
    ASSERT_EQ(gdi::GetObject(section, sizeof description, &description), static_cast<int>(sizeof description));
    if (c.bits_per_pixel == 16) {
      const bool is565 = c.recipe.compression == 3;
      EXPECT_EQ(description.dsBmih.biCompression, is565 ? gdi::BI_BITFIELDS : gdi::BI_RGB);
      // The green mask tells the two layouts apart: six bits in 0x07E0 against five in 0x03E0.
      EXPECT_EQ(description.dsBitfields[1], is565 ? 0x07E0u : 0x03E0u);
    }
    if (c.bits_per_pixel <= 8) {
      ASSERT_EQ(section->ColorCount(), 1 << c.bits_per_pixel);
      for (int i = 0; i < section->ColorCount(); ++i) {
        SCOPED_TRACE(i);
        const gdi::RGBQUAD& entry = section->ColorTable()[i];
        const std::uint32_t expected =
            static_cast<std::size_t>(i) < c.recipe.palette.size() ? c.recipe.palette[static_cast<std::size_t>(i)] & 0xFFFFFF : 0;
        EXPECT_EQ(entry.rgbBlue, expected & 0xFF);
        EXPECT_EQ(entry.rgbGreen, (expected >> 8) & 0xFF);
        EXPECT_EQ(entry.rgbRed, (expected >> 16) & 0xFF);
        EXPECT_EQ(entry.rgbReserved, 0);  // the palette's alpha is dropped
      }
    }
  }
}

// The text overlays' second copy: every format of the table comes out as an equal, separate
// picture (rows, padding, colour table, masks, alpha), and the copy outlives its original.
TEST_F(RasterImageLoad, CopyHoldsTheSamePictureApart) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("picture");
    WriteFile(path, MakeBmp(c.recipe));
    auto original = std::make_unique<CRasterImage>();
    ASSERT_HR_OK(original->Load(path.c_str()));
    CRasterImage copy;
    ASSERT_HR_OK(copy.LoadCopyOf(*original));
    EXPECT_NE(copy.GetBits(), original->GetBits());
    EXPECT_EQ(copy.GetWidth(), original->GetWidth());
    EXPECT_EQ(copy.GetHeight(), original->GetHeight());
    EXPECT_EQ(copy.GetPitch(), original->GetPitch());
    EXPECT_EQ(copy.GetBitsPerPixel(), original->GetBitsPerPixel());
    EXPECT_EQ(copy.HasAlpha(), c.alpha);
    EXPECT_EQ(copy.GetBitmapHandle()->AlphaInUse(), c.alpha);
    gdi::DIBSECTION a, b;
    ASSERT_EQ(gdi::GetObject(original->GetBitmapHandle(), sizeof a, &a), static_cast<int>(sizeof a));
    ASSERT_EQ(gdi::GetObject(copy.GetBitmapHandle(), sizeof b, &b), static_cast<int>(sizeof b));
    // The sign of the height carries the row order, so equal values mean that the copy is
    // bottom-up as well.
    EXPECT_EQ(b.dsBmih.biHeight, a.dsBmih.biHeight);
    EXPECT_EQ(b.dsBmih.biCompression, a.dsBmih.biCompression);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.dsBitfields[i], a.dsBitfields[i]);
    const int colors = original->GetBitmapHandle()->ColorCount();
    ASSERT_EQ(copy.GetBitmapHandle()->ColorCount(), colors);
    EXPECT_EQ(std::memcmp(copy.GetBitmapHandle()->ColorTable(), original->GetBitmapHandle()->ColorTable(),
                          sizeof(gdi::RGBQUAD) * static_cast<std::size_t>(colors)), 0);

    // Drawing on the copy leaves the original alone; the copy stays whole without it.
    copy.GetBits()[0] ^= 0xFF;
    EXPECT_EQ(TopRows(*original, static_cast<std::size_t>(-c.pitch)), c.top_rows);
    // A second XOR with 0xFF restores the byte, because the copy is compared with the expected
    // rows once the original is gone.
    copy.GetBits()[0] ^= 0xFF;
    original.reset();
    EXPECT_EQ(TopRows(copy, static_cast<std::size_t>(-c.pitch)), c.top_rows);
  }
}

// The folder search's trial: Load's answer, with nothing kept, for a JPEG (told without its
// picture), a BMP (loaded in full and released) and files that are no pictures.
TEST_F(RasterImageLoad, CheckLoadAnswersAsLoadAndKeepsNothing) {
  const LoadCase bmp = LoadCases().front();
  WriteFile(Path("picture.bmp"), MakeBmp(bmp.recipe));
  {
    CRasterImage source;
    ASSERT_HR_OK(source.Load(Path("picture.bmp").c_str()));
    ASSERT_HR_OK(source.Save(Path("picture.jpg").c_str(), codec::kGuidNull));
  }
  Bytes cut = ReadFile(Path("picture.jpg"));
  cut.resize(cut.size() / 4);  // inside the header tables: no frame yet
  WriteFile(Path("cut.jpg"), cut);
  WriteFile(Path("text.jpg"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  struct Case {
    const char* name;
    HRESULT expected;
  } cases[] = {{"picture.jpg", S_OK}, {"picture.bmp", S_OK}, {"cut.jpg", E_FAIL}, {"text.jpg", E_FAIL}, {"missing.png", E_FAIL}};
  // One object serves all the trials, so anything kept from one file would show in the checks that
  // follow. A fresh object loads each file for real, which holds both answers to the same
  // expectation.
  CRasterImage trial;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    CRasterImage loaded;
    EXPECT_HR(c.expected, loaded.Load(path.c_str()));
    EXPECT_HR(c.expected, trial.CheckLoad(path.c_str()));
    EXPECT_FALSE(trial.GetBitmapHandle());
    EXPECT_EQ(trial.GetWidth(), 0);
  }
}

// Each call here gets an original without a picture, `target` itself included, and must answer
// E_FAIL without creating a section.
TEST(RasterImageCopy, RefusesAnEmptyOriginalAndKeepsItsOwnPicture) {
  CRasterImage empty, target;
  EXPECT_HR(E_FAIL, target.LoadCopyOf(empty));
  EXPECT_FALSE(target.GetBitmapHandle());
  EXPECT_HR(E_FAIL, target.LoadCopyOf(target));
  EXPECT_HR(E_FAIL, target.LoadInkLayerOf(empty));
  EXPECT_FALSE(target.GetBitmapHandle());
}

// The tiled text's layer: a picture of every format of the table gets a section of its own
// geometry and alpha, an ink layer over the original where the format blends to itself, and
// otherwise a full copy of its rows.
TEST_F(RasterImageLoad, InkLayerIsALayerOverTheOriginalOrAFullCopy) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("picture");
    WriteFile(path, MakeBmp(c.recipe));
    CRasterImage original, layer;
    ASSERT_HR_OK(original.Load(path.c_str()));
    ASSERT_HR_OK(layer.LoadInkLayerOf(original));
    EXPECT_NE(layer.GetBits(), original.GetBits());
    EXPECT_EQ(layer.GetWidth(), original.GetWidth());
    EXPECT_EQ(layer.GetHeight(), original.GetHeight());
    EXPECT_EQ(layer.GetPitch(), original.GetPitch());
    EXPECT_EQ(layer.GetBitsPerPixel(), original.GetBitsPerPixel());
    EXPECT_EQ(layer.GetBitmapHandle()->AlphaInUse(), c.alpha);
    const bool fits = gdi::InkLayerFits(*original.GetBitmapHandle());
    // The 24-bit and 32-bit cases fit, while those of 1, 8 and 16 bits fall back to the full copy,
    // so the table runs both branches below.
    EXPECT_EQ(fits, c.bits_per_pixel == 24 || c.bits_per_pixel == 32) << "formats of the table that blend to themselves";
    const gdi::InkLayerState* ink = layer.GetBitmapHandle()->Ink();
    if (fits) {
      ASSERT_NE(ink, nullptr);
      // The layer names the original's section as the picture beneath it, which ties the two
      // together; `original` is declared first and so is destroyed last.
      EXPECT_EQ(ink->picture, original.GetBitmapHandle());
    } else {
      EXPECT_EQ(ink, nullptr);
      EXPECT_EQ(TopRows(layer, static_cast<std::size_t>(-c.pitch)), c.top_rows);
    }
  }
}

// A decoded bitmap one row high, in a format that the object turns into 32 bits on the way in.
struct DrawCase {
  const char* name;
  codec::PixelFormat format;
  Bytes source;  // one row
  int width;
  bool alpha;
  Bytes expected;  // 32-bit pixels as B, G, R, A; A checked only when `alpha`
};

TEST(RasterImageDraw, ConvertsOtherFormatsByDrawing) {
  // Premultiplied 0x40 at alpha 0x80 comes back as 0x40 × 255 / 128 = 127.5, about 0x80. Channels
  // of 16 bits shrink to 8, so 0x8080 gives 0x80. The 1-5-5-5 word 0xFC00 has its alpha bit and
  // all five red bits set, so both red and alpha become 0xFF.
  const DrawCase cases[] = {
      {"32-bit premultiplied ARGB", codec::kPixelFormat32bppPARGB, {0x40, 0x20, 0x10, 0x80, 0, 0, 0, 0xFF}, 2, true,
       {0x80, 0x40, 0x20, 0x80, 0, 0, 0, 0xFF}},
      {"64-bit ARGB", codec::kPixelFormat64bppARGB,
       {0xFF, 0xFF, 0, 0, 0x80, 0x80, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0x80}, 2, true,
       {0xFF, 0, 0x80, 0xFF, 0, 0xFF, 0, 0x80}},
      {"16-bit ARGB 1-5-5-5", codec::kPixelFormat16bppARGB1555, {0x00, 0xFC, 0xE0, 0x83}, 2, true,
       {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF}},
      {"48-bit RGB", codec::kPixelFormat48bppRGB, {0xFF, 0xFF, 0x80, 0x80, 0, 0}, 1, false, {0xFF, 0x80, 0, 0}},
      {"16-bit grey", codec::kPixelFormat16bppGrayScale, {0xFF, 0xFF, 0x80, 0x80}, 2, false,
       {0xFF, 0xFF, 0xFF, 0, 0x80, 0x80, 0x80, 0}},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<codec::Bitmap> decoded;
    ASSERT_EQ(codec::Bitmap::Create(c.width, 1, c.format, &decoded), codec::Status::Ok);
    std::memcpy(decoded->Row(0), c.source.data(), c.source.size());
    TestImage image;
    ASSERT_HR_OK(image.CopyFromDecoded(*decoded));
    EXPECT_EQ(image.GetBitsPerPixel(), 32);
    EXPECT_EQ(image.HasAlpha(), c.alpha);
    EXPECT_EQ(image.GetBitmapHandle()->AlphaInUse(), c.alpha);
    EXPECT_EQ(image.GetPitch(), -4 * c.width);
    const std::uint8_t* row = image.GetBits();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(i);
      if (i % 4 == 3 && !c.alpha) continue;  // the fourth byte of 32-bit RGB means nothing
      // One step of tolerance leaves room for either rounding of values such as that 127.5.
      EXPECT_NEAR(row[i], c.expected[i], 1);
    }
  }
}

// Four-bit pixels go in without conversion. The section's table has 16 places, and with only three
// colours given the other 13 must stay zero.
TEST(RasterImageDraw, IndexedPaletteFillsOnlyItsEntries) {
  std::unique_ptr<codec::Bitmap> decoded;
  ASSERT_EQ(codec::Bitmap::Create(3, 2, codec::kPixelFormat4bppIndexed, &decoded), codec::Status::Ok);
  codec::ColorPalette palette;
  palette.Count = 3;
  palette.Entries[0] = 0x11223344, palette.Entries[1] = 0xFF0000FF, palette.Entries[2] = 0x00ABCDEF;
  decoded->SetPalette(palette);
  // Two pixels share a byte, the left one in the high half: 0x12 0x00 is 1, 2, 0 and 0x21 0x10 is
  // 2, 1, 1. The last half byte is padding.
  decoded->Row(0)[0] = 0x12, decoded->Row(0)[1] = 0x00;
  decoded->Row(1)[0] = 0x21, decoded->Row(1)[1] = 0x10;
  TestImage image;
  ASSERT_HR_OK(image.CopyFromDecoded(*decoded));
  EXPECT_EQ(image.GetBitsPerPixel(), 4);
  EXPECT_EQ(TopRows(image, 4), (std::vector<Bytes>{{0x12, 0x00, 0, 0}, {0x21, 0x10, 0, 0}}));
  const gdi::RGBQUAD* table = image.GetBitmapHandle()->ColorTable();
  // The source entries carry alpha 0x11, 0xFF and 0x00, and none of it may survive: 0x11223344
  // becomes blue 0x44, green 0x33, red 0x22 and a reserved byte of 0.
  const gdi::RGBQUAD expected[3] = {{0x44, 0x33, 0x22, 0}, {0xFF, 0, 0, 0}, {0xEF, 0xCD, 0xAB, 0}};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const gdi::RGBQUAD want = i < 3 ? expected[i] : gdi::RGBQUAD{};
    EXPECT_EQ(table[i].rgbBlue, want.rgbBlue);
    EXPECT_EQ(table[i].rgbGreen, want.rgbGreen);
    EXPECT_EQ(table[i].rgbRed, want.rgbRed);
    EXPECT_EQ(table[i].rgbReserved, 0);
  }
  // The colour table was written through a borrowed context, given back afterwards.
  EXPECT_EQ(image.HeldDc(), nullptr);
  EXPECT_EQ(image.GetBitmapHandle()->SelectedInto(), nullptr);
}

// The state expected alike after a failed load, a refused CreateDib and a Destroy: no section, no
// bits and zero for each measure.
void ExpectEmpty(const CRasterImage& image) {
  EXPECT_FALSE(image.GetBitmapHandle());
  EXPECT_EQ(image.GetBits(), nullptr);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.GetPitch(), 0);
  EXPECT_EQ(image.GetBitsPerPixel(), 0);
  EXPECT_FALSE(image.HasAlpha());
}

// One object goes through all the failures and then a good load, which shows that a failure leaves
// nothing behind to disturb the next call.
TEST_F(RasterImageLoad, FailedLoadLeavesTheObjectUsable) {
  BmpRecipe recipe;
  recipe.width = 1, recipe.height = 1;
  recipe.rows_bottom_up = {{1, 2, 3, 0}};
  const Bytes good = MakeBmp(recipe);
  WriteFile(Path("good.bmp"), good);
  WriteFile(Path("text.bmp"), Bytes{'h', 'e', 'l', 'l', 'o'});
  // Thirty bytes are the 14-byte file header and 16 of the 40 bytes of the picture header, so the
  // cut falls before any pixel.
  WriteFile(Path("truncated.bmp"), Bytes(good.begin(), good.begin() + 30));

  CRasterImage image;
  for (const std::string& bad : {Path("text.bmp"), Path("truncated.bmp"), Path("missing.bmp"), root_}) {
    SCOPED_TRACE(bad);
    EXPECT_HR(E_FAIL, image.Load(bad.c_str()));
    ExpectEmpty(image);
  }
  EXPECT_HR(E_FAIL, image.Load(nullptr));
  ASSERT_HR_OK(image.Load(Path("good.bmp").c_str()));
  EXPECT_EQ(image.GetWidth(), 1);
  EXPECT_EQ(TopRows(image, 3), (std::vector<Bytes>{{1, 2, 3}}));

  // This copy of the handle is kept because the object drops its own in Destroy, and Deleted has
  // to be asked afterwards.
  const gdi::HBITMAP section = image.GetBitmapHandle();
  image.Destroy();
  ExpectEmpty(image);
  EXPECT_TRUE(section->Deleted());
  EXPECT_TRUE(image.GetMetadata().Empty());
  image.Destroy();  // nothing held: nothing happens
  ASSERT_HR_OK(image.Load(Path("good.bmp").c_str()));
}

// The first AcquireDC selects the section into a context, a second one hands out the same context
// and raises the count, and only the ReturnDC that brings the count to 0 deselects the section and
// lets the context go. Each AcquireDC therefore needs its own ReturnDC.
TEST(RasterImageDc, AcquireIsCountedAndGivesTheContextBack) {
  TestImage image;
  ASSERT_TRUE(image.CreateDib(4, 4, 8, gdi::BI_RGB, nullptr, 0));
  gdi::Dc* first = image.AcquireDC();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(image.AcquireDC(), first);
  EXPECT_EQ(image.HeldDcCount(), 2);
  EXPECT_EQ(first->CurrentBitmap(), image.GetBitmapHandle());
  image.ReturnDC();
  EXPECT_EQ(image.HeldDc(), first);
  EXPECT_EQ(image.GetBitmapHandle()->SelectedInto(), first);
  image.ReturnDC();
  EXPECT_EQ(image.HeldDc(), nullptr);
  EXPECT_EQ(image.GetBitmapHandle()->SelectedInto(), nullptr);

  // A bitmap no longer selected can be deleted.
  const gdi::HBITMAP section = image.GetBitmapHandle();
  image.Destroy();
  EXPECT_TRUE(section->Deleted());
}

TEST(RasterImageDc, CreateDibRefusesAndKeepsTheObject) {
  TestImage image;
  // A width of 0 and a depth of 7 bits are both refused, and the object must take on no state from
  // either attempt.
  EXPECT_FALSE(image.CreateDib(0, 4, 24, gdi::BI_RGB, nullptr, 0));
  EXPECT_FALSE(image.CreateDib(4, 4, 7, gdi::BI_RGB, nullptr, 0));
  ExpectEmpty(image);
  ASSERT_TRUE(image.CreateDib(3, -2, 24, gdi::BI_RGB, nullptr, 0));  // top-down
  // A negative height makes the section top-down, so the pitch is positive, 3 × 3 = 9 rounded up
  // to 12, and the top row starts at the lowest address.
  EXPECT_EQ(image.GetPitch(), 12);
  EXPECT_EQ(image.GetBits(), image.GetBitmapHandle()->Bits());
}

}  // namespace
}  // namespace image_test
