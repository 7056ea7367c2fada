// The boxes of ISO base media files (HEIF, AVIF), read from bytes in memory. Internal to the
// codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace codec {

// The `bytes`-byte big-endian number at `p`.
inline std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

struct IsoBox {
  std::size_t begin = 0, body = 0, end = 0;
  char type[4] = {};
  bool Is(const char* t) const { return std::memcmp(type, t, 4) == 0; }
};

// The box at `at` within [at, end); false when its header does not fit or its size passes `end`.
inline bool ReadIsoBox(const std::uint8_t* data, std::size_t at, std::size_t end, IsoBox* box) {
  if (at > end || end - at < 8) return false;
  std::uint64_t size = BigEndian(data + at, 4);
  std::size_t header = 8;
  if (size == 1) {
    if (end - at < 16) return false;
    size = BigEndian(data + at + 8, 8);
    header = 16;
  } else if (size == 0) {
    size = end - at;
  }
  if (size < header || size > end - at) return false;
  box->begin = at;
  box->body = at + header;
  box->end = at + static_cast<std::size_t>(size);
  std::memcpy(box->type, data + at + 4, 4);
  return true;
}

}  // namespace codec
