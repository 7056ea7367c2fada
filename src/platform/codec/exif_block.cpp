// EXIF blocks built from a classic TIFF file's IFDs, and an EXIF block's sub-IFDs appended to a
// TIFF file being written.
#include <algorithm>
#include <array>

#include "platform/codec/exif_ifd.h"
#include "platform/codec/metadata_exif.h"

namespace codec {

namespace {

// The sub-IFDs that travel between a TIFF file and an EXIF block, with what each keeps: the
// interoperability IFD of the EXIF IFD is left out, since its offset would mean nothing in the
// new place.
constexpr std::array<std::uint16_t, 2> kSubIfdTags = {kExifTagExifIfd, kExifTagGpsIfd};

bool KeptInSubIfd(std::uint16_t tag) { return tag != kExifTagInteropIfd; }

// The entries of the sub-IFD that IFD0's pointer `tag` names; empty when there is none.
std::vector<KeptEntry> SubIfdEntries(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order,
                                     std::uint16_t tag) {
  std::vector<KeptEntry> entries;
  const std::uint64_t at = SubIfdOffset(data, size, tag);
  if (at != 0) CollectIfdEntries(data, size, order, at, KeptInSubIfd, &entries);
  return entries;
}

}  // namespace

bool ExtractTiffExifWithTexts(const std::uint8_t* file, std::size_t size, std::vector<std::uint8_t>* out) {
  TiffByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  if (!ReadIfd0(file, size, &order, &ifd0, &count)) return false;
  std::vector<KeptEntry> texts;
  CollectIfdEntries(file, size, order, ifd0, IsCarriedIfd0Tag, &texts);
  std::array<std::vector<KeptEntry>, kSubIfdTags.size()> subs;
  bool any = !texts.empty();
  for (std::size_t i = 0; i < kSubIfdTags.size(); ++i) {
    subs[i] = SubIfdEntries(file, size, order, kSubIfdTags[i]);
    any = any || !subs[i].empty();
  }
  if (!any) return false;

  // Header, IFD0 (the texts, then a pointer per sub-IFD; both sorted by tag), then each sub-IFD,
  // every IFD followed by its own out-of-line values.
  std::array<std::array<std::uint8_t, 4>, kSubIfdTags.size()> pointers{};
  std::vector<KeptEntry> ifd0_entries = texts;
  for (std::size_t i = 0; i < kSubIfdTags.size(); ++i) {
    if (!subs[i].empty()) ifd0_entries.push_back({kSubIfdTags[i], kTiffTypeLong, 1, pointers[i].data(), 4});
  }
  constexpr std::size_t kIfd0 = 8;
  std::size_t at = kIfd0 + IfdBytes(ifd0_entries);
  std::array<std::size_t, kSubIfdTags.size()> sub_at{};
  for (std::size_t i = 0; i < kSubIfdTags.size(); ++i) {
    if (subs[i].empty()) continue;
    sub_at[i] = at;
    order.Put32(pointers[i].data(), static_cast<std::uint32_t>(at));
    at += IfdBytes(subs[i]);
  }
  if (at > kMaxExifBytes) return false;

  std::vector<std::uint8_t> block(at, 0);
  block[0] = block[1] = order.little ? 'I' : 'M';
  order.Put16(block.data() + 2, 42);
  order.Put32(block.data() + 4, kIfd0);
  LayIfd(order, ifd0_entries, kIfd0, &block);
  for (std::size_t i = 0; i < kSubIfdTags.size(); ++i) {
    if (!subs[i].empty()) LayIfd(order, subs[i], sub_at[i], &block);
  }
  *out = std::move(block);
  return true;
}

ExifSubIfds UsableSubIfds(const std::vector<std::uint8_t>& exif) {
  ExifSubIfds usable;
  TiffByteOrder order;
  std::uint32_t ignored = 0;
  if (!ReadTiffHeader(exif.data(), exif.size(), &order, &ignored)) return usable;
  usable.exif = !SubIfdEntries(exif.data(), exif.size(), order, kExifTagExifIfd).empty();
  usable.gps = !SubIfdEntries(exif.data(), exif.size(), order, kExifTagGpsIfd).empty();
  return usable;
}

bool AppendSubIfds(const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* file) {
  TiffByteOrder order;
  std::uint32_t ignored = 0;
  if (!ReadTiffHeader(exif.data(), exif.size(), &order, &ignored)) return false;
  if (IsLittleEndianTiff(exif.data(), exif.size()) != IsLittleEndianTiff(file->data(), file->size())) return false;
  bool appended = false;
  for (std::uint16_t tag : kSubIfdTags) {
    const std::vector<KeptEntry> entries = SubIfdEntries(exif.data(), exif.size(), order, tag);
    if (entries.empty()) continue;
    // The file's IFD0 entry that is to point at the appended IFD.
    std::size_t ifd0 = 0, count = 0;
    TiffByteOrder file_order;
    if (!ReadIfd0(file->data(), file->size(), &file_order, &ifd0, &count)) return false;
    std::size_t pointer = 0;
    for (std::size_t i = 0; i < count && pointer == 0; ++i) {
      const std::size_t entry = ifd0 + 2 + i * kIfdEntryBytes;
      if (order.U16(file->data() + entry) == tag && order.U32(file->data() + entry + 4) == 1) pointer = entry + 8;
    }
    const std::size_t at = (file->size() + 1) & ~std::size_t{1};
    if (pointer == 0 || at + IfdBytes(entries) > 0xFFFFFFFFu) return false;
    file->resize(at + IfdBytes(entries), 0);
    LayIfd(order, entries, at, file);
    order.Put32(file->data() + pointer, static_cast<std::uint32_t>(at));
    appended = true;
  }
  return appended;
}

}  // namespace codec
