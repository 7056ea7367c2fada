// Bounds-checked little-endian reads from a byte range. Every read says whether it fitted; a read
// past the end leaves the output untouched. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // True when `count` bytes from `offset` lie inside the range (no overflow on huge offsets).
  bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }

  bool U8(std::size_t offset, std::uint8_t* out) const {
    if (!Has(offset, 1)) return false;
    *out = data_[offset];
    return true;
  }
  bool U16(std::size_t offset, std::uint16_t* out) const {
    if (!Has(offset, 2)) return false;
    *out = static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    return true;
  }
  bool U32(std::size_t offset, std::uint32_t* out) const {
    if (!Has(offset, 4)) return false;
    *out = static_cast<std::uint32_t>(data_[offset]) | (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 16) | (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
    return true;
  }
  bool I32(std::size_t offset, std::int32_t* out) const {
    std::uint32_t v = 0;
    if (!U32(offset, &v)) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace codec
