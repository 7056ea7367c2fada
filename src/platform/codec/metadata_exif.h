// Helpers for EXIF blocks (TIFF-structured: byte-order mark, 42, IFD0 offset, ...), shared by the
// decoders that find them. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/bitmap.h"

namespace codec {

// The orientation (tag 0x0112 of IFD0) of a TIFF-structured EXIF block: 1-8, or 1 when the block
// has no orientation, an out-of-range one, or is damaged. Reads only inside [data, data + size).
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// The offset of the EXIF IFD that IFD0 of a TIFF-structured block (or of a classic TIFF file)
// points at (tag 0x8769); 0 when there is none or the block is damaged.
std::uint64_t ExifIfdOffset(const std::uint8_t* data, std::size_t size);

// True when a TIFF-structured block is little-endian ("II").
bool IsLittleEndianTiff(const std::uint8_t* data, std::size_t size);

// Builds a standalone TIFF-structured EXIF block from a whole classic TIFF file held in memory:
// the file's byte order, an IFD0 holding the file's descriptive IFD0 texts (the tags
// IsCarriedIfd0Tag names: camera make and model, date, artist ...) and pointers to copies of the
// file's EXIF IFD and GPS IFD where it has them, each IFD followed by its out-of-line values.
// Only entries whose values lie inside the file are kept; the EXIF IFD's pointer to the
// interoperability IFD is left out, since its offset would mean nothing in the new block. The
// file's orientation tag is not copied (the bitmap reports it). False, `out` untouched, when
// there is neither a text nor a sub-IFD to keep, when IFD0 is damaged, or when the block would
// pass kMaxExifBytes.
bool ExtractTiffExifWithTexts(const std::uint8_t* file, std::size_t size, std::vector<std::uint8_t>* out);

// Which sub-IFDs of an EXIF block hold entries that can travel into a TIFF file.
struct ExifSubIfds {
  bool exif = false;  // the EXIF IFD (0x8769)
  bool gps = false;   // the GPS IFD (0x8825)
};
ExifSubIfds UsableSubIfds(const std::vector<std::uint8_t>& exif);

// Appends the usable sub-IFDs of the EXIF block `exif` (their entries laid out anew as
// ExtractTiffExifWithTexts keeps them) to the classic TIFF file `file`, whose IFD0 already holds
// an entry with a placeholder value for each of them (tags 0x8769 and 0x8825), and points those
// entries at the appended IFDs. Block and file must have one byte order. False when nothing was
// appended or the file lacks an entry; `file` may then have grown. Tags of the block's own IFD0
// (make, model ...) are not appended: they belong in the file's IFD0.
bool AppendSubIfds(const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* file);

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

// --- Location and resolution -------------------------------------------------------------------
// Removes the GPS IFD (the picture's location): IFD0's pointer to it is taken out and the IFD's
// entries and values are overwritten with zeroes, so the bytes hold the location no more. A
// block whose IFD0 cannot be read is emptied, since the location could lie anywhere in it.
void RemoveExifLocation(std::vector<std::uint8_t>* exif);

// The resolution of IFD0 (XResolution, YResolution, ResolutionUnit inch or centimetre) in dots
// per inch. False when the block names none, names no unit, or is damaged.
bool ExifResolution(const std::uint8_t* data, std::size_t size, double* dpi_x, double* dpi_y);

// Sets IFD0's resolution to `dpi_x` x `dpi_y` dots per inch (to a hundredth). Entries of the
// right shape are written in place; otherwise a new IFD0 with them is appended to the block and
// the header pointed at it, every other entry kept. An empty block becomes a new one holding
// only the resolution. False, the block unchanged, for a non-positive resolution, a damaged
// IFD0 or a block that would pass kMaxExifBytes.
bool SetExifResolution(std::vector<std::uint8_t>* exif, double dpi_x, double dpi_y);

// The EXIF block an encoder writes for `metadata`: its own block with the resolution set to
// metadata's where the picture has one; a picture with a resolution and no block gets a block
// holding only the resolution when `make_block` is set (formats whose only place for a
// resolution is EXIF), and none otherwise.
std::vector<std::uint8_t> ExifForOutput(const ImageMetadata& metadata, bool make_block);

// Takes the resolution from the EXIF block when metadata has none yet.
void FillResolutionFromExif(ImageMetadata* metadata);

// Largest EXIF block built here.
inline constexpr std::size_t kMaxExifBytes = std::size_t{1} << 20;

}  // namespace codec
