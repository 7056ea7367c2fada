/*
 * Strips a decoded picture's metadata in place, leaving the search for location data to the EXIF
 * and XMP helpers.
 */
#include "platform/codec/metadata_policy.h"

#include "platform/codec/metadata_exif.h"
#include "platform/codec/metadata_xmp.h"

namespace codec {

void RemoveLocation(ImageMetadata* metadata) {
  RemoveExifLocation(&metadata->exif);
  RemoveXmpLocation(&metadata->xmp);
}

void KeepOnlyColourProfile(ImageMetadata* metadata) {
  metadata->exif.clear();
  metadata->xmp.clear();
  // Zero stands for no resolution.
  metadata->dpi_x = 0;
  metadata->dpi_y = 0;
}

}  // namespace codec
