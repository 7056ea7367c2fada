// What the readers that open a picture file themselves share: the largest file they take, and
// the status of a failed open. Internal to the codec layer.
#pragma once

#include <cstdint>

#include "platform/codec/status.h"

namespace codec {

// Largest file that is read at all. Compressed pictures within the decode budget are far
// smaller; a larger file is refused before any memory is taken for it. Files are read rather
// than mapped, so that another program shortening one meanwhile cannot fault this one.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// The status of an open(2) that failed with `error`: FileNotFound, AccessDenied, OutOfMemory or
// Win32Error.
Status OpenStatus(int error);

}  // namespace codec
