// Reading and mixing rows of DIB pixels in every format the sections hold.
#include "platform/gdi/pixel_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gdi/raster_ops.h"

namespace gdi::pixel {
namespace {

constexpr std::uint32_t kRedMask = 0xFF0000, kGreenMask = 0xFF00, kBlueMask = 0xFF;
// Must stay a power of two, and Find's shift by 20 has to match it: 32 − 20 leaves 12 bits, which
// is 4096 slots.
constexpr int kCacheSlots = 4096;

// The red, green and blue fields of a 16- or 32-bit pixel, by the section's masks.
struct Fields {
  std::uint32_t mask[3];
  int shift[3];
  std::uint32_t max[3];

  explicit Fields(const DibSection& bitmap) {
    for (int c = 0; c < 3; ++c) {
      mask[c] = bitmap.Masks()[c];
      // A zero mask has no lowest set bit: countr_zero would give 32, and shifting a 32-bit value
      // by 32 is undefined. Such a channel gets shift 0 and max 0 instead, and Get tests max
      // before dividing by it.
      shift[c] = mask[c] ? std::countr_zero(mask[c]) : 0;
      max[c] = mask[c] >> shift[c];
    }
  }
  // Channel c of `raw` widened to 0..255.
  std::uint32_t Get(std::uint32_t raw, int c) const {
    if (max[c] == 0) return 0;
    const std::uint32_t v = (raw & mask[c]) >> shift[c];
    if (max[c] == 255) return v;
    // Rounds to nearest. A 5-bit 16 gives (4080 + 15) / 31 = 132, and Put turns 132 back into
    // (4092 + 127) / 255 = 16, so an unmixed channel survives the round trip.
    return (v * 255 + max[c] / 2) / max[c];
  }
  // `value` (0..255) narrowed into channel c.
  std::uint32_t Put(std::uint32_t value, int c) const {
    if (max[c] == 255) return value << shift[c];
    // An absent channel, with max 0, yields 127 / 255 = 0 and sets no bits.
    return ((value * max[c] + 127) / 255) << shift[c];
  }
  std::uint32_t Unpack(std::uint32_t raw) const {
    return 0xFF000000u | (Get(raw, 0) << 16) | (Get(raw, 1) << 8) | Get(raw, 2);
  }
  std::uint32_t Pack(std::uint32_t bgr) const {
    return Put((bgr >> 16) & 0xFF, 0) | Put((bgr >> 8) & 0xFF, 1) | Put(bgr & 0xFF, 2);
  }
};

// True when a 32-bit pixel already reads as 0x..RRGGBB, so that callers can work on the raw word
// without Fields.
bool StandardMasks(const DibSection& bitmap) {
  const std::uint32_t* m = bitmap.Masks();
  return m[0] == kRedMask && m[1] == kGreenMask && m[2] == kBlueMask;
}

std::uint32_t TableColor(const RGBQUAD& entry) {
  return 0xFF000000u | (std::uint32_t{entry.rgbRed} << 16) | (std::uint32_t{entry.rgbGreen} << 8) |
         entry.rgbBlue;
}

// Index of pixel x of an indexed row, most significant bits first.
int IndexAt(const std::uint8_t* row, int x, int bits) {
  if (bits == 8) return row[x];
  const int bit = x * bits;
  // Pixel 0 sits in the top bits: at 4 bits per pixel, x = 2 starts at bit 8 and shifts byte 1 by
  // 4, while x = 3 starts at bit 12 and shifts it by 0.
  const int shift = 8 - bits - (bit & 7);
  return (row[bit >> 3] >> shift) & ((1 << bits) - 1);
}

void SetIndexAt(std::uint8_t* row, int x, int bits, int index) {
  if (bits == 8) {
    row[x] = static_cast<std::uint8_t>(index);
    return;
  }
  const int bit = x * bits;
  const int shift = 8 - bits - (bit & 7);
  const int mask = ((1 << bits) - 1) << shift;
  std::uint8_t& byte = row[bit >> 3];
  byte = static_cast<std::uint8_t>((byte & ~mask) | ((index << shift) & mask));
}

// One channel of an opaque destination: P + old·(255 − W)/255.
inline std::uint32_t MixChannel(std::uint32_t premul, std::uint32_t old, std::uint32_t inverse) {
  // With premul ≤ W the sum cannot pass W + (255 − W) = 255, so no channel carries into the next.
  // Colour 200 at W = 128 has P = 100; over an old 50 it adds Div255(50·127) = 25 and gives 125.
  return premul + Div255(old * inverse);
}

// An opaque 0x..RRGGBB colour under the overlay pixel.
inline std::uint32_t MixOpaque(Premul p, std::uint32_t old) {
  const std::uint32_t inverse = 255 - (p >> 24);
  return (MixChannel((p >> 16) & 0xFF, (old >> 16) & 0xFF, inverse) << 16) |
         (MixChannel((p >> 8) & 0xFF, (old >> 8) & 0xFF, inverse) << 8) |
         MixChannel(p & 0xFF, old & 0xFF, inverse);
}

// A straight 0xAARRGGBB colour under the overlay pixel, mixed premultiplied: a transparent
// destination takes the overlay's colour and its weight as alpha instead of being darkened.
inline std::uint32_t MixWithAlpha(Premul p, std::uint32_t old) {
  const std::uint32_t weight = p >> 24, inverse = 255 - weight;
  const std::uint32_t old_alpha = old >> 24;
  // Over an opaque pixel this comes out as 255 and the colour equals MixOpaque's. Over alpha 0
  // with W = 128 and P = 100, alpha is 128 and the channel becomes (25500 + 64) / 128 = 199.
  const std::uint32_t alpha = weight + Div255(old_alpha * inverse);
  if (alpha == 0) return 0;
  std::uint32_t result = alpha << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t old_premul = Div255(((old >> shift) & 0xFF) * old_alpha);
    const std::uint32_t premul = ((p >> shift) & 0xFF) + Div255(old_premul * inverse);
    // Divides the alpha back out, since the section holds straight colour. The quotient stays
    // within 255 while P ≤ W; the clamp keeps any other overlay from spilling into the next
    // channel.
    result |= std::min<std::uint32_t>(255, (premul * 255 + alpha / 2) / alpha) << shift;
  }
  return result;
}

}  // namespace

void ReadRow(const DibSection& bitmap, int x, int y, int count, bool with_alpha, std::uint32_t* out) {
  const std::uint8_t* row = bitmap.TopRow(y);
  switch (bitmap.BitCount()) {
    case 1:
    case 4:
    case 8: {
      const RGBQUAD* table = bitmap.ColorTable();
      for (int i = 0; i < count; ++i) out[i] = TableColor(table[IndexAt(row, x + i, bitmap.BitCount())]);
      return;
    }
    case 16: {
      const Fields fields(bitmap);
      for (int i = 0; i < count; ++i) {
        std::uint16_t raw;
        std::memcpy(&raw, row + 2 * (x + i), 2);
        out[i] = fields.Unpack(raw);
      }
      return;
    }
    case 24: {
      const std::uint8_t* p = row + 3 * x;
      for (int i = 0; i < count; ++i, p += 3) {
        out[i] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      }
      return;
    }
    default: {
      const std::uint8_t* p = row + 4 * x;
      if (StandardMasks(bitmap)) {
        // The stored word is already 0xAARRGGBB, so the row is copied whole; without alpha the
        // fourth byte is then forced to 255.
        std::memcpy(out, p, 4 * static_cast<std::size_t>(count));
        if (!with_alpha) {
          for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
        }
        return;
      }
      const Fields fields(bitmap);
      for (int i = 0; i < count; ++i) {
        std::uint32_t raw;
        std::memcpy(&raw, p + 4 * i, 4);
        const std::uint32_t color = fields.Unpack(raw) & 0xFFFFFF;
        out[i] = color | (with_alpha ? raw & 0xFF000000u : 0xFF000000u);
      }
      return;
    }
  }
}

// The table is borrowed, and remembered answers are not dropped when its colours change, so a
// cache must outlive neither the table nor its contents. With no colours there are no slots, and
// Find must not be called.
NearestIndexCache::NearestIndexCache(const DibSection& bitmap)
    : table_(bitmap.ColorTable()), count_(bitmap.ColorCount()) {
  if (count_ > 0) {
    keys_.assign(kCacheSlots, 0);
    indices_.assign(kCacheSlots, 0);
  }
}

int NearestIndexCache::Find(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Bit 24 keeps every key non-zero, so black cannot match an empty slot.
  const std::uint32_t key = 0x1000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  const std::uint32_t slot = ((key * 2654435761u) >> 20) & (kCacheSlots - 1);
  // A colour has one possible slot; a collision overwrites the earlier colour, which is searched
  // for again when next asked.
  if (keys_[slot] != key) {
    keys_[slot] = key;
    indices_[slot] = static_cast<std::uint8_t>(NearestColorIndex(table_, count_, r, g, b));
  }
  return indices_[slot];
}

void CompositeRow(DibSection& bitmap, int x, int y, int count, const Premul* overlay,
                  NearestIndexCache* cache) {
  std::uint8_t* row = bitmap.TopRow(y);
  switch (bitmap.BitCount()) {
    case 1:
    case 4:
    case 8: {
      const int bits = bitmap.BitCount();
      const RGBQUAD* table = bitmap.ColorTable();
      for (int i = 0; i < count; ++i) {
        const Premul p = overlay[i];
        if ((p >> 24) == 0) continue;
        const int old_index = IndexAt(row, x + i, bits);
        // The top byte is cleared because MixOpaque returns it as 0; otherwise the comparison
        // below could never find an unchanged colour.
        const std::uint32_t old = TableColor(table[old_index]) & 0xFFFFFF;
        const std::uint32_t mixed = MixOpaque(p, old);
        // An unchanged colour keeps its own entry, even where an equal entry comes earlier.
        if (mixed == old) continue;
        const int index = cache->Find(static_cast<std::uint8_t>(mixed >> 16), static_cast<std::uint8_t>(mixed >> 8),
                                      static_cast<std::uint8_t>(mixed));
        SetIndexAt(row, x + i, bits, index);
      }
      return;
    }
    case 16: {
      const Fields fields(bitmap);
      std::uint8_t* p = row + 2 * x;
      for (int i = 0; i < count; ++i, p += 2) {
        if ((overlay[i] >> 24) == 0) continue;
        std::uint16_t raw;
        std::memcpy(&raw, p, 2);
        // Mixing happens at 8 bits per channel and only the result is rounded to the field widths.
        // Bits outside the three fields are written as 0.
        const std::uint16_t mixed = static_cast<std::uint16_t>(fields.Pack(MixOpaque(overlay[i], fields.Unpack(raw))));
        std::memcpy(p, &mixed, 2);
      }
      return;
    }
    case 24: {
      // Each lane of MixPixel24 computes P + Div255(old·(255 − W)) exactly as MixChannel does.
      std::uint8_t* p = row + 3 * x;
      for (int i = 0; i < count; ++i, p += 3) {
        if ((overlay[i] >> 24) != 0) MixPixel24(p, overlay[i]);
      }
      return;
    }
    default: {
      std::uint8_t* p = row + 4 * x;
      const bool standard = StandardMasks(bitmap);
      // MixWithAlpha takes the raw word as 0xAARRGGBB, so alpha is mixed only under the standard
      // masks.
      const bool with_alpha = bitmap.AlphaInUse() && standard;
      const Fields fields(bitmap);
      for (int i = 0; i < count; ++i, p += 4) {
        const Premul o = overlay[i];
        // Skipping weight 0 is needed for exactness, not just speed: MixWithAlpha would turn a
        // pixel of alpha 0 into 0, losing its stored colour, and a colour of 100 at alpha 1 would
        // round to 0.
        if ((o >> 24) == 0) continue;
        std::uint32_t raw;
        std::memcpy(&raw, p, 4);
        if (with_alpha) {
          raw = MixWithAlpha(o, raw);
        } else if (standard) {
          // The fourth byte carries nothing here and is kept.
          raw = (raw & 0xFF000000u) | MixOpaque(o, raw);
        } else {
          // Bits that belong to no channel are carried over from the old pixel.
          const std::uint32_t field_bits = fields.mask[0] | fields.mask[1] | fields.mask[2];
          raw = (raw & ~field_bits) | fields.Pack(MixOpaque(o, fields.Unpack(raw)));
        }
        std::memcpy(p, &raw, 4);
      }
      return;
    }
  }
}

}  // namespace gdi::pixel
