#include "platform/codec/png_image_data_check.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace codec {

namespace {

constexpr std::uint32_t kReadPiece = 8192;   // libpng's IDAT read size
constexpr std::size_t kCheckBuffer = 1024;   // libpng's output buffer for the end-of-data check
constexpr int kFilterTypes = 5;              // None, Sub, Up, Average, Paeth

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Owner of the inflate stream.
struct Inflater {
  z_stream stream{};
  bool open = false;
  ~Inflater() {
    if (open) inflateEnd(&stream);
  }
};

// The reader's state between the zlib calls: where it is in the file, what is left of the
// current IDAT chunk, that chunk's running CRC and the piece of it zlib is reading.
class IdatReader {
 public:
  IdatReader(const std::uint8_t* data, std::size_t size, std::size_t at)
      : data_(data), size_(size), at_(at), left_(Be32(data + at - 8)),
        crc_(crc32(0, data + at - 4, 4)) {}

  z_stream& Stream() { return inflater_.stream; }

  // inflateInit2 with the window the stream's header names, as libpng claims its stream.
  bool Open() {
    if (inflateInit2(&inflater_.stream, 0) != Z_OK) return false;
    inflater_.open = true;
    return true;
  }

  // Gives zlib its next piece once it has used the last, crossing into the next IDAT chunk when
  // this one is used up. False where libpng fails: a damaged CRC, a cut or bad chunk header, a
  // chunk other than IDAT.
  bool Refill() {
    z_stream& z = inflater_.stream;
    if (z.avail_in > 0) return true;
    while (left_ == 0) {
      if (!FinishChunk()) return false;
      if (size_ - at_ < 8) return false;
      const std::uint32_t length = Be32(data_ + at_);
      if (length > 0x7FFFFFFFu) return false;
      const std::uint8_t* type = data_ + at_ + 4;
      for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = type[i];
        if (c < 65 || c > 122 || (c > 90 && c < 97)) return false;
      }
      crc_ = crc32(0, type, 4);
      at_ += 8;
      left_ = length;
      if (type[0] != 'I' || type[1] != 'D' || type[2] != 'A' || type[3] != 'T') return false;
    }
    const std::uint32_t take = std::min(kReadPiece, left_);
    if (size_ - at_ < take) return false;
    crc_ = crc32(crc_, data_ + at_, take);
    z.next_in = const_cast<Bytef*>(data_ + at_);
    z.avail_in = take;
    at_ += take;
    left_ -= take;
    return true;
  }

  // inflate, with libpng's own check of the window size on the stream's first byte.
  int Inflate() {
    z_stream& z = inflater_.stream;
    if (first_ && z.avail_in > 0) {
      if ((*z.next_in >> 4) > 7) return Z_DATA_ERROR;
      first_ = false;
    }
    return inflate(&z, Z_NO_FLUSH);
  }

  // Reads the rest of the current chunk and its CRC: false when cut or damaged.
  bool FinishChunk() {
    if (size_ - at_ < left_) return false;
    crc_ = crc32(crc_, data_ + at_, left_);
    at_ += left_;
    left_ = 0;
    if (size_ - at_ < 4) return false;
    const bool good = Be32(data_ + at_) == static_cast<std::uint32_t>(crc_);
    at_ += 4;
    return good;
  }

  // Whether input is left in the piece or the chunk after the stream's end.
  bool InputLeft() const { return inflater_.stream.avail_in > 0 || left_ > 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_;
  std::uint32_t left_;
  uLong crc_;
  bool first_ = true;
  Inflater inflater_;
};

// Inflates one row of `bytes` (its filter type first) into `row`. False where libpng's row
// read fails; `ended` set when the stream ended on it.
bool ReadRow(IdatReader& reader, std::uint8_t* row, std::size_t bytes, bool* ended) {
  z_stream& z = reader.Stream();
  z.next_out = row;
  std::size_t wanted = bytes;
  do {
    if (!reader.Refill()) return false;
    z.avail_out = static_cast<uInt>(wanted);
    const int result = reader.Inflate();
    wanted = z.avail_out;
    z.avail_out = 0;
    if (result == Z_STREAM_END) {
      *ended = true;
      break;
    }
    if (result != Z_OK) return false;
  } while (wanted > 0);
  if (wanted > 0) return false;  // the stream ended before the picture
  return row[0] < kFilterTypes;
}

// After the last row: what libpng reads of the stream to see it end. Its complaints there are
// warnings, but running out of image data chunks is not.
bool ReadToEnd(IdatReader& reader) {
  z_stream& z = reader.Stream();
  std::uint8_t sink[kCheckBuffer];
  std::size_t extra = 0;
  do {
    if (!reader.Refill()) return false;
    z.next_out = sink;
    z.avail_out = sizeof sink;
    const int result = reader.Inflate();
    extra += sizeof sink - z.avail_out;
    z.avail_out = 0;
    if (result != Z_OK) break;  // its end, or damage after the picture
  } while (extra > 0);
  return true;
}

// The bytes of one stored row `width` pixels wide, its filter type included.
std::size_t StoredRowBytes(std::uint32_t width, unsigned pixel_bits) {
  return (static_cast<std::size_t>(width) * pixel_bits + 7) / 8 + 1;
}

}  // namespace

bool PngImageDataReadsWhole(const std::uint8_t* data, std::size_t size, std::size_t at, const PngRowsLayout& layout) {
  if (at < 8 || at > size) return false;
  IdatReader reader(data, size, at);
  if (!reader.Open()) throw std::bad_alloc();
  // Adam7's passes: first column and row, and the steps between; one pass without it.
  struct Pass {
    std::uint32_t x0, dx, y0, dy;
  };
  static constexpr Pass kAdam7[] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                    {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
  static constexpr Pass kWhole[] = {{0, 1, 0, 1}};
  const Pass* passes = layout.interlaced ? kAdam7 : kWhole;
  const int count = layout.interlaced ? 7 : 1;
  std::vector<std::uint8_t> row(StoredRowBytes(layout.width, layout.pixel_bits));
  bool ended = false;
  for (int p = 0; p < count; ++p) {
    const Pass& pass = passes[p];
    if (layout.width <= pass.x0 || layout.height <= pass.y0) continue;
    const std::uint32_t width = (layout.width - pass.x0 + pass.dx - 1) / pass.dx;
    const std::uint32_t rows = (layout.height - pass.y0 + pass.dy - 1) / pass.dy;
    const std::size_t bytes = StoredRowBytes(width, layout.pixel_bits);
    for (std::uint32_t y = 0; y < rows; ++y) {
      if (ended) return false;  // a row after the stream's end: libpng finds no data for it
      if (!ReadRow(reader, row.data(), bytes, &ended)) return false;
    }
  }
  if (!ended && !ReadToEnd(reader)) return false;
  return reader.FinishChunk();
}

}  // namespace codec
