// Reading EXIF blocks and editing them in place; the IFD helpers of exif_ifd.h.
#include "platform/codec/metadata_exif.h"

#include <algorithm>

#include "platform/codec/exif_ifd.h"

namespace codec {

// The byte-order mark is settled first, because the 42 and the IFD0 offset can only be read with
// it. The offset is handed back unchecked; ReadIfd tests it against the size.
bool ReadTiffHeader(const std::uint8_t* data, std::size_t size, TiffByteOrder* order, std::uint32_t* ifd0) {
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

// An unknown type gives 0, which makes IfdValueBytes 0 too, so UsedEnd and DropExifThumbnail look
// for no out-of-line value.
std::size_t TiffTypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
  }
}

// True only when the count field and all the entries it announces lie inside the block. The
// next-IFD link behind them is not covered, and `count` is set even when the entries do not fit.
bool ReadIfd(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, std::uint64_t at, std::size_t* count) {
  if (data == nullptr || at > size || size - at < 2) return false;
  *count = order.U16(data + at);
  // With 38 bytes and the IFD at 8, 28 bytes remain after the count field: room for two 12-byte
  // entries, so a count of 3 fails.
  return (size - static_cast<std::size_t>(at) - 2) / kIfdEntryBytes >= *count;
}

// Once this succeeds, callers may walk all `count` entries without further bounds checks; values
// stored out of line still need their own.
bool ReadIfd0(const std::uint8_t* data, std::size_t size, TiffByteOrder* order, std::size_t* ifd, std::size_t* count) {
  std::uint32_t at = 0;
  if (!ReadTiffHeader(data, size, order, &at) || !ReadIfd(data, size, *order, at, count)) return false;
  *ifd = at;
  return true;
}

std::uint64_t IfdValueBytes(const TiffByteOrder& order, const std::uint8_t* entry) {
  // The product needs 64 bits: a damaged count of 0xFFFFFFFF with an 8-byte type would wrap in 32
  // bits and pass for a small value.
  return std::uint64_t{TiffTypeSize(order.U16(entry + 2))} * order.U32(entry + 4);
}

// 0 can stand for "none" because the header occupies that offset. The offset found is not checked
// here, so it has to go through ReadIfd before use.
std::uint64_t SubIfdOffset(const std::uint8_t* data, std::size_t size, std::uint16_t tag) {
  TiffByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kIfdEntryBytes;
    if (order.U16(entry) == tag && order.U32(entry + 4) == 1) return order.U32(entry + 8);
  }
  return 0;
}

// Must agree with the layout LayIfd writes. Two entries of 5 and 4 value bytes take 2 + 24 + 4 + 6
// = 36: the 5 are padded to an even 6, the 4 sit in their entry.
std::size_t IfdBytes(const std::vector<KeptEntry>& entries) {
  std::size_t bytes = 2 + entries.size() * kIfdEntryBytes + 4;
  for (const KeptEntry& e : entries) {
    if (e.bytes > 4) bytes += (e.bytes + 1) & ~std::size_t{1};
  }
  return bytes;
}

// Writes through a raw pointer and never grows `out`, which must already hold at least `at` +
// IfdBytes(entries) bytes. Value offsets count from the start of `out`, so the TIFF header has to
// lie there.
void LayIfd(const TiffByteOrder& order, const std::vector<KeptEntry>& entries, std::size_t at,
            std::vector<std::uint8_t>* out) {
  std::uint8_t* b = out->data();
  order.Put16(b + at, static_cast<std::uint16_t>(entries.size()));
  std::size_t data_at = at + 2 + entries.size() * kIfdEntryBytes + 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const KeptEntry& e = entries[i];
    std::uint8_t* entry = b + at + 2 + i * kIfdEntryBytes;
    order.Put16(entry, e.tag);
    order.Put16(entry + 2, e.type);
    order.Put32(entry + 4, e.count);
    if (e.bytes > 4) {
      std::copy(e.value, e.value + e.bytes, b + data_at);
      order.Put32(entry + 8, static_cast<std::uint32_t>(data_at));
      data_at += (e.bytes + 1) & ~std::size_t{1};
    } else {
      // A value shorter than four bytes fills the field from its first byte; the rest must not
      // keep old contents.
      std::fill(entry + 8, entry + 12, 0);
      std::copy(e.value, e.value + e.bytes, entry + 8);
    }
  }
  order.Put32(b + at + 2 + entries.size() * kIfdEntryBytes, 0);
}

namespace {

// The end of the bytes the IFD at `at` uses: its entries, its out-of-line values and, through
// the EXIF, GPS and interoperability pointers, those of its sub-IFDs. 0 when any of it is damaged.
std::size_t UsedEnd(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, std::uint64_t at, int depth) {
  std::size_t count = 0;
  // IFD0 is depth 0, EXIF and GPS 1, interoperability 2. The limit also ends the recursion when
  // damaged pointers form a loop.
  if (depth > 2 || !ReadIfd(data, size, order, at, &count)) return 0;
  const std::size_t ifd = static_cast<std::size_t>(at);
  // ReadIfd does not vouch for the four link bytes, so the end is held to the block's size.
  std::size_t end = std::min(size, ifd + 2 + count * kIfdEntryBytes + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kIfdEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    const std::uint32_t values = order.U32(entry + 4);
    if ((tag == kExifTagExifIfd || tag == kExifTagGpsIfd || tag == kExifTagInteropIfd) && values == 1) {
      const std::size_t sub = UsedEnd(data, size, order, order.U32(entry + 8), depth + 1);
      if (sub == 0) return 0;
      end = std::max(end, sub);
      continue;
    }
    const std::uint64_t bytes = IfdValueBytes(order, entry);
    if (bytes <= 4) continue;
    const std::uint64_t offset = order.U32(entry + 8);
    // Testing the offset first keeps the subtraction from wrapping. In 100 bytes, a 12-byte value
    // at 90 has only 10 left and counts as damage.
    if (offset > size || size - offset < bytes) return 0;
    end = std::max<std::size_t>(end, static_cast<std::size_t>(offset + bytes));
  }
  return end;
}

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  TiffByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kIfdEntryBytes;
    if (order.U16(entry) != kExifTagOrientation) continue;
    if (order.U16(entry + 2) != kTiffTypeShort || order.U32(entry + 4) < 1) return 1;
    // A SHORT lies in the first two bytes of the value field in either byte order, so it is read
    // there and not as a 32-bit number.
    const int value = order.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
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
  TiffByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return texts;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + ifd + 2 + i * kIfdEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    if (!IsCarriedIfd0Tag(tag) || order.U16(entry + 2) != kTiffTypeAscii) continue;
    const std::uint64_t bytes = order.U32(entry + 4);
    const std::uint8_t* value = entry + 8;
    // Up to four characters, such as "Abc" with its NUL, lie in the entry itself; longer texts are
    // reached through an offset.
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
  TiffByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(exif->data(), exif->size(), &order, &ifd, &count)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = exif->data() + ifd + 2 + i * kIfdEntryBytes;
    if (order.U16(entry) != kExifTagOrientation) continue;
    if (order.U16(entry + 2) != kTiffTypeShort || order.U32(entry + 4) < 1) return false;
    // Only these two bytes change, so the block's size and all its offsets stay as they were.
    order.Put16(entry + 8, static_cast<std::uint16_t>(value));
    return true;
  }
  return false;
}

void DropExifThumbnail(std::vector<std::uint8_t>* exif) {
  TiffByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  std::uint8_t* data = exif->data();
  const std::size_t size = exif->size();
  if (!ReadIfd0(data, size, &order, &ifd0, &count)) return;
  const std::size_t link = ifd0 + 2 + count * kIfdEntryBytes;
  // ReadIfd guarantees that `link` is not past the end, so this cannot wrap, but the link itself
  // may be cut off.
  if (size - link < 4) return;
  const std::uint32_t ifd1 = order.U32(data + link);
  if (ifd1 == 0) return;
  // Unlinking comes before the trimming checks: if one of them fails, the thumbnail is still
  // unreachable and only its bytes remain.
  order.Put32(data + link, 0);

  // Trimming is safe only when IFD1 and its thumbnail come after every byte the rest uses.
  const std::size_t used = UsedEnd(data, size, order, ifd0, 0);
  std::size_t entries = 0;
  if (used == 0 || !ReadIfd(data, size, order, ifd1, &entries)) return;
  // Becomes the lowest offset IFD1 refers to. With `used` at 200, IFD1 at 200 and the thumbnail at
  // 320, the block is cut to 200; an IFD1 value at 150 would prevent the cut.
  std::size_t first = ifd1;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = data + ifd1 + 2 + i * kIfdEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    if (IfdValueBytes(order, entry) > 4) first = std::min<std::size_t>(first, order.U32(entry + 8));
    if (tag == kExifTagThumbnailOffset && order.U32(entry + 4) == 1) first = std::min<std::size_t>(first, order.U32(entry + 8));
  }
  if (first >= used && first < size) exif->resize(first);
}

// Whole fields are exchanged because the two types may differ: X as SHORT 4000 and Y as LONG 3000
// become X as LONG 3000 and Y as SHORT 4000.
void SwapExifPixelDimensions(std::vector<std::uint8_t>* exif) {
  const std::uint64_t at = ExifIfdOffset(exif->data(), exif->size());
  TiffByteOrder order;
  std::uint32_t ignored = 0;
  std::size_t count = 0;
  // The header is read again only for the byte order; the IFD0 offset is not needed.
  if (at == 0 || !ReadTiffHeader(exif->data(), exif->size(), &order, &ignored) ||
      !ReadIfd(exif->data(), exif->size(), order, at, &count))
    return;
  std::uint8_t* x = nullptr;
  std::uint8_t* y = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = exif->data() + at + 2 + i * kIfdEntryBytes;
    const std::uint64_t bytes = IfdValueBytes(order, entry);
    if (bytes == 0 || bytes > 4) continue;  // only inline values can be exchanged in place
    if (order.U16(entry) == kExifTagPixelXDimension) x = entry;
    if (order.U16(entry) == kExifTagPixelYDimension) y = entry;
  }
  // Tags stay where they are (IFDs are sorted by tag); type, count and value change places.
  if (x != nullptr && y != nullptr) std::swap_ranges(x + 2, x + kIfdEntryBytes, y + 2);
}

std::uint64_t ExifIfdOffset(const std::uint8_t* data, std::size_t size) {
  return SubIfdOffset(data, size, kExifTagExifIfd);
}

// Looks at the mark alone, so true does not mean that the rest of the header is valid.
bool IsLittleEndianTiff(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= 2 && data[0] == 'I' && data[1] == 'I';
}

}  // namespace codec
