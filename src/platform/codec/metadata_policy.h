// What a picture's metadata keeps under the metadata choices: all of it, all but where the
// picture was taken, or only the colour profile. The choice itself is the engine's; these edit a
// decoded picture's metadata (CRasterImage::Metadata, Bitmap::Metadata) before it is written.
#pragma once

#include "platform/codec/bitmap.h"

namespace codec {

// Removes where the picture was taken: the EXIF GPS IFD (RemoveExifLocation) and the XMP
// location properties (RemoveXmpLocation); everything else stays.
void RemoveLocation(ImageMetadata* metadata);

// Keeps only the ICC profile: no EXIF block, no XMP packet, no resolution. The coding hints of
// a JPEG source (its quality and sampling) and whether it was lossy stay, since they are no
// metadata of the file written but steer how it is coded.
void KeepOnlyColourProfile(ImageMetadata* metadata);

}  // namespace codec
