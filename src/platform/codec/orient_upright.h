// Turning decoded pictures upright. Internal to the codec layer.
#pragma once

#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/status.h"

namespace codec {

// Turns a decoded picture whose Metadata().orientation is 2-8 into the picture a viewer shows:
// 2 mirrored left-right, 3 turned 180 degrees, 4 mirrored top-bottom, 5 transposed, 6 turned 90
// degrees clockwise, 7 transversed, 8 turned 90 degrees counterclockwise (5-8 exchange width and
// height). Works on every pixel format; 2-4 are done in place, 5-8 through one new bitmap that
// replaces *bitmap, the old pixels being released at once. The metadata then describes the
// upright picture: orientation 1, the EXIF orientation entry and any XMP tiff:Orientation set to
// 1, the EXIF thumbnail (which shows the stored picture) dropped, and the EXIF and XMP pixel
// dimensions and the resolutions exchanged along with the sides. An animation's frames are
// turned alike. Ok and nothing done for orientation 1; OutOfMemory when a new bitmap cannot be
// made, with *bitmap unchanged but for frames already turned.
Status TurnUpright(std::unique_ptr<Bitmap>* bitmap);

// Makes `metadata` describe a picture now shown as it is held: orientation 1 in the EXIF block
// and in XMP, the EXIF thumbnail dropped; with `sides_exchanged`, the EXIF and XMP pixel
// dimensions and the two resolutions exchanged too. For decoders whose library turns the
// picture itself (HEIF).
void DescribeUpright(ImageMetadata* metadata, bool sides_exchanged);

}  // namespace codec
