/*
 * Reduces ARGB pixels to palette indexes, trying a lossless route before a lossy one. Quantize
 * first calls QuantizeExact; if the colours do not fit, it sums the pixels into a histogram, gives
 * the occupied bins to MedianCut, then dithers the picture against the resulting palette. On both
 * routes a transparent pixel gets one reserved index after the last colour, which leaves 255
 * entries for the rest, and the alpha of other pixels is dropped. The histogram and the
 * nearest-colour cache share the numbering of Bin, so the two must change together.
 */
#include "platform/codec/gif_quantize.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace codec {

namespace {

constexpr std::uint32_t kAlphaThreshold = 128;
constexpr int kBins = 1 << 15;

bool IsTransparent(std::uint32_t c) { return (c >> 24) < kAlphaThreshold; }
// Keeps the top five bits of each channel: (200, 100, 50) gives 25, 12 and 6, so bin 25 * 1024 +
// 12 * 32 + 6 = 25990. Channels must lie in 0 to 255 or the result leaves the tables of kBins
// entries.
int Bin(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

// Exact palette when the picture has few enough colours; false otherwise.
bool QuantizeExact(const std::vector<std::uint32_t>& argb, QuantizedImage* out) {
  // This has to be known before counting starts, because a transparent pixel anywhere takes one of
  // the 256 places.
  const bool any_transparent = std::any_of(argb.begin(), argb.end(), IsTransparent);
  const std::size_t room = any_transparent ? 255 : 256;
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  std::vector<std::uint32_t> colours;
  for (std::uint32_t c : argb) {
    if (IsTransparent(c)) continue;
    // Forcing alpha to 255 lets pixels that differ only in partial alpha share an entry.
    const std::uint32_t rgb = c | 0xFF000000u;
    if (index_of.count(rgb)) continue;
    // Tested after the duplicate check, so a full palette still accepts repeats of its colours.
    // Nothing has been written to `out` yet, so the caller can go on using it after a false.
    if (colours.size() == room) return false;
    // The 0 is a placeholder; the real index is known once the colours are sorted.
    index_of.emplace(rgb, 0);
    colours.push_back(rgb);
  }
  std::sort(colours.begin(), colours.end());
  for (std::size_t i = 0; i < colours.size(); ++i) index_of[colours[i]] = static_cast<std::uint8_t>(i);
  out->palette = colours;
  if (any_transparent) {
    // At most 255 colours precede this entry, so its index still fits a byte.
    out->transparent = static_cast<int>(out->palette.size());
    out->palette.push_back(0xFF000000u);
  }
  out->indexes.resize(argb.size());
  for (std::size_t i = 0; i < argb.size(); ++i) {
    out->indexes[i] = IsTransparent(argb[i]) ? static_cast<std::uint8_t>(out->transparent)
                                             : index_of[argb[i] | 0xFF000000u];
  }
  return true;
}

struct Cell {  // one occupied histogram bin
  std::uint8_t r, g, b;  // 5-bit coordinates
  std::uint32_t count;
  // Sums of the full 8-bit channels, so that a palette colour can be a true average and not just a
  // bin position.
  std::uint64_t sum_r, sum_g, sum_b;
};

// Median cut: splits the box with the most pixels along its longest side until `colours` boxes.
std::vector<std::uint32_t> MedianCut(std::vector<Cell> cells, std::size_t colours) {
  struct Box {
    // A half-open range of `cells`. Sorting a box moves cells within its own range, so the other
    // boxes stay valid.
    std::size_t begin, end;
    std::uint64_t pixels;
  };
  auto pixels_of = [&cells](std::size_t begin, std::size_t end) {
    std::uint64_t n = 0;
    for (std::size_t i = begin; i < end; ++i) n += cells[i].count;
    return n;
  };
  std::vector<Box> boxes{{0, cells.size(), pixels_of(0, cells.size())}};
  while (boxes.size() < colours) {
    // The value boxes.size() means that no box that can be split has been found yet.
    std::size_t pick = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      if (pick == boxes.size() || boxes[i].pixels > boxes[pick].pixels) pick = i;
    }
    if (pick == boxes.size()) break;  // every box is one bin
    Box box = boxes[pick];
    std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const int v[3] = {cells[i].r, cells[i].g, cells[i].b};
      for (int c = 0; c < 3; ++c) { lo[c] = std::min(lo[c], v[c]); hi[c] = std::max(hi[c], v[c]); }
    }
    int axis = 0;
    // The strict comparison settles ties in favour of red, then green.
    for (int c = 1; c < 3; ++c) if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
    auto key = [axis](const Cell& cell) { return axis == 0 ? cell.r : axis == 1 ? cell.g : cell.b; };
    std::sort(cells.begin() + static_cast<std::ptrdiff_t>(box.begin), cells.begin() + static_cast<std::ptrdiff_t>(box.end),
              [&key](const Cell& a, const Cell& b) { return key(a) < key(b); });
    // The split point halves the pixels, keeping at least one bin on each side.
    std::uint64_t seen = 0;
    std::size_t split = box.begin + 1;
    // Stopping before the last bin keeps the right side non-empty. Counts 5, 1, 1, 1 split after
    // the first bin, as 5 * 2 >= 8; counts 1, 2, 5 never reach half in the loop and split before
    // the last bin.
    for (std::size_t i = box.begin; i < box.end - 1; ++i) {
      seen += cells[i].count;
      split = i + 1;
      if (seen * 2 >= box.pixels) break;
    }
    boxes[pick] = {box.begin, split, pixels_of(box.begin, split)};
    boxes.push_back({split, box.end, pixels_of(split, box.end)});
  }
  std::vector<std::uint32_t> palette;
  for (const Box& box : boxes) {
    std::uint64_t r = 0, g = 0, b = 0, n = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      r += cells[i].sum_r; g += cells[i].sum_g; b += cells[i].sum_b; n += cells[i].count;
    }
    // With no cells at all the single box is empty, and this avoids dividing by zero.
    if (n == 0) continue;
    // Adding n / 2 rounds to nearest: a sum of 11 over 4 pixels gives 13 / 4 = 3.
    palette.push_back(0xFF000000u | std::uint32_t((r + n / 2) / n) << 16 | std::uint32_t((g + n / 2) / n) << 8 |
                      std::uint32_t((b + n / 2) / n));
  }
  return palette;
}

}  // namespace

QuantizedImage Quantize(const std::vector<std::uint32_t>& argb, int width, int height) {
  QuantizedImage out;
  if (QuantizeExact(argb, &out)) return out;

  std::vector<Cell> histogram(kBins);
  for (int i = 0; i < kBins; ++i) {
    histogram[i] = {std::uint8_t(i >> 10), std::uint8_t((i >> 5) & 31), std::uint8_t(i & 31), 0, 0, 0, 0};
  }
  bool any_transparent = false;
  for (std::uint32_t c : argb) {
    if (IsTransparent(c)) { any_transparent = true; continue; }
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    Cell& cell = histogram[static_cast<std::size_t>(Bin(r, g, b))];
    ++cell.count; cell.sum_r += r; cell.sum_g += g; cell.sum_b += b;
  }
  std::vector<Cell> cells;
  for (const Cell& cell : histogram) if (cell.count) cells.push_back(cell);
  out.palette = MedianCut(std::move(cells), any_transparent ? 255 : 256);
  if (any_transparent) {
    out.transparent = static_cast<int>(out.palette.size());
    out.palette.push_back(0xFF000000u);
  }
  // Leaves the transparent entry out of the search, so an opaque pixel cannot be matched to it.
  const int colours = static_cast<int>(out.palette.size()) - (any_transparent ? 1 : 0);

  // Nearest palette entry per histogram bin, found the first time a bin is asked for.
  std::vector<std::int16_t> nearest(kBins, -1);
  auto lookup = [&](int r, int g, int b) {
    std::int16_t& hit = nearest[static_cast<std::size_t>(Bin(r, g, b))];
    if (hit < 0) {
      // Measure from the bin's centre so the answer holds for the whole bin.
      const int cr = (r & ~7) + 4, cg = (g & ~7) + 4, cb = (b & ~7) + 4;
      int best = 0;
      long best_distance = -1;
      for (int i = 0; i < colours; ++i) {
        const std::uint32_t p = out.palette[static_cast<std::size_t>(i)];
        const long dr = cr - long((p >> 16) & 0xFF), dg = cg - long((p >> 8) & 0xFF), db = cb - long(p & 0xFF);
        // Squared distance with green weighted most and red least. On equal distances the lower
        // index stays.
        const long d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (best_distance < 0 || d < best_distance) { best_distance = d; best = i; }
      }
      hit = static_cast<std::int16_t>(best);
    }
    return hit;
  };

  // Floyd-Steinberg: the error of each pixel spreads 7/16 right, 3/16, 5/16, 1/16 on the next row.
  out.indexes.resize(argb.size());
  const std::size_t w = static_cast<std::size_t>(width);
  // Errors are kept in sixteenths, three per pixel. Pixel x uses slot x + 1, and the spare slot at
  // each end takes what spills past the row's edges, so the loop needs no edge tests.
  std::vector<int> error_now((w + 2) * 3, 0), error_next((w + 2) * 3, 0);
  for (int y = 0; y < height; ++y) {
    // After the swap this buffer still holds the errors of the row already finished.
    std::fill(error_next.begin(), error_next.end(), 0);
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const std::uint32_t c = argb[i];
      if (IsTransparent(c)) {
        // A transparent pixel neither uses nor passes on error; what its neighbours sent it is
        // dropped.
        out.indexes[i] = static_cast<std::uint8_t>(out.transparent);
        continue;
      }
      int v[3] = {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
      // The clamp keeps the channels within the range Bin needs, and the error below is measured
      // from the clamped value.
      for (int k = 0; k < 3; ++k) v[k] = std::clamp(v[k] + error_now[(x + 1) * 3 + k] / 16, 0, 255);
      const int index = lookup(v[0], v[1], v[2]);
      out.indexes[i] = static_cast<std::uint8_t>(index);
      const std::uint32_t p = out.palette[static_cast<std::size_t>(index)];
      const int chosen[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
      for (int k = 0; k < 3; ++k) {
        const int e = v[k] - chosen[k];
        // An error of 10 is stored as 70 here and as 30, 50 and 10 below, 160 sixteenths in all,
        // so none is lost in the split.
        error_now[(x + 2) * 3 + k] += e * 7;
        error_next[x * 3 + k] += e * 3;
        error_next[(x + 1) * 3 + k] += e * 5;
        error_next[(x + 2) * 3 + k] += e;
      }
    }
    std::swap(error_now, error_next);
  }
  return out;
}

}  // namespace codec
