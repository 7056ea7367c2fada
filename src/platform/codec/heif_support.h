// libheif for the HEIF (HEIC) and AVIF codecs: owners of its objects, its start, and its errors
// as our statuses. Internal to the codec layer.
#pragma once

#include <libheif/heif.h>

#include <memory>

#include "platform/codec/status.h"

namespace codec {

struct HeifContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HeifEncoderDeleter {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextDeleter>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, HeifImageDeleter>;
using HeifEncoder = std::unique_ptr<heif_encoder, HeifEncoderDeleter>;

// A new libheif context, the library started first (once per process, ended when the process
// ends); null without memory.
HeifContext NewHeifContext();

// The status of a libheif error: OutOfMemory for its memory errors, ValueOverflow where the file
// passes its security limits, GenericError for the rest; Ok for no error.
Status HeifStatus(const heif_error& error);

}  // namespace codec
