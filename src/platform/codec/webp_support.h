// What the still and the animated WebP encoders share: owners of libwebp's objects, the coding
// settings, and the file written around the coded image with its metadata chunks. Internal to
// the codec layer.
#pragma once

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/codec.h"

namespace codec {

struct WebpPictureOwner {
  WebPPicture picture;
  ~WebpPictureOwner() { WebPPictureFree(&picture); }
};
struct WebpDataOwner {
  WebPData data{nullptr, 0};
  ~WebpDataOwner() { WebPDataClear(&data); }
};

// libwebp's settings for `parameters`: lossy at the quality asked for (92 without one),
// lossless (keeping even the colour of fully transparent pixels) when lossless coding or quality
// 100 is asked for, or lossless when `lossless_by_default` and no quality is asked for. False
// when libwebp refuses them.
bool WebpConfigFor(const EncoderParameters* parameters, bool lossless_by_default, WebPConfig* config);

// Imports the straight-ARGB rows of `bitmap` into `picture` (made with WebPPictureInit), with
// alpha only when the bitmap has it. False without memory.
bool ImportWebpPicture(const Bitmap& bitmap, WebPPicture* picture);

// Writes the coded `image` to `file` with the metadata of `bitmap` (ICC profile, EXIF with the
// resolution, XMP) in their chunks.
Status WriteWebpFile(const Bitmap& bitmap, const WebPData& image, std::FILE* file);

// Writes `first` and its Frames() as an animated WebP through libwebp's animation encoder (which
// codes each frame as the rectangle that changed and merges a frame equal to the one before into
// it, adding its time): the delays and loop count of the metadata, lossless when the source was
// (Metadata().lossy false) and no quality is asked for, else as WebpConfigFor says.
Status EncodeWebpAnimation(const Bitmap& first, const EncoderParameters* parameters, std::FILE* file);

}  // namespace codec
