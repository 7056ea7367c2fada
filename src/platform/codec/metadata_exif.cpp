#include "platform/codec/metadata_exif.h"

#include <algorithm>

namespace codec {

namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagInteropIfd = 0xA005;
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
  if (exif_ifd_offset > size || size - exif_ifd_offset < 2) return false;
  const std::size_t at = static_cast<std::size_t>(exif_ifd_offset);
  const std::size_t count = order.U16(file + at);
  if (count == 0 || count > kMaxEntries || (size - at - 2) / kEntryBytes < count) return false;

  // Keep the entries whose values we can carry over, in the order the file has them.
  struct Kept {
    const std::uint8_t* entry;
    std::size_t bytes;  // value bytes; past 4 they live out of line
  };
  std::vector<Kept> kept;
  kept.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = file + at + 2 + i * kEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    const std::size_t unit = TypeSize(order.U16(entry + 2));
    const std::uint64_t values = order.U32(entry + 4);
    if (tag == kTagInteropIfd || unit == 0) continue;
    const std::uint64_t bytes = values * unit;
    if (bytes > kMaxExifBytes) continue;
    if (bytes > 4) {
      const std::uint64_t offset = order.U32(entry + 8);
      if (offset > size || size - offset < bytes) continue;
    }
    kept.push_back({entry, static_cast<std::size_t>(bytes)});
  }
  if (kept.empty()) return false;

  // Layout: header (8), IFD0 with one entry (2 + 12 + 4), the EXIF IFD, then its out-of-line values.
  constexpr std::size_t kIfd0 = 8;
  constexpr std::size_t kExifIfd = kIfd0 + 2 + kEntryBytes + 4;
  const std::size_t ifd_bytes = 2 + kept.size() * kEntryBytes + 4;
  std::size_t total = kExifIfd + ifd_bytes;
  for (const Kept& k : kept) {
    if (k.bytes > 4) total += (k.bytes + 1) & ~std::size_t{1};  // values start on a word boundary
  }
  if (total > kMaxExifBytes) return false;

  std::vector<std::uint8_t> block(total, 0);
  std::uint8_t* b = block.data();
  b[0] = b[1] = order.little ? 'I' : 'M';
  order.Put16(b + 2, 42);
  order.Put32(b + 4, kIfd0);
  order.Put16(b + kIfd0, 1);
  order.Put16(b + kIfd0 + 2, kTagExifIfd);
  order.Put16(b + kIfd0 + 4, kTypeLong);
  order.Put32(b + kIfd0 + 6, 1);
  order.Put32(b + kIfd0 + 10, static_cast<std::uint32_t>(kExifIfd));
  // next-IFD offset of IFD0 stays 0

  order.Put16(b + kExifIfd, static_cast<std::uint16_t>(kept.size()));
  std::size_t data_at = kExifIfd + ifd_bytes;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::uint8_t* entry = b + kExifIfd + 2 + i * kEntryBytes;
    std::copy(kept[i].entry, kept[i].entry + kEntryBytes, entry);
    if (kept[i].bytes > 4) {
      const std::size_t offset = order.U32(kept[i].entry + 8);
      std::copy(file + offset, file + offset + kept[i].bytes, b + data_at);
      order.Put32(entry + 8, static_cast<std::uint32_t>(data_at));
      data_at += (kept[i].bytes + 1) & ~std::size_t{1};
    }
  }
  // next-IFD offset of the EXIF IFD stays 0
  *out = std::move(block);
  return true;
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
