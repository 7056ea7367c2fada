// Memory device contexts: defaults, selection rules for bitmaps, drawing state, world transforms
// and the colour table of the selected section.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dib_fixture.h"
#include "platform/gdi/dc.h"

namespace {

using gdi_test::MakeSection;

TEST(DcState, StartsWithStockObjectsAndDefaults) {
  const auto screen = gdi::Dc::GetDC();
  const auto dc = gdi::Dc::CreateCompatibleDC(screen.get());
  ASSERT_TRUE(dc);
  // A new context already holds a bitmap, a 1 by 1 monochrome one, and that bitmap names the
  // context in SelectedInto just as a section selected later would.
  const gdi::HBITMAP& stock = dc->CurrentBitmap();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->Width(), 1);
  EXPECT_EQ(stock->Height(), 1);
  EXPECT_EQ(stock->BitCount(), 1);
  EXPECT_EQ(stock->SelectedInto(), dc.get());
  EXPECT_TRUE(dc->CurrentFont());
  EXPECT_EQ(dc->GetBkMode(), gdi::OPAQUE);
  EXPECT_EQ(dc->GetTextColor(), gdi::RGB(0, 0, 0));
  EXPECT_EQ(dc->GetGraphicsMode(), gdi::GM_COMPATIBLE);
  gdi::XFORM t;
  // Set to a wrong value first, so the 1 read back below proves that GetWorldTransform wrote the
  // identity.
  t.eM11 = 5;
  ASSERT_TRUE(dc->GetWorldTransform(&t));
  EXPECT_EQ(t.eM11, 1);
  EXPECT_EQ(t.eM12, 0);
  EXPECT_EQ(t.eDx, 0);
  EXPECT_EQ(dc->GetViewportOrg().x, 0);
  EXPECT_EQ(dc->GetViewportOrg().y, 0);

  EXPECT_EQ(dc->SetBkMode(gdi::TRANSPARENT), gdi::OPAQUE);
  // Zero means refusal here, and the getter on the next line shows that the refused call left
  // TRANSPARENT in force.
  EXPECT_EQ(dc->SetBkMode(7), 0) << "not a mode";
  EXPECT_EQ(dc->GetBkMode(), gdi::TRANSPARENT);
  EXPECT_EQ(dc->SetTextColor(gdi::RGB(1, 2, 3)), gdi::RGB(0, 0, 0));
  EXPECT_EQ(dc->GetTextColor(), gdi::RGB(1, 2, 3));
  // The setter returns the previous colour, which is how the default white background is checked.
  EXPECT_EQ(dc->SetBkColor(gdi::RGB(9, 9, 9)), gdi::RGB(255, 255, 255));
}

TEST(DcSelect, BitmapBelongsToOneContextAndCannotBeDeletedThere) {
  auto first = gdi::Dc::CreateCompatibleDC(nullptr);
  auto second = gdi::Dc::CreateCompatibleDC(nullptr);
  // This handle is held through the whole test, because selecting it back is what releases the
  // section from the first context.
  const gdi::HBITMAP stock = first->CurrentBitmap();
  const gdi::HBITMAP dib = MakeSection(4, 4, 24);

  EXPECT_EQ(first->SelectObject(dib), stock) << "returns what was selected";
  EXPECT_EQ(dib->SelectedInto(), first.get());
  EXPECT_EQ(stock->SelectedInto(), nullptr);
  EXPECT_EQ(first->SelectObject(dib), dib) << "selecting it again changes nothing";

  const gdi::HBITMAP second_stock = second->CurrentBitmap();
  EXPECT_FALSE(second->SelectObject(dib)) << "already selected elsewhere";
  EXPECT_EQ(second->CurrentBitmap(), second_stock);
  EXPECT_FALSE(gdi::DeleteObject(dib)) << "selected";
  EXPECT_FALSE(dib->Deleted());

  // Putting the stock bitmap back clears the section's SelectedInto, and only then can the second
  // context take it.
  EXPECT_EQ(first->SelectObject(stock), dib);
  EXPECT_EQ(dib->SelectedInto(), nullptr);
  EXPECT_TRUE(second->SelectObject(dib));
  second.reset();  // deleting the context deselects
  EXPECT_EQ(dib->SelectedInto(), nullptr);
  EXPECT_TRUE(gdi::DeleteObject(dib));
  // The section is selected nowhere by now, so this refusal comes from the deletion alone.
  EXPECT_FALSE(first->SelectObject(dib)) << "deleted";
  EXPECT_FALSE(first->SelectObject(gdi::HBITMAP()));
  EXPECT_EQ(first->CurrentBitmap(), stock);
}

TEST(DcSelect, ScreenContextTakesNoBitmap) {
  auto screen = gdi::Dc::GetDC();
  const gdi::HBITMAP dib = MakeSection(4, 4, 24);
  EXPECT_FALSE(screen->SelectObject(dib));
  EXPECT_EQ(dib->SelectedInto(), nullptr);
}

TEST(DcSelect, FontsReturnThePreviousAndRefuseNull) {
  auto dc = gdi::Dc::CreateCompatibleDC(nullptr);
  auto other = gdi::Dc::CreateCompatibleDC(nullptr);
  const gdi::HFONT stock = dc->CurrentFont();
  gdi::LOGFONT description;
  description.lfHeight = -20;
  const gdi::HFONT font = gdi::CreateFontIndirect(description);
  EXPECT_EQ(dc->SelectObject(font), stock);
  EXPECT_TRUE(other->SelectObject(font)) << "a font may serve several contexts";
  EXPECT_EQ(dc->CurrentFont(), font);
  // The empty handle is typed as a font to pick the font overload; the refused call keeps the
  // earlier font selected.
  EXPECT_FALSE(dc->SelectObject(gdi::HFONT()));
  EXPECT_EQ(dc->CurrentFont(), font);
}

// Contexts on many threads race for one bitmap: exactly one of them gets it.
TEST(DcSelect, OnlyOneThreadWinsTheBitmap) {
  // Each round races for a fresh bitmap, since one run of the threads might happen not to overlap.
  for (int round = 0; round < 20; ++round) {
    const gdi::HBITMAP dib = MakeSection(2, 2, 32);
    std::vector<std::unique_ptr<gdi::Dc>> contexts;
    for (int i = 0; i < 8; ++i) contexts.push_back(gdi::Dc::CreateCompatibleDC(nullptr));
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (auto& dc : contexts) {
      threads.emplace_back([&dc, &dib, &winners] {
        if (dc->SelectObject(dib)) ++winners;
      });
    }
    // The threads hold references to this round's contexts, bitmap and counter, so all must finish
    // before the count is read and the round's locals go away.
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(winners.load(), 1);
  }
}

TEST(DcTransform, WorldTransformNeedsAdvancedMode) {
  auto dc = gdi::Dc::CreateCompatibleDC(nullptr);
  gdi::XFORM turn = gdi_test::Turn(30);
  EXPECT_FALSE(dc->SetWorldTransform(turn));
  EXPECT_EQ(dc->SetGraphicsMode(9), 0);
  EXPECT_EQ(dc->SetGraphicsMode(gdi::GM_ADVANCED), gdi::GM_COMPATIBLE);
  ASSERT_TRUE(dc->SetWorldTransform(turn));
  gdi::XFORM read;
  ASSERT_TRUE(dc->GetWorldTransform(&read));
  EXPECT_EQ(read.eM12, turn.eM12);
  // Leaving advanced mode is refused until the transform is the identity again, as the end of this
  // test shows.
  EXPECT_EQ(dc->SetGraphicsMode(gdi::GM_COMPATIBLE), 0) << "a transform is still in force";
  gdi::XFORM singular;
  // The other members keep their identity defaults, so the determinant is 0·1 − 0·0 = 0 and the
  // mapping has no inverse.
  singular.eM11 = 0;
  EXPECT_FALSE(dc->SetWorldTransform(singular));

  gdi::POINT previous{-1, -1};
  ASSERT_TRUE(dc->SetViewportOrgEx(40, 50, &previous));
  EXPECT_EQ(previous.x, 0);
  EXPECT_EQ(previous.y, 0);
  // 90°: the logical x axis runs up the image, the y axis to the right.
  ASSERT_TRUE(dc->SetWorldTransform(gdi_test::Turn(90)));
  double x = 0, y = 0;
  // The turn takes (10, 3) to (3, −10), and the viewport origin (40, 50) is added afterwards,
  // giving (43, 40). The tolerance is there because the cosine of 90° does not come out as exactly
  // zero.
  dc->LogicalToDevice(10, 3, &x, &y);
  EXPECT_NEAR(x, 40 + 3, 1e-5);
  EXPECT_NEAR(y, 50 - 10, 1e-5);

  ASSERT_TRUE(dc->SetWorldTransform(gdi::XFORM{}));
  EXPECT_EQ(dc->SetGraphicsMode(gdi::GM_COMPATIBLE), gdi::GM_ADVANCED);
  // The viewport origin outlives both the identity transform and the mode change: 10 + 40 = 50 and
  // 3 + 50 = 53, with no rounding.
  dc->LogicalToDevice(10, 3, &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 53);
}

TEST(DcColorTable, WritesAndReadsTheSelectedSection) {
  gdi_test::Canvas indexed(4, 4, 8);
  const std::uint64_t generation = indexed.Dib().Generation();
  gdi::RGBQUAD colors[10];
  // Blue carries the index, so a table entry tells which element of the array was written to it.
  for (int i = 0; i < 10; ++i) colors[i] = gdi::RGBQUAD{std::uint8_t(i), 1, 2, 0};
  // Entries 250 to 255 take the first six colours, so entry 255 holds the colour with blue 5.
  EXPECT_EQ(indexed.dc->SetDIBColorTable(250, 10, colors), 6u) << "clipped to 256 entries";
  EXPECT_EQ(indexed.Dib().ColorTable()[255].rgbBlue, 5);
  // A new table changes what the pixels show without touching a pixel byte, so it has to count as
  // a change of the bitmap.
  EXPECT_GT(indexed.Dib().Generation(), generation);
  EXPECT_EQ(indexed.dc->SetDIBColorTable(256, 1, colors), 0u);
  gdi::RGBQUAD read[4];
  // Four entries remain from 252 on, so read[3] is entry 255 and read[0] is entry 252, written
  // from colors[2].
  EXPECT_EQ(indexed.dc->GetDIBColorTable(252, 8, read), 4u);
  EXPECT_EQ(read[3].rgbBlue, 5);
  EXPECT_EQ(read[0].rgbGreen, 1);

  // A 24-bit section has no colour table, so both calls report zero entries.
  gdi_test::Canvas truecolor(4, 4, 24);
  EXPECT_EQ(truecolor.dc->SetDIBColorTable(0, 1, colors), 0u);
  EXPECT_EQ(truecolor.dc->GetDIBColorTable(0, 1, read), 0u);
}

}  // namespace
