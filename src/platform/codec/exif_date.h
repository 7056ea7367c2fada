// The date a photograph was taken, as its EXIF block records it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec {

// The date of a TIFF-structured EXIF block as "YYYY-MM-DD": DateTimeOriginal (0x9003) of the
// EXIF IFD, else DateTime (0x0132) of IFD0. False, `date` untouched, when the block names
// neither, when the value is not an EXIF date ("YYYY:MM:DD HH:MM:SS", blanks for unknown
// digits), or when the block is damaged. Reads only inside the block.
bool ExifDate(const std::vector<std::uint8_t>& exif, std::string* date);

}  // namespace codec
