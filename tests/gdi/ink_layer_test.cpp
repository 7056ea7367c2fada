// Ink layers: text drawn onto a layer over a picture and blended back gives the same bytes as
// text drawn onto a full copy of the picture and blended back, whatever the turn, the effects,
// the alpha, the format and the row order; other blends see the whole copy; formats whose
// pixels do not blend to themselves are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dib_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/ink_layer.h"
#include "text_fixture.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Constant;
using gdi_test::MakeSection;

constexpr std::uint32_t kPlainMasks[3] = {0xFF0000, 0xFF00, 0xFF};

// A section of the given format: bottom-up for a positive height, top-down for a negative one;
// 32-bit ones with their alpha in use when `alpha_in_use`.
gdi::HBITMAP Section(int width, int height, int bits, bool alpha_in_use = false) {
  gdi::HBITMAP section = bits == 32 ? MakeSection(width, height, 32, gdi::BI_BITFIELDS, kPlainMasks)
                                    : MakeSection(width, height, bits);
  if (section) section->SetAlphaInUse(alpha_in_use);
  return section;
}

// Noise over every pixel byte (row padding left zero), alpha bytes included.
void FillNoise(gdi::DibSection& section, std::uint32_t seed) {
  const std::size_t used = static_cast<std::size_t>(section.Width()) * (section.BitCount() / 8);
  for (int y = 0; y < section.Height(); ++y) {
    std::uint8_t* row = section.TopRow(y);
    for (std::size_t i = 0; i < used; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<std::uint8_t>(seed >> 24);
    }
  }
}

std::vector<std::uint8_t> BytesOf(const gdi::DibSection& section) {
  return std::vector<std::uint8_t>(section.Bits(),
                                   section.Bits() + static_cast<std::size_t>(section.RowBytes()) * section.Height());
}

// A copy of `picture`'s format and pixels.
gdi::HBITMAP CopyOf(const gdi::DibSection& picture, int signed_height) {
  gdi::HBITMAP copy = Section(picture.Width(), signed_height, picture.BitCount(), picture.AlphaInUse());
  std::memcpy(copy->Bits(), picture.Bits(), static_cast<std::size_t>(picture.RowBytes()) * picture.Height());
  return copy;
}

// A layer over `picture`, its pixels first filled with bytes the drawing must never show.
gdi::HBITMAP LayerOver(const gdi::HBITMAP& picture, int signed_height) {
  gdi::HBITMAP layer = Section(picture->Width(), signed_height, picture->BitCount(), picture->AlphaInUse());
  std::memset(layer->Bits(), 0xA5, static_cast<std::size_t>(layer->RowBytes()) * layer->Height());
  EXPECT_TRUE(gdi::AttachInkLayer(*layer, picture));
  return layer;
}

struct Coat {
  gdi::COLORREF color;
  gdi::TextEffect effect;
  int dx, dy;
};

// A grid of a two-line stamp in shadow, outline and text coats, coat after coat over the whole
// grid as the tiled text draws it, copies running past every edge.
void DrawGrid(gdi::Dc& dc, int width, int height, int escapement, bool effects) {
  dc.SelectObject(text_test::MakeFont("DejaVu Sans", -19, escapement, 700));
  dc.SetBkMode(gdi::TRANSPARENT);
  std::vector<Coat> coats = {{gdi::RGB(250, 240, 30), {}, 0, 0}};
  if (effects) {
    coats.insert(coats.begin(), {{gdi::RGB(0, 0, 0), {0, 3}, 3, 3}, {gdi::RGB(20, 60, 200), {2, 0}, 0, 0}});
  }
  const std::string lines[] = {"Pictora 97", "tiled"};
  for (const Coat& coat : coats) {
    dc.SetTextColor(coat.color);
    dc.SetTextEffect(coat.effect);
    for (int x = -37; x < width + 60; x += 71) {
      for (int y = -23; y < height + 40; y += 47) {
        for (int line = 0; line < 2; ++line) {
          dc.TextOut(x + coat.dx, y + coat.dy + line * 21, lines[line].data(), static_cast<int>(lines[line].size()));
        }
      }
    }
  }
}

TEST(InkLayer, DrawnAndBlendedBackLikeAFullCopy) {
  struct Case {
    int bits;
    bool alpha_in_use, top_down;
    int escapement;
    bool effects;
    std::uint8_t alpha;
  };
  constexpr Case kCases[] = {
      {24, false, false, 0, false, 128},  {24, false, false, 300, true, 77},  {24, false, true, 900, true, 200},
      {24, false, false, 3451, true, 255}, {32, false, false, 300, true, 128}, {32, false, true, 0, true, 1},
      {32, true, false, 300, true, 160},   {32, true, true, 1200, false, 255},
  };
  constexpr int kWidth = 203, kHeight = 157;  // rows of whole blocks and a part block, padded rows
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, alpha in use " << c.alpha_in_use << ", top-down "
                                    << c.top_down << ", escapement " << c.escapement << ", effects " << c.effects
                                    << ", alpha " << int{c.alpha});
    const int signed_height = c.top_down ? -kHeight : kHeight;
    Canvas expected(Section(kWidth, signed_height, c.bits, c.alpha_in_use));
    FillNoise(expected.Dib(), 0x5eed + c.escapement);
    Canvas inked(CopyOf(expected.Dib(), signed_height));
    const std::vector<std::uint8_t> original = BytesOf(expected.Dib());

    Canvas full_copy(CopyOf(expected.Dib(), signed_height));
    DrawGrid(*full_copy.dc, kWidth, kHeight, c.escapement, c.effects);
    ASSERT_TRUE(gdi::AlphaBlend(*expected.dc, 0, 0, kWidth, kHeight, *full_copy.dc, 0, 0, kWidth, kHeight,
                                Constant(c.alpha)));

    Canvas layer(LayerOver(inked.bitmap, signed_height));
    DrawGrid(*layer.dc, kWidth, kHeight, c.escapement, c.effects);
    ASSERT_TRUE(gdi::AlphaBlend(*inked.dc, 0, 0, kWidth, kHeight, *layer.dc, 0, 0, kWidth, kHeight,
                                Constant(c.alpha)));

    EXPECT_NE(BytesOf(expected.Dib()), original);  // the text shows
    EXPECT_EQ(BytesOf(inked.Dib()), BytesOf(expected.Dib()));
  }
}

TEST(InkLayer, OtherBlendsSeeTheWholeCopy) {
  enum class Onto { kOwnPictureMoved, kOwnPicturePart, kAnotherPicture, kOwnPictureTurned, kOwnPictureSamePart };
  constexpr Onto kCases[] = {Onto::kOwnPictureMoved, Onto::kOwnPicturePart, Onto::kAnotherPicture,
                             Onto::kOwnPictureTurned, Onto::kOwnPictureSamePart};
  constexpr int kWidth = 150, kHeight = 90;
  for (const Onto onto : kCases) {
    SCOPED_TRACE(static_cast<int>(onto));
    Canvas picture(Section(kWidth, kHeight, 24));
    FillNoise(picture.Dib(), 7);
    Canvas twin(CopyOf(picture.Dib(), kHeight));
    Canvas full_copy(CopyOf(picture.Dib(), kHeight));
    Canvas layer(LayerOver(twin.bitmap, kHeight));
    Canvas other(Section(kWidth, kHeight, 24)), other_twin(Section(kWidth, kHeight, 24));
    FillNoise(other.Dib(), 99);
    FillNoise(other_twin.Dib(), 99);
    for (Canvas* drawn : {&full_copy, &layer}) DrawGrid(*drawn->dc, kWidth, kHeight, 300, true);

    // The same blend from the full copy onto `picture` (or `other`), and from the layer onto
    // its twin.
    auto blend = [&](Canvas& destination, Canvas& source) {
      switch (onto) {
        case Onto::kOwnPictureMoved:
          return gdi::AlphaBlend(*destination.dc, 5, 3, kWidth, kHeight, *source.dc, 0, 0, kWidth, kHeight,
                                 Constant(150));
        case Onto::kOwnPicturePart:
          return gdi::AlphaBlend(*destination.dc, 0, 0, 60, 50, *source.dc, 20, 10, 60, 50, Constant(150));
        case Onto::kAnotherPicture:
          return gdi::AlphaBlend(*destination.dc, 0, 0, kWidth, kHeight, *source.dc, 0, 0, kWidth, kHeight,
                                 Constant(150));
        case Onto::kOwnPictureSamePart:  // in place, so only the copied blocks are mixed
          return gdi::AlphaBlend(*destination.dc, 20, 10, 60, 50, *source.dc, 20, 10, 60, 50, Constant(150));
        case Onto::kOwnPictureTurned:
          destination.dc->SetGraphicsMode(gdi::GM_ADVANCED);
          destination.dc->SetWorldTransform(gdi_test::Turn(30));
          return gdi::AlphaBlend(*destination.dc, 0, 0, kWidth, kHeight, *source.dc, 0, 0, kWidth, kHeight,
                                 Constant(150));
      }
      return false;
    };
    const bool elsewhere = onto == Onto::kAnotherPicture;
    ASSERT_TRUE(blend(elsewhere ? other : picture, full_copy));
    ASSERT_TRUE(blend(elsewhere ? other_twin : twin, layer));
    EXPECT_EQ(BytesOf(twin.Dib()), BytesOf(picture.Dib()));
    EXPECT_EQ(BytesOf(other_twin.Dib()), BytesOf(other.Dib()));
    if (onto == Onto::kOwnPictureSamePart) continue;
    // Filled in whole, the layer is an ordinary section and holds the full copy's pixels.
    EXPECT_EQ(layer.Dib().Ink(), nullptr);
    EXPECT_EQ(BytesOf(layer.Dib()), BytesOf(full_copy.Dib()));
  }
}

TEST(InkLayer, RefusesPicturesItCannotStandFor) {
  constexpr std::uint32_t kSwapped[3] = {0xFF, 0xFF00, 0xFF0000};
  struct Case {
    const char* what;
    gdi::HBITMAP picture, layer;
  };
  const gdi::HBITMAP picture = Section(40, 30, 24);
  const Case cases[] = {
      {"16 bits", Section(40, 30, 16), Section(40, 30, 16)},
      {"8 bits", Section(40, 30, 8), Section(40, 30, 8)},
      {"32 bits, other masks", MakeSection(40, 30, 32, gdi::BI_BITFIELDS, kSwapped),
       MakeSection(40, 30, 32, gdi::BI_BITFIELDS, kSwapped)},
      {"another width", picture, Section(41, 30, 24)},
      {"another row order", picture, Section(40, -30, 24)},
      {"another depth", picture, Section(40, 30, 32)},
      {"alpha in use on one side", Section(40, 30, 32, true), Section(40, 30, 32)},
      {"itself", picture, picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(gdi::AttachInkLayer(*c.layer, c.picture));
    EXPECT_EQ(c.layer->Ink(), nullptr);
  }
  EXPECT_TRUE(gdi::AttachInkLayer(*Section(40, 30, 24), picture));
}

}  // namespace
