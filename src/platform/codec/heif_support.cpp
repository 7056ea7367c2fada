#include "platform/codec/heif_support.h"

namespace codec {

namespace {

// libheif is started once, before its first context, and ended with the process; its
// reference counting would otherwise start and end it around every picture.
struct HeifLibrary {
  HeifLibrary() { heif_init(nullptr); }
  ~HeifLibrary() { heif_deinit(); }
};

}  // namespace

HeifContext NewHeifContext() {
  static HeifLibrary library;
  return HeifContext(heif_context_alloc());
}

Status HeifStatus(const heif_error& error) {
  switch (error.code) {
    case heif_error_Ok:
      return Status::Ok;
    case heif_error_Memory_allocation_error:
      return error.subcode == heif_suberror_Security_limit_exceeded ? Status::ValueOverflow : Status::OutOfMemory;
    default:
      return Status::GenericError;
  }
}

}  // namespace codec
