// Reading and laying out the IFDs of TIFF-structured blocks (EXIF blocks, classic TIFF files),
// shared by the EXIF helpers. Every read is bounds-checked against the block's size by these
// helpers or their callers. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codec/metadata_exif.h"

namespace codec {

inline constexpr std::uint16_t kExifTagXResolution = 0x011A;
inline constexpr std::uint16_t kExifTagYResolution = 0x011B;
inline constexpr std::uint16_t kExifTagResolutionUnit = 0x0128;
inline constexpr std::uint16_t kExifTagOrientation = 0x0112;
inline constexpr std::uint16_t kExifTagExifIfd = 0x8769;
inline constexpr std::uint16_t kExifTagGpsIfd = 0x8825;
inline constexpr std::uint16_t kExifTagInteropIfd = 0xA005;
inline constexpr std::uint16_t kExifTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat of IFD1
inline constexpr std::uint16_t kExifTagPixelXDimension = 0xA002;
inline constexpr std::uint16_t kExifTagPixelYDimension = 0xA003;
inline constexpr std::uint16_t kTiffTypeAscii = 2;
inline constexpr std::uint16_t kTiffTypeShort = 3;
inline constexpr std::uint16_t kTiffTypeLong = 4;
inline constexpr std::uint16_t kTiffTypeRational = 5;
inline constexpr std::size_t kIfdEntryBytes = 12;
inline constexpr std::size_t kMaxIfdEntries = 1000;

// Reads and writes 16/32-bit values in the block's own byte order.
struct TiffByteOrder {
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
bool ReadTiffHeader(const std::uint8_t* data, std::size_t size, TiffByteOrder* order, std::uint32_t* ifd0);

// Byte size of one value of a TIFF field type; 0 for types we do not know.
std::size_t TiffTypeSize(std::uint16_t type);

// Where the IFD at `at` lies and how many entries it has, checked against the block's size.
bool ReadIfd(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, std::uint64_t at, std::size_t* count);

// The same for IFD0, reading the header first.
bool ReadIfd0(const std::uint8_t* data, std::size_t size, TiffByteOrder* order, std::size_t* ifd, std::size_t* count);

// The offset of the sub-IFD that the pointer `tag` of IFD0 names; 0 when there is none or the
// block is damaged.
std::uint64_t SubIfdOffset(const std::uint8_t* data, std::size_t size, std::uint16_t tag);

// The byte size of an entry's values; 0 for an unknown type. Past 4 they lie out of line.
std::uint64_t IfdValueBytes(const TiffByteOrder& order, const std::uint8_t* entry);

// One entry of a source IFD to be laid into a new one, with its value bytes.
struct KeptEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  const std::uint8_t* value = nullptr;  // the entry's inline bytes or its out-of-line values
  std::size_t bytes = 0;
};

// The entries of the IFD at `at` whose tags `keep` accepts and whose values lie inside the
// block, in the block's order. False when the IFD itself is damaged or implausibly long.
template <class Keep>
bool CollectIfdEntries(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, std::uint64_t at, Keep keep,
                    std::vector<KeptEntry>* kept);

// Bytes an IFD of `entries` takes with its out-of-line values (each on a word boundary).
std::size_t IfdBytes(const std::vector<KeptEntry>& entries);

// Lays an IFD of `entries` (sorted by tag) at `at` in `out`, which must hold IfdBytes of them
// from there; the out-of-line values follow the IFD. The next-IFD link is left 0.
void LayIfd(const TiffByteOrder& order, const std::vector<KeptEntry>& entries, std::size_t at, std::vector<std::uint8_t>* out);

template <class Keep>
bool CollectIfdEntries(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, std::uint64_t at, Keep keep,
                    std::vector<KeptEntry>* kept) {
  std::size_t count = 0;
  if (!ReadIfd(data, size, order, at, &count) || count == 0 || count > kMaxIfdEntries) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + static_cast<std::size_t>(at) + 2 + i * kIfdEntryBytes;
    const std::uint16_t tag = order.U16(entry);
    const std::uint64_t bytes = IfdValueBytes(order, entry);
    if (!keep(tag) || TiffTypeSize(order.U16(entry + 2)) == 0 || bytes > kMaxExifBytes) continue;
    const std::uint8_t* value = entry + 8;
    if (bytes > 4) {
      const std::uint64_t offset = order.U32(entry + 8);
      if (offset > size || size - offset < bytes) continue;
      value = data + offset;
    }
    kept->push_back({tag, order.U16(entry + 2), order.U32(entry + 4), value, static_cast<std::size_t>(bytes)});
  }
  return true;
}

}  // namespace codec
