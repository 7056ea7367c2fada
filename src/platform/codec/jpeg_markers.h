// The metadata markers of a JPEG file, shared by the decoder, the encoder and the coefficient
// path: EXIF, XMP and the ICC profile read from the saved APP1/APP2 markers, the resolution,
// the quality estimated from the luminance table; and on the way out the same markers written
// again, with the JFIF header's resolution. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/codec/bitmap.h"

namespace codec {

// Asks `cinfo` (before jpeg_read_header) to keep the APP1 and APP2 markers ReadMarkers reads.
void SaveMetadataMarkers(jpeg_decompress_struct* cinfo);

// Collects EXIF, XMP and the ICC profile of the saved markers (the ICC profile's APP2 chunks put
// back in sequence order; a profile with a missing or repeated chunk is dropped).
void ReadMarkers(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata);

// The resolution of the JFIF header when it names a unit, else the EXIF block's.
void ReadResolution(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata);

// The quality 1-100 whose libjpeg scaling of the standard luminance table comes nearest to
// `table`.
int EstimateQuality(const JQUANT_TBL* table);

// Everything DecodeJpeg puts into a picture's metadata from the header of `cinfo` (markers
// saved, header read): EXIF, XMP, ICC, the EXIF orientation, quality, luma sampling,
// resolution, and that the picture is lossy.
void ReadJpegMetadata(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata);

// The JFIF header's fields as the encoder sets them (after jpeg_set_defaults or its like): no
// JFIF header when the file gets an EXIF block (`has_exif`), which then carries the resolution;
// else the metadata's resolution in dots per inch, when it has one.
void SetJfifHeader(jpeg_compress_struct* cinfo, const ImageMetadata& metadata, bool has_exif);

// Writes `exif` (the block ExifForOutput made), the metadata's XMP packet and its ICC profile as
// markers, right after jpeg_start_compress or jpeg_write_coefficients. A block that cannot fit
// one marker is left out rather than cut. `scratch` is working room.
void WriteMetadataMarkers(jpeg_compress_struct* cinfo, const ImageMetadata& metadata,
                          const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* scratch);

}  // namespace codec
