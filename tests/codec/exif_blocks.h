// EXIF blocks with a location for the tests: IFD0 with a camera make, an EXIF IFD and a GPS IFD
// holding latitude and longitude (out-of-line rationals), laid out like a camera's.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace codeclibs_test {

// Builds a small TIFF-structured EXIF block in memory, in either byte order, and reports where its
// GPS part lies. The entries of three directories are gathered first, their sizes then fix the
// offsets, and only after that are the bytes written. The sizing and writing steps share one
// layout rule, so a change to one must be made in the other.
inline constexpr char kGpsMake[] = "PictoraCam";
inline constexpr char kGpsDate[] = "2026:12:18 10:11:12";

struct GpsExif {
  std::vector<std::uint8_t> bytes;
  std::size_t gps_at = 0, gps_end = 0;  // the GPS IFD with its values: [gps_at, gps_end)
};

// `resolution` adds X/YResolution (300/1 and 150/1) and ResolutionUnit inch to IFD0.
inline GpsExif MakeGpsExif(bool big_endian, bool resolution = false) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::vector<std::uint8_t> value;
  };
  std::vector<std::uint8_t> b;
  // Writes the low `bytes` bytes of v in the chosen order: 42 in two bytes is 2A 00 little-endian
  // and 00 2A big-endian. The target must already be large enough.
  auto put = [&](std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + (big_endian ? bytes - 1 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // The result stays four bytes long, with a shorter number at the front, because an inline value
  // fills its field from the left.
  auto number = [&](std::uint32_t v, int bytes) {
    std::vector<std::uint8_t> out(4, 0);
    put(out, 0, v, bytes);
    return out;
  };
  auto rationals = [&](std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> out(values.size() * 4, 0);
    std::size_t i = 0;
    for (std::uint32_t v : values) put(out, 4 * i++, v, 4);
    return out;
  };
  auto ascii = [](const char* text) { return std::vector<std::uint8_t>(text, text + std::strlen(text) + 1); };
  std::vector<Entry> ifd0 = {{0x010F, 2, static_cast<std::uint32_t>(std::strlen(kGpsMake) + 1), ascii(kGpsMake)}};
  if (resolution) {
    ifd0.push_back({0x011A, 5, 1, rationals({300, 1})});
    ifd0.push_back({0x011B, 5, 1, rationals({150, 1})});
    ifd0.push_back({0x0128, 3, 1, number(2, 2)});
  }
  // Both pointers start as zero since their targets depend on the size of this directory. They
  // must remain the last two entries, as they are filled in by position from the end.
  ifd0.push_back({0x8769, 4, 1, number(0, 4)});
  ifd0.push_back({0x8825, 4, 1, number(0, 4)});
  const std::vector<Entry> exif = {{0x9003, 2, 20, ascii(kGpsDate)}};
  const std::vector<Entry> gps = {{0x0000, 1, 4, {2, 3, 0, 0}},
                                  {0x0001, 2, 2, {'N', 0, 0, 0}},
                                  {0x0002, 5, 3, rationals({35, 1, 40, 1, 1234, 100})},
                                  {0x0003, 2, 2, {'E', 0, 0, 0}},
                                  {0x0004, 5, 3, rationals({139, 1, 41, 1, 5678, 100})}};
  // Entry count, 12 bytes per entry and the next-directory offset, then values over four bytes,
  // padded to even length: the 11-byte make takes 12. Without `resolution` this gives 54 bytes, so
  // exif_at is 62 and gps_at 100.
  auto extent = [](const std::vector<Entry>& entries) {
    std::size_t n = 2 + 12 * entries.size() + 4;
    for (const Entry& e : entries) n += e.value.size() > 4 ? (e.value.size() + 1) & ~std::size_t{1} : 0;
    return n;
  };
  const std::size_t ifd0_at = 8, exif_at = ifd0_at + extent(ifd0), gps_at = exif_at + extent(exif);
  ifd0[ifd0.size() - 2].value = number(static_cast<std::uint32_t>(exif_at), 4);
  ifd0[ifd0.size() - 1].value = number(static_cast<std::uint32_t>(gps_at), 4);
  // The zero fill also supplies the padding and the zero next-directory offsets, which are not
  // written later.
  b.assign(gps_at + extent(gps), 0);
  b[0] = b[1] = big_endian ? 'M' : 'I';
  put(b, 2, 42, 2);
  put(b, 4, static_cast<std::uint32_t>(ifd0_at), 4);
  auto lay = [&](std::size_t at, const std::vector<Entry>& entries) {
    put(b, at, static_cast<std::uint32_t>(entries.size()), 2);
    std::size_t data = at + 2 + 12 * entries.size() + 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      const std::size_t entry = at + 2 + 12 * i;
      put(b, entry, e.tag, 2);
      put(b, entry + 2, e.type, 2);
      put(b, entry + 4, e.count, 4);
      if (e.value.size() > 4) {
        put(b, entry + 8, static_cast<std::uint32_t>(data), 4);
        std::copy(e.value.begin(), e.value.end(), b.begin() + static_cast<std::ptrdiff_t>(data));
        data += (e.value.size() + 1) & ~std::size_t{1};
      } else {
        std::copy(e.value.begin(), e.value.end(), b.begin() + static_cast<std::ptrdiff_t>(entry + 8));
      }
    }
  };
  lay(ifd0_at, ifd0);
  lay(exif_at, exif);
  lay(gps_at, gps);
  // The GPS directory is laid last, so its end is the end of the block.
  return {b, gps_at, b.size()};
}

}  // namespace codeclibs_test
