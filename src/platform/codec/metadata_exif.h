// Helpers for EXIF blocks (TIFF-structured: byte-order mark, 42, IFD0 offset, ...), shared by the
// decoders that find them. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The same from a whole classic TIFF file: the block's IFD0 also holds the file's descriptive
// IFD0 texts (the tags IsCarriedIfd0Tag names: camera make and model, date, artist ...), so they
// survive a TIFF source; the EXIF IFD pointer follows when the file has a usable EXIF IFD. The
// file's orientation tag is not copied (the bitmap reports it). False, `out` untouched, when
// there is neither a text nor an EXIF IFD to keep.
bool ExtractTiffExifWithTexts(const std::uint8_t* file, std::size_t size, std::vector<std::uint8_t>* out);

// True for the ASCII tags of IFD0 that describe the photograph rather than its pixel layout and
// travel between a TIFF file's IFD0 and an EXIF block's IFD0: ImageDescription, Make, Model,
// Software, DateTime, Artist, HostComputer, Copyright.
bool IsCarriedIfd0Tag(std::uint16_t tag);

// The carried ASCII texts of an EXIF block's IFD0 in tag order, each cut at its first NUL and
// left out when empty or when its bytes lie outside the block.
struct ExifText {
  std::uint16_t tag = 0;
  std::string text;
};
std::vector<ExifText> ExifIfd0Texts(const std::uint8_t* data, std::size_t size);

// --- Editing a block in place, for a picture that was turned upright -------------------------
// Sets the orientation entry (tag 0x0112 of IFD0) to `value` in the block's own byte order.
// False when the block has no such entry or is damaged; the block is then unchanged.
bool SetExifOrientation(std::vector<std::uint8_t>* exif, int value);

// Removes the IFD1 link of IFD0 (the thumbnail, which shows the picture as stored, not as it
// now is), and trims the IFD1 entries and the thumbnail bytes when they lie past everything
// IFD0 and its sub-IFDs (EXIF, GPS, interoperability) use, so every remaining offset stays valid.
// A damaged block is left as it is.
void DropExifThumbnail(std::vector<std::uint8_t>* exif);

// Swaps the values of PixelXDimension (0xA002) and PixelYDimension (0xA003) of the EXIF IFD,
// for a picture whose width and height were exchanged. No-op when either is missing.
void SwapExifPixelDimensions(std::vector<std::uint8_t>* exif);

// Largest EXIF block ExtractTiffExif builds.
inline constexpr std::size_t kMaxExifBytes = std::size_t{1} << 20;

}  // namespace codec
