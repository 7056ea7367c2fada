// EXIF edits that go beyond one value in place: the location removed, the resolution read and
// set, and the block an encoder writes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/codec/exif_ifd.h"
#include "platform/codec/metadata_exif.h"

namespace codec {

namespace {

constexpr std::uint16_t kUnitInch = 2, kUnitCentimetre = 3;  // ResolutionUnit (1: none)

bool IsResolutionTag(std::uint16_t tag) {
  return tag == kExifTagXResolution || tag == kExifTagYResolution || tag == kExifTagResolutionUnit;
}

// A resolution as the rational TIFF stores it, to a hundredth of a dot per inch.
void PutRational(const TiffByteOrder& order, double value, std::uint8_t* out) {
  std::uint32_t numerator = static_cast<std::uint32_t>(std::lround(std::min(value, 1e7) * 100));
  std::uint32_t denominator = 100;
  const std::uint32_t common = std::gcd(numerator, denominator);
  if (common > 1) numerator /= common, denominator /= common;
  order.Put32(out, numerator);
  order.Put32(out + 4, denominator);
}

// The rational value of an entry whose type is RATIONAL; 0 when it is not or is damaged.
double RationalOf(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, const std::uint8_t* entry) {
  if (order.U16(entry + 2) != kTiffTypeRational || order.U32(entry + 4) < 1) return 0;
  const std::uint64_t offset = order.U32(entry + 8);
  if (offset > size || size - offset < 8) return 0;
  const std::uint32_t numerator = order.U32(data + offset), denominator = order.U32(data + offset + 4);
  return denominator == 0 ? 0 : static_cast<double>(numerator) / denominator;
}

// The IFD0 entries of the resolution, or null where missing.
struct ResolutionEntries {
  std::uint8_t* x = nullptr;
  std::uint8_t* y = nullptr;
  std::uint8_t* unit = nullptr;
};

ResolutionEntries FindResolution(std::uint8_t* data, const TiffByteOrder& order, std::size_t ifd, std::size_t count) {
  ResolutionEntries found;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = data + ifd + 2 + i * kIfdEntryBytes;
    switch (order.U16(entry)) {
      case kExifTagXResolution: found.x = entry; break;
      case kExifTagYResolution: found.y = entry; break;
      case kExifTagResolutionUnit: found.unit = entry; break;
      default: break;
    }
  }
  return found;
}

// A new little-endian block whose IFD0 holds only the resolution.
std::vector<std::uint8_t> ResolutionBlock(double dpi_x, double dpi_y) {
  const TiffByteOrder order{true};
  std::uint8_t x[8], y[8], unit[2];
  PutRational(order, dpi_x, x);
  PutRational(order, dpi_y, y);
  order.Put16(unit, kUnitInch);
  const std::vector<KeptEntry> entries = {{kExifTagXResolution, kTiffTypeRational, 1, x, 8},
                                          {kExifTagYResolution, kTiffTypeRational, 1, y, 8},
                                          {kExifTagResolutionUnit, kTiffTypeShort, 1, unit, 2}};
  std::vector<std::uint8_t> block(8 + IfdBytes(entries), 0);
  block[0] = block[1] = 'I';
  order.Put16(block.data() + 2, 42);
  order.Put32(block.data() + 4, 8);
  LayIfd(order, entries, 8, &block);
  return block;
}

}  // namespace

void RemoveExifLocation(std::vector<std::uint8_t>* exif) {
  if (exif->empty()) return;
  TiffByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  std::uint8_t* data = exif->data();
  const std::size_t size = exif->size();
  if (!ReadIfd0(data, size, &order, &ifd0, &count)) {
    exif->clear();  // a block that cannot be read could hold the location anywhere
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* pointer = data + ifd0 + 2 + i * kIfdEntryBytes;
    if (order.U16(pointer) != kExifTagGpsIfd) continue;
    // The GPS IFD's entries and values are cleared, not only unlinked, so no reader of the
    // bytes finds them.
    const std::uint64_t gps = order.U32(pointer + 8);
    std::size_t entries = 0;
    if (ReadIfd(data, size, order, gps, &entries)) {
      for (std::size_t j = 0; j < entries; ++j) {
        const std::uint8_t* entry = data + gps + 2 + j * kIfdEntryBytes;
        const std::uint64_t bytes = IfdValueBytes(order, entry);
        const std::uint64_t offset = order.U32(entry + 8);
        if (bytes > 4 && offset <= size && size - offset >= bytes) std::fill_n(data + offset, bytes, 0);
      }
      std::fill(data + gps, data + std::min<std::uint64_t>(size, gps + 2 + entries * kIfdEntryBytes + 4), 0);
    }
    // The pointer leaves IFD0: the entries after it and the next-IFD link move up.
    const std::size_t after = (count - 1 - i) * kIfdEntryBytes + 4;
    const std::size_t end = ifd0 + 2 + count * kIfdEntryBytes + 4;
    if (end > size) {
      std::fill(pointer, pointer + kIfdEntryBytes, 0);  // no link to move: the entry is blanked
      return;
    }
    std::memmove(pointer, pointer + kIfdEntryBytes, after);
    std::fill(data + end - kIfdEntryBytes, data + end, 0);
    order.Put16(data + ifd0, static_cast<std::uint16_t>(count - 1));
    return;
  }
}

bool ExifResolution(const std::uint8_t* data, std::size_t size, double* dpi_x, double* dpi_y) {
  TiffByteOrder order;
  std::size_t ifd = 0, count = 0;
  if (!ReadIfd0(data, size, &order, &ifd, &count)) return false;
  const ResolutionEntries found = FindResolution(const_cast<std::uint8_t*>(data), order, ifd, count);
  if (found.x == nullptr || found.y == nullptr) return false;
  std::uint16_t unit = kUnitInch;
  if (found.unit != nullptr) {
    if (order.U16(found.unit + 2) != kTiffTypeShort) return false;
    unit = order.U16(found.unit + 8);
  }
  if (unit != kUnitInch && unit != kUnitCentimetre) return false;
  const double scale = unit == kUnitCentimetre ? 2.54 : 1.0;
  const double x = RationalOf(data, size, order, found.x) * scale;
  const double y = RationalOf(data, size, order, found.y) * scale;
  if (!(x > 0) || !(y > 0)) return false;
  *dpi_x = x;
  *dpi_y = y;
  return true;
}

bool SetExifResolution(std::vector<std::uint8_t>* exif, double dpi_x, double dpi_y) {
  if (!(dpi_x > 0) || !(dpi_y > 0)) return false;
  if (exif->empty()) {
    *exif = ResolutionBlock(dpi_x, dpi_y);
    return true;
  }
  TiffByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  if (!ReadIfd0(exif->data(), exif->size(), &order, &ifd0, &count)) return false;
  std::uint8_t* data = exif->data();
  const std::size_t size = exif->size();
  const ResolutionEntries found = FindResolution(data, order, ifd0, count);
  auto writable = [&](const std::uint8_t* entry) {
    return entry != nullptr && order.U16(entry + 2) == kTiffTypeRational && order.U32(entry + 4) == 1 && order.U32(entry + 8) <= size && size - order.U32(entry + 8) >= 8;
  };
  const bool unit_ok = found.unit == nullptr || (order.U16(found.unit + 2) == kTiffTypeShort && order.U32(found.unit + 4) == 1);
  if (writable(found.x) && writable(found.y) && unit_ok) {
    PutRational(order, dpi_x, data + order.U32(found.x + 8));
    PutRational(order, dpi_y, data + order.U32(found.y + 8));
    if (found.unit != nullptr) order.Put16(found.unit + 8, kUnitInch);
    return true;
  }

  // Entries missing or of another shape: a new IFD0 with them goes at the end of the block and
  // the header points at it. The other entries keep their values where they are, since offsets
  // count from the block's start; the old IFD0 is left unused.
  const std::size_t link_at = ifd0 + 2 + count * kIfdEntryBytes;
  const std::uint32_t link = size - link_at >= 4 ? order.U32(data + link_at) : 0;
  std::vector<KeptEntry> entries;
  if (count > 0) CollectIfdEntries(data, size, order, ifd0, [](std::uint16_t tag) { return !IsResolutionTag(tag); }, &entries);
  std::uint8_t x[8], y[8], unit[2];
  PutRational(order, dpi_x, x);
  PutRational(order, dpi_y, y);
  order.Put16(unit, kUnitInch);
  entries.push_back({kExifTagXResolution, kTiffTypeRational, 1, x, 8});
  entries.push_back({kExifTagYResolution, kTiffTypeRational, 1, y, 8});
  entries.push_back({kExifTagResolutionUnit, kTiffTypeShort, 1, unit, 2});
  std::stable_sort(entries.begin(), entries.end(), [](const KeptEntry& a, const KeptEntry& b) { return a.tag < b.tag; });
  const std::size_t at = (size + 1) & ~std::size_t{1};
  if (at + IfdBytes(entries) > kMaxExifBytes) return false;
  // The kept values point into the block, which grows: they are laid from a copy.
  const std::vector<std::uint8_t> source = *exif;
  for (KeptEntry& e : entries) {
    if (e.value >= data && e.value < data + size) e.value = source.data() + (e.value - data);
  }
  exif->resize(at + IfdBytes(entries), 0);
  LayIfd(order, entries, at, exif);
  order.Put32(exif->data() + at + 2 + entries.size() * kIfdEntryBytes, link);
  order.Put32(exif->data() + 4, static_cast<std::uint32_t>(at));
  return true;
}

std::vector<std::uint8_t> ExifForOutput(const ImageMetadata& metadata, bool make_block) {
  std::vector<std::uint8_t> exif = metadata.exif;
  if (metadata.dpi_x > 0 && metadata.dpi_y > 0 && (make_block || !exif.empty())) {
    SetExifResolution(&exif, metadata.dpi_x, metadata.dpi_y);
  }
  return exif;
}

void FillResolutionFromExif(ImageMetadata* metadata) {
  if (metadata->dpi_x > 0 || metadata->exif.empty()) return;
  ExifResolution(metadata->exif.data(), metadata->exif.size(), &metadata->dpi_x, &metadata->dpi_y);
}

}  // namespace codec
