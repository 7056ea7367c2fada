#include "platform/codec/metadata_exif.h"

#include <algorithm>

namespace codec {

namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagInteropIfd = 0xA005;
constexpr std::uint16_t kTagGpsIfd = 0x8825;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat of IFD1
constexpr std::uint16_t kTagPixelXDimension = 0xA002;
constexpr std::uint16_t kTagPixelYDimension = 0xA003;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kMaxEntries = 1000;

// Reads 16/32-bit values in the block's own byte order, bounds-checked by the caller.
struct ByteOrder {
  bool little = true;
  std::uint16_t U16(const std::uint8_t* p) const {
    return little ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return little ? (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24)
                  : (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]});
  }
  void Put16(std::uint8_t* p, std::uint16_t v) const {
    if (little) { p[0] = v & 0xFF; p[1] = v >> 8; } else { p[0] = v >> 8; p[1] = v & 0xFF; }
  }
  void Put32(std::uint8_t* p, std::uint32_t v) const {
    for (int i = 0; i < 4; ++i) p[little ? i : 3 - i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

// Classic TIFF header: "II" or "MM", then 42. Fills `order` and the IFD0 offset.
bool ReadHeader(const std::uint8_t* data, std::size_t size, ByteOrder* order, std::uint32_t* ifd0) {
  if (data == nullptr || size < 8) return false;
  if (data[0] == 'I' && data[1] == 'I') {
    order->little = true;
  } else if (data[0] == 'M' && data[1] == 'M') {
    order->little = false;
  } else {
    return false;
  }
  if (order->U16(data + 2) != 42) return false;
  *ifd0 = order->U32(data + 4);
  return true;
}

// Byte size of one value of a TIFF field type; 0 for types we do not know.
std::size_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
  }
}

// Where IFD0 lies and how many entries it has, checked against the block's size.
bool ReadIfd0(const std::uint8_t* data, std::size_t size, ByteOrder* order, std::size_t* ifd, std::size_t* count) {
  std::uint32_t at = 0;
  if (!ReadHeader(data, size, order, &at)) return false;
  if (at > size || size - at < 2) return false;
  *ifd = at;
  *count = order->U16(data + at);
  return (size - at - 2) / kEntryBytes >= *count;
}

// One entry of a source IFD that is carried into a new block, with its value bytes (past 4 they
// live out of line).
struct Kept {
  const std::uint8_t* entry;
  std::size_t bytes;
};

// The entries of the IFD at `at` whose tags `keep` accepts and whose values lie inside the file,
// in the file's order. False when the IFD itself is damaged or implausibly long.
template <class Keep>
bool CollectEntries(const std::uint8_t* file, std::size_t size, const ByteOrder& order, std::uint64_t at, Keep keep,
                    std::vector<Kept>* kept) {
  if (at > size || size - at < 2) return false;
  const std::size_t ifd = static_cast<std::size_t>(at);
  const std::size_t count = order.U16(file + ifd);
  if (count == 0 || count > kMaxEntries || (size - ifd - 2) / kEntryBytes < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = file + ifd + 2 + i * kEntryBytes;
    const std::size_t unit = TypeSize(order.U16(entry + 2));
    if (!keep(order.U16(entry)) || unit == 0) continue;
    const std::uint64_t bytes = std::uint64_t{order.U32(entry + 4)} * unit;
    if (bytes > kMaxExifBytes) continue;
    if (bytes > 4) {
      const std::uint64_t offset = order.U32(entry + 8);
      if (offset > size || size - offset < bytes) continue;
    }
    kept->push_back({entry, static_cast<std::size_t>(bytes)});
  }
  return true;
}

// A standalone block in `order`: header, IFD0 holding `ifd0` and then (when `exif` has entries)
// the EXIF IFD pointer, the EXIF IFD, then the out-of-line values of both. With an empty `ifd0`
// the EXIF IFD starts at byte 26, which AppendExifIfd relies on. False when it would pass
// kMaxExifBytes.
bool BuildBlock(const std::uint8_t* file, const ByteOrder& order, const std::vector<Kept>& ifd0,
                const std::vector<Kept>& exif, std::vector<std::uint8_t>* out) {
  constexpr std::size_t kIfd0 = 8;
  const std::size_t ifd0_entries = ifd0.size() + (exif.empty() ? 0 : 1);
  const std::size_t exif_at = kIfd0 + 2 + ifd0_entries * kEntryBytes + 4;
  const std::size_t exif_bytes = exif.empty() ? 0 : 2 + exif.size() * kEntryBytes + 4;
  std::size_t total = exif_at + exif_bytes;
  for (const std::vector<Kept>* list : {&ifd0, &exif}) {
    for (const Kept& k : *list) {
      if (k.bytes > 4) total += (k.bytes + 1) & ~std::size_t{1};  // values start on a word boundary
    }
  }
  if (total > kMaxExifBytes) return false;

  std::vector<std::uint8_t> block(total, 0);
  std::uint8_t* b = block.data();
  b[0] = b[1] = order.little ? 'I' : 'M';
  order.Put16(b + 2, 42);
  order.Put32(b + 4, kIfd0);
  std::size_t data_at = exif_at + exif_bytes;
  auto place = [&](std::size_t ifd, const std::vector<Kept>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::uint8_t* entry = b + ifd + 2 + i * kEntryBytes;
      std::copy(list[i].entry, list[i].entry + kEntryBytes, entry);
      if (list[i].bytes > 4) {
        const std::size_t offset = order.U32(list[i].entry + 8);
        std::copy(file + offset, file + offset + list[i].bytes, b + data_at);
        order.Put32(entry + 8, static_cast<std::uint32_t>(data_at));
        data_at += (list[i].bytes + 1) & ~std::size_t{1};
      }
    }
  };
  order.Put16(b + kIfd0, static_cast<std::uint16_t>(ifd0_entries));
  place(kIfd0, ifd0);
  if (!exif.empty()) {
    std::uint8_t* pointer = b + kIfd0 + 2 + ifd0.size() * kEntryBytes;
    order.Put16(pointer, kTagExifIfd);
    order.Put16(pointer + 2, kTypeLong);
    order.Put32(pointer + 4, 1);
    order.Put32(pointer + 8, static_cast<std::uint32_t>(exif_at));
    order.Put16(b + exif_at, static_cast<std::uint16_t>(exif.size()));
    place(exif_at, exif);
  }
  // the next-IFD offsets stay 0
  *out = std::move(block);
  return true;
}

// The end of the bytes the IFD at `at` uses: its entries, its out-of-line values and, through
// the EXIF, GPS and interoperability pointers, those of its sub-IFDs. 0 when any of it is damaged.
std::size_t UsedEnd(const std::uint8_t* data, std::size_t size, const ByteOrder& order, std::uint64_t at, int depth) {
  if (depth > 2 || at > size || size - at < 2) return 0;
  const std::size_t ifd = static_cast<std::size_t>(at);
  const std::size_t count = order.U16(data + ifd);
  if ((size - ifd - 2) / kEntryBytes < count) return 0;
  std::size_t end = std::min(size, ifd + 2 + count * kEntryBytes + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    const std::uint32_t values = order.U32(entry + 4);
    if ((tag == kTagExifIfd || tag == kTagGpsIfd || tag == kTagInteropIfd) && values == 1) {
      const std::size_t sub = UsedEnd(data, size, order, order.U32(entry + 8), depth + 1);
      if (sub == 0) return 0;
      end = std::max(end, sub);
      continue;
    }
    const std::uint64_t bytes = std::uint64_t{TypeSize(order.U16(entry + 2))} * values;
    if (bytes <= 4) continue;
    const std::uint64_t offset = order.U32(entry + 8);
    if (offset > size || size - offset < bytes) return 0;
    end = std::max<std::size_t>(end, static_cast<std::size_t>(offset + bytes));
  }
  return end;
}

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  ByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kEntryBytes;
    if (order.U16(entry) != kTagOrientation) continue;
    if (order.U16(entry + 2) != kTypeShort || order.U32(entry + 4) < 1) return 1;
    const int value = order.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

bool ExtractTiffExif(const std::uint8_t* file, std::size_t size, std::uint64_t exif_ifd_offset,
                     std::vector<std::uint8_t>* out) {
  ByteOrder order;
  std::uint32_t ifd0 = 0;
  if (!ReadHeader(file, size, &order, &ifd0)) return false;
  std::vector<Kept> exif;
  if (!CollectEntries(file, size, order, exif_ifd_offset, [](std::uint16_t tag) { return tag != kTagInteropIfd; },
                      &exif) ||
      exif.empty()) {
    return false;
  }
  return BuildBlock(file, order, {}, exif, out);
}

bool ExtractTiffExifWithTexts(const std::uint8_t* file, std::size_t size, std::vector<std::uint8_t>* out) {
  ByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  if (!ReadIfd0(file, size, &order, &ifd0, &count)) return false;
  std::vector<Kept> texts;
  CollectEntries(file, size, order, ifd0, IsCarriedIfd0Tag, &texts);
  std::vector<Kept> exif;
  const std::uint64_t exif_ifd = ExifIfdOffset(file, size);
  if (exif_ifd != 0) {
    CollectEntries(file, size, order, exif_ifd, [](std::uint16_t tag) { return tag != kTagInteropIfd; }, &exif);
  }
  if (texts.empty() && exif.empty()) return false;
  return BuildBlock(file, order, texts, exif, out);
}

bool IsCarriedIfd0Tag(std::uint16_t tag) {
  switch (tag) {
    case 0x010E:  // ImageDescription
    case 0x010F:  // Make
    case 0x0110:  // Model
    case 0x0131:  // Software
    case 0x0132:  // DateTime
    case 0x013B:  // Artist
    case 0x013C:  // HostComputer
    case 0x8298:  // Copyright
      return true;
    default:
      return false;
  }
}

std::vector<ExifText> ExifIfd0Texts(const std::uint8_t* data, std::size_t size) {
  std::vector<ExifText> texts;
  ByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return texts;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    if (!IsCarriedIfd0Tag(tag) || order.U16(entry + 2) != kTypeAscii) continue;
    const std::uint64_t bytes = order.U32(entry + 4);
    const std::uint8_t* value = entry + 8;
    if (bytes > 4) {
      const std::uint64_t offset = order.U32(entry + 8);
      if (offset > size || size - offset < bytes) continue;
      value = data + offset;
    }
    const auto* begin = reinterpret_cast<const char*>(value);
    const std::string text(begin, std::find(begin, begin + bytes, '\0'));
    if (!text.empty()) texts.push_back({tag, text});
  }
  return texts;
}

bool SetExifOrientation(std::vector<std::uint8_t>* exif, int value) {
  ByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(exif->data(), exif->size(), &order, &ifd, &count)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = exif->data() + ifd + 2 + i * kEntryBytes;
    if (order.U16(entry) != kTagOrientation) continue;
    if (order.U16(entry + 2) != kTypeShort || order.U32(entry + 4) < 1) return false;
    order.Put16(entry + 8, static_cast<std::uint16_t>(value));
    return true;
  }
  return false;
}

void DropExifThumbnail(std::vector<std::uint8_t>* exif) {
  ByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  std::uint8_t* data = exif->data();
  const std::size_t size = exif->size();
  if (!ReadIfd0(data, size, &order, &ifd0, &count)) return;
  const std::size_t link = ifd0 + 2 + count * kEntryBytes;
  if (size - link < 4) return;
  const std::uint32_t ifd1 = order.U32(data + link);
  if (ifd1 == 0) return;
  order.Put32(data + link, 0);

  // Trimming is safe only when IFD1 and its thumbnail come after every byte the rest uses.
  const std::size_t used = UsedEnd(data, size, order, ifd0, 0);
  if (used == 0 || ifd1 > size || size - ifd1 < 2) return;
  const std::size_t entries = order.U16(data + ifd1);
  if ((size - ifd1 - 2) / kEntryBytes < entries) return;
  std::size_t first = ifd1;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = data + ifd1 + 2 + i * kEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    const std::uint64_t bytes = std::uint64_t{TypeSize(order.U16(entry + 2))} * order.U32(entry + 4);
    if (bytes > 4) first = std::min<std::size_t>(first, order.U32(entry + 8));
    if (tag == kTagThumbnailOffset && order.U32(entry + 4) == 1) first = std::min<std::size_t>(first, order.U32(entry + 8));
  }
  if (first >= used && first < size) exif->resize(first);
}

void SwapExifPixelDimensions(std::vector<std::uint8_t>* exif) {
  const std::uint64_t at = ExifIfdOffset(exif->data(), exif->size());
  ByteOrder order;
  std::uint32_t ignored = 0;
  if (at == 0 || !ReadHeader(exif->data(), exif->size(), &order, &ignored)) return;
  if (at > exif->size() || exif->size() - at < 2) return;
  const std::size_t count = order.U16(exif->data() + at);
  if ((exif->size() - at - 2) / kEntryBytes < count) return;
  std::uint8_t* x = nullptr;
  std::uint8_t* y = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = exif->data() + at + 2 + i * kEntryBytes;
    const std::uint64_t bytes = std::uint64_t{TypeSize(order.U16(entry + 2))} * order.U32(entry + 4);
    if (bytes == 0 || bytes > 4) continue;  // only inline values can be exchanged in place
    if (order.U16(entry) == kTagPixelXDimension) x = entry;
    if (order.U16(entry) == kTagPixelYDimension) y = entry;
  }
  // Tags stay where they are (IFDs are sorted by tag); type, count and value change places.
  if (x != nullptr && y != nullptr) std::swap_ranges(x + 2, x + kEntryBytes, y + 2);
}

std::uint64_t ExifIfdOffset(const std::uint8_t* data, std::size_t size) {
  ByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kEntryBytes;
    if (order.U16(entry) == kTagExifIfd && order.U32(entry + 4) == 1) return order.U32(entry + 8);
  }
  return 0;
}

bool IsLittleEndianTiff(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= 2 && data[0] == 'I' && data[1] == 'I';
}

bool AppendExifIfd(const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* file) {
  std::vector<std::uint8_t> block;
  const std::uint64_t source_ifd = ExifIfdOffset(exif.data(), exif.size());
  if (source_ifd == 0 || !ExtractTiffExif(exif.data(), exif.size(), source_ifd, &block)) return false;
  if (IsLittleEndianTiff(block.data(), block.size()) != IsLittleEndianTiff(file->data(), file->size())) return false;

  ByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  if (!ReadIfd0(file->data(), file->size(), &order, &ifd0, &count)) return false;
  std::uint8_t* pointer = nullptr;
  for (std::size_t i = 0; i < count && pointer == nullptr; ++i) {
    std::uint8_t* entry = file->data() + ifd0 + 2 + i * kEntryBytes;
    if (order.U16(entry) == kTagExifIfd && order.U32(entry + 4) == 1) pointer = entry + 8;
  }
  const std::size_t at = (file->size() + 1) & ~std::size_t{1};
  if (pointer == nullptr || at + block.size() > 0xFFFFFFFFu) return false;

  // The block's EXIF IFD and its values sit together from byte 26 on; moved to `at`, every
  // out-of-line offset shifts by the same amount.
  constexpr std::size_t kBlockIfd = 26;
  order.Put32(pointer, static_cast<std::uint32_t>(at));
  const std::size_t entries = order.U16(block.data() + kBlockIfd);
  for (std::size_t i = 0; i < entries; ++i) {
    std::uint8_t* entry = block.data() + kBlockIfd + 2 + i * kEntryBytes;
    if (TypeSize(order.U16(entry + 2)) * order.U32(entry + 4) > 4) {
      order.Put32(entry + 8, static_cast<std::uint32_t>(order.U32(entry + 8) - kBlockIfd + at));
    }
  }
  file->resize(at, 0);
  file->insert(file->end(), block.begin() + kBlockIfd, block.end());
  return true;
}

}  // namespace codec
