// Editing XMP packets kept with a picture. Internal to the codec layer.
//
// The packet is parsed as XML with namespaces (expat), so a property is found by its namespace
// and local name whatever prefix the packet binds to that namespace (tiff:Orientation and
// tf:Orientation alike when tf names http://ns.adobe.com/tiff/1.0/), in either of the forms XMP
// writes a simple property: an attribute of its rdf:Description (tiff:Orientation="6") or an
// element holding the value as text (<tiff:Orientation>6</tiff:Orientation>). Edits replace or
// remove the bytes of those properties only; everything else in the packet stays byte for byte.
// A packet that is not well-formed XML (or declares a document type) is not parsed at all.
#pragma once

#include <cstdint>
#include <vector>

namespace codec {

// Namespaces of the properties the edits below look for.
inline constexpr char kXmpTiffNamespace[] = "http://ns.adobe.com/tiff/1.0/";
inline constexpr char kXmpExifNamespace[] = "http://ns.adobe.com/exif/1.0/";
inline constexpr char kXmpPhotoshopNamespace[] = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr char kXmpIptcCoreNamespace[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
inline constexpr char kXmpIptcExtNamespace[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

// Sets every tiff:Orientation property whose value is 1-8 to `value` (1-8). False when the
// packet holds no such property or cannot be parsed; the packet is then unchanged.
bool SetXmpOrientation(std::vector<std::uint8_t>* xmp, int value);

// Exchanges the values of exif:PixelXDimension and exif:PixelYDimension, and those of
// tiff:ImageWidth and tiff:ImageLength, for a picture whose width and height were exchanged.
// A pair of which one is missing is left as it is; so is a packet that cannot be parsed.
void SwapXmpPixelDimensions(std::vector<std::uint8_t>* xmp);

// Removes the properties that say where the picture was taken: every exif:GPS* property,
// photoshop:City, photoshop:State, photoshop:Country, Iptc4xmpCore:Location and
// Iptc4xmpCore:CountryCode, and the structures Iptc4xmpExt:LocationCreated and
// Iptc4xmpExt:LocationShown, in either form
// (an element property with everything inside it). A packet that cannot be parsed could hide
// them anywhere and is emptied.
void RemoveXmpLocation(std::vector<std::uint8_t>* xmp);

}  // namespace codec
