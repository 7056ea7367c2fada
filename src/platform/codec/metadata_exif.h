// Helpers for EXIF blocks (TIFF-structured: byte-order mark, 42, IFD0 offset, ...), shared by the
// decoders that find them. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec {

// The orientation (tag 0x0112 of IFD0) of a TIFF-structured EXIF block: 1-8, or 1 when the block
// has no orientation, an out-of-range one, or is damaged. Reads only inside [data, data + size).
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// Builds a standalone TIFF-structured EXIF block from the EXIF IFD of a classic TIFF file held in
// memory (`file`, `size`), whose EXIF IFD starts at byte `exif_ifd_offset`. The block has the
// file's byte order, an IFD0 holding only the EXIF IFD pointer (0x8769), and the EXIF IFD with
// every entry whose values lie inside the file, out-of-line values copied behind it. Entries that
// point at further IFDs (interoperability, 0xA005) or have unknown types are left out, since their
// offsets would mean nothing in the new block. False (and `out` untouched) when the IFD is
// damaged, empty or the block would pass kMaxExifBytes.
bool ExtractTiffExif(const std::uint8_t* file, std::size_t size, std::uint64_t exif_ifd_offset,
                     std::vector<std::uint8_t>* out);

// The offset of the EXIF IFD that IFD0 of a TIFF-structured block (or of a classic TIFF file)
// points at (tag 0x8769); 0 when there is none or the block is damaged.
std::uint64_t ExifIfdOffset(const std::uint8_t* data, std::size_t size);

// True when a TIFF-structured block is little-endian ("II").
bool IsLittleEndianTiff(const std::uint8_t* data, std::size_t size);

// Appends the EXIF IFD of the EXIF block `exif` (its values rebuilt as ExtractTiffExif lays them
// out) to the classic TIFF file `file`, whose IFD0 already holds an EXIF IFD entry (tag 0x8769)
// with a placeholder value, and points that entry at the appended IFD. Block and file must have
// one byte order. False, with `file` unchanged, when the block has no usable EXIF IFD or the file
// has no such entry. Only the EXIF IFD travels: tags of the block's own IFD0 (make, model ...)
// have no place in the file's IFD0.
bool AppendExifIfd(const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* file);

// Largest EXIF block ExtractTiffExif builds.
inline constexpr std::size_t kMaxExifBytes = std::size_t{1} << 20;

}  // namespace codec
