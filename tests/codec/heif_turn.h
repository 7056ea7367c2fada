// Gives a HEIF file (as libheif writes it: ftyp, meta, then mdat) an irot property on its primary
// item, the way phones mark a picture stored on its side: the libheif the tests run with cannot
// write one itself. Only the boxes this needs are read; offsets into mdat move with the growth.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace codeclibs_test {

namespace heif_turn {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Get(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + i];
  return v;
}
inline void Set(Bytes& b, std::size_t at, int bytes, std::uint32_t v) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<std::uint8_t>(v);
}
inline bool Is(const Bytes& b, std::size_t box, const char* type) { return std::memcmp(&b[box + 4], type, 4) == 0; }

// The children of the box at `at` whose contents start `skip` bytes after its 8-byte header.
inline std::vector<std::size_t> Children(const Bytes& b, std::size_t at, std::size_t skip) {
  std::vector<std::size_t> children;
  const std::size_t end = at + Get(b, at, 4);
  for (std::size_t child = at + 8 + skip; child + 8 <= end; child += Get(b, child, 4)) {
    children.push_back(child);
    if (Get(b, child, 4) < 8) break;
  }
  return children;
}

// Moves every file offset of the iloc box at `iloc` that lies at or past `from` by `growth`.
inline void MoveOffsets(Bytes& b, std::size_t iloc, std::size_t from, std::uint32_t growth) {
  const int version = b[iloc + 8];
  std::size_t p = iloc + 12;
  const int offset_size = b[p] >> 4, length_size = b[p] & 15, base_size = b[p + 1] >> 4;
  const int index_size = version >= 1 ? b[p + 1] & 15 : 0;
  p += 2;
  const int id_bytes = version < 2 ? 2 : 4;
  const std::uint32_t items = Get(b, p, id_bytes);
  p += id_bytes;
  for (std::uint32_t i = 0; i < items; ++i) {
    p += id_bytes;
    const int method = version >= 1 ? b[p + 1] & 15 : 0;
    if (version >= 1) p += 2;
    p += 2;  // data reference index
    const std::size_t base = p;
    p += base_size;
    const std::uint32_t extents = Get(b, p, 2);
    p += 2;
    const bool in_file = method == 0;
    if (in_file && base_size > 0 && Get(b, base, base_size) >= from) Set(b, base, base_size, Get(b, base, base_size) + growth);
    for (std::uint32_t e = 0; e < extents; ++e) {
      p += index_size;
      if (in_file && base_size == 0 && Get(b, p, offset_size) >= from) Set(b, p, offset_size, Get(b, p, offset_size) + growth);
      p += offset_size + length_size;
    }
  }
}

}  // namespace heif_turn

// `file` with an irot of `quarters` anticlockwise quarter turns on its primary item.
inline std::vector<std::uint8_t> WithIrot(const std::vector<std::uint8_t>& file, int quarters) {
  using namespace heif_turn;
  Bytes b = file;
  std::size_t meta = 0;
  for (std::size_t box = 0; box + 8 <= b.size(); box += Get(b, box, 4)) {
    if (Is(b, box, "meta")) meta = box;
    if (Get(b, box, 4) < 8) break;
  }
  std::size_t pitm = 0, iprp = 0, iloc = 0;
  for (std::size_t child : Children(b, meta, 4)) {
    if (Is(b, child, "pitm")) pitm = child;
    if (Is(b, child, "iprp")) iprp = child;
    if (Is(b, child, "iloc")) iloc = child;
  }
  const std::uint32_t primary = b[pitm + 8] == 0 ? Get(b, pitm + 12, 2) : Get(b, pitm + 12, 4);
  std::size_t ipco = 0, ipma = 0;
  for (std::size_t child : Children(b, iprp, 0)) {
    if (Is(b, child, "ipco")) ipco = child;
    if (Is(b, child, "ipma")) ipma = child;
  }
  const std::uint32_t index = static_cast<std::uint32_t>(Children(b, ipco, 0).size()) + 1;
  const bool wide_index = (b[ipma + 11] & 1) != 0, wide_id = b[ipma + 8] >= 1;
  const std::uint32_t growth = 9 + (wide_index ? 2 : 1);
  const std::size_t meta_end = meta + Get(b, meta, 4);
  MoveOffsets(b, iloc, meta_end, growth);

  // The association goes at the end of the primary item's ipma entry, the property at the end
  // of ipco (which comes before ipma), so every insertion point is found before the first.
  std::size_t at = ipma + 16, association = 0;
  const std::uint32_t entries = Get(b, ipma + 12, 4);
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::uint32_t id = Get(b, at, wide_id ? 4 : 2);
    at += wide_id ? 4 : 2;
    const std::size_t count_at = at;
    const std::uint32_t count = b[at++];
    at += count * (wide_index ? 2 : 1);
    if (id == primary) {
      b[count_at] = static_cast<std::uint8_t>(count + 1);
      association = at;
    }
  }
  const Bytes property = {0, 0, 0, 9, 'i', 'r', 'o', 't', static_cast<std::uint8_t>(quarters & 3)};
  const Bytes link = wide_index ? Bytes{static_cast<std::uint8_t>(0x80 | index >> 8), static_cast<std::uint8_t>(index)}
                                : Bytes{static_cast<std::uint8_t>(0x80 | index)};
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(association), link.begin(), link.end());
  const std::size_t ipco_end = ipco + Get(b, ipco, 4);
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(ipco_end), property.begin(), property.end());
  Set(b, ipma + 9, 4, Get(b, ipma + 9, 4) + static_cast<std::uint32_t>(link.size()));  // ipma moved by 9
  Set(b, ipco, 4, Get(b, ipco, 4) + 9);
  Set(b, iprp, 4, Get(b, iprp, 4) + growth);
  Set(b, meta, 4, Get(b, meta, 4) + growth);
  return b;
}

}  // namespace codeclibs_test
