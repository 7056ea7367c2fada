// Helpers for XMP packets kept with a picture. Internal to the codec layer.
#pragma once

#include <cstdint>
#include <vector>

namespace codec {

// Sets every tiff:Orientation property of the packet (attribute form tiff:Orientation="6" or
// element form <tiff:Orientation>6</tiff:Orientation>) to the single digit `value` (1-8), in
// place: the packet keeps its length. False when the packet names no orientation.
bool SetXmpOrientation(std::vector<std::uint8_t>* xmp, int value);

}  // namespace codec
