#include <mutex>

#include "image/codec_session.h"
#include "image/conversion_code_page.h"
#include "image/dc_cache.h"
#include "image/image_fixtures.h"
#include "image/import_filter.h"

namespace image_test {
namespace {

class ImageCodecSession : public TempFolderTest {};

TEST_F(ImageCodecSession, StartsOnFirstUseAndStopsWithTheLastObject) {
  ASSERT_EQ(CodecSession::LiveCount(), 0) << "another test left an image object alive";
  BmpRecipe recipe;
  recipe.width = 1, recipe.height = 1;
  recipe.rows_bottom_up = {{1, 2, 3, 0}};
  WriteFile(Path("a.bmp"), MakeBmp(recipe));
  CodecSession::Stop();
  {
    auto first = std::make_unique<CRasterImage>();
    EXPECT_EQ(CodecSession::LiveCount(), 1);
    EXPECT_FALSE(CodecSession::IsRunning());  // constructing only counts
    ASSERT_HR_OK(first->Load(Path("a.bmp").c_str()));
    EXPECT_TRUE(CodecSession::IsRunning());
    auto second = std::make_unique<CRasterImage>();
    EXPECT_EQ(CodecSession::LiveCount(), 2);
    first.reset();
    EXPECT_TRUE(CodecSession::IsRunning());  // one object still lives
    second.reset();
    EXPECT_EQ(CodecSession::LiveCount(), 0);
    EXPECT_FALSE(CodecSession::IsRunning());
  }
  {
    // Started again by the next use, and the destructor may stop it while the lock is held.
    std::lock_guard<std::recursive_mutex> held(CodecSession::Lock());
    CRasterImage again;
    ASSERT_HR_OK(again.Load(Path("a.bmp").c_str()));
    EXPECT_TRUE(CodecSession::IsRunning());
  }
  EXPECT_FALSE(CodecSession::IsRunning());

  // The filter build starts the platform on its own; its caller's object stops it again.
  {
    CRasterImage keeper;
    std::string filter;
    std::vector<codec::Guid> formats;
    ASSERT_HR_OK(BuildImportFilter(filter, formats, "All Image Files", 0, '|'));
    EXPECT_TRUE(CodecSession::IsRunning());
  }
  EXPECT_FALSE(CodecSession::IsRunning());
}

// Each context carries a bitmap of its own, so the test can tell them apart and see when one is
// deleted: deleting a context deselects its bitmap.
gdi::HBITMAP MarkedBitmap() {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biBitCount = 24;
  return gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
}

TEST(ImageDcCache, GiveToAFullCachePushesSlotThreeOut) {
  for (int i = 0; i < DcCache::kSlotCount; ++i) DcCache::Take();  // empty whatever others left
  ASSERT_EQ(DcCache::CachedCount(), 0);

  std::vector<gdi::HBITMAP> marks;
  for (int i = 0; i < 5; ++i) {
    std::unique_ptr<gdi::Dc> dc = gdi::Dc::CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    marks.push_back(MarkedBitmap());
    ASSERT_TRUE(dc->SelectObject(marks.back()));
    DcCache::Give(std::move(dc));
    EXPECT_EQ(DcCache::CachedCount(), std::min(i + 1, DcCache::kSlotCount));
  }
  // The first one given went up to slot 3 and was pushed out by the fifth: deleted.
  EXPECT_EQ(marks[0]->SelectedInto(), nullptr);
  for (int i = 1; i < 5; ++i) EXPECT_NE(marks[static_cast<std::size_t>(i)]->SelectedInto(), nullptr) << i;

  // Taken back newest first (slot 0 holds the last one given).
  for (int i = 4; i >= 1; --i) {
    SCOPED_TRACE(i);
    std::unique_ptr<gdi::Dc> dc = DcCache::Take();
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->CurrentBitmap(), marks[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(DcCache::CachedCount(), 0);
  std::unique_ptr<gdi::Dc> fresh = DcCache::Take();  // empty cache: a new context
  ASSERT_TRUE(fresh);
  for (const gdi::HBITMAP& mark : marks) EXPECT_NE(fresh->CurrentBitmap(), mark);
  DcCache::Give(nullptr);
  EXPECT_EQ(DcCache::CachedCount(), 0);
}

TEST(ImageConversionCodePage, ChosenOnceAndConverts) {
  const std::string& first = ConversionCodePage();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(&ConversionCodePage(), &first);  // the same published choice every time
  std::u16string wide;
  ASSERT_TRUE(NarrowToUtf16(".JPG", &wide));
  EXPECT_EQ(wide, u".JPG");
  std::string narrow = "stale";
  const char16_t lone[] = {0xDC00};
  EXPECT_FALSE(Utf16ToNarrow(std::u16string_view(lone, 1), &narrow));
  EXPECT_TRUE(narrow.empty());
}

}  // namespace
}  // namespace image_test
