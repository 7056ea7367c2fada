// libtiff on memory: a client I/O over a byte buffer, read-only over the caller's bytes or
// growing for writing, and handles opened with per-handle error and warning handlers that stay
// silent (no process-wide handler is touched, so other threads' handles are unaffected).
// Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace codec {

// The bytes a handle reads from or writes into, and the position in them.
struct TiffMemory {
  const std::uint8_t* data = nullptr;  // read: the caller's bytes
  std::size_t size = 0;
  std::vector<std::uint8_t>* sink = nullptr;  // write: grows as libtiff writes
  std::uint64_t pos = 0;
};

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Largest single allocation libtiff may make for one handle (strip buffers, tag arrays).
inline constexpr tmsize_t kTiffMaxSingleAlloc = tmsize_t{256} << 20;

// Opens `memory` with `mode` ("r" or "w"); null when libtiff refuses the header. `memory` must
// outlive the handle.
TiffHandle OpenTiffMemory(TiffMemory* memory, const char* mode);

}  // namespace codec
