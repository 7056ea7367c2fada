#include "platform/codec/png_image_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include <zlib.h>

#include "platform/codec/png_row_filter.h"

namespace codec {

namespace {

constexpr std::size_t kChunkBytes = 8192;          // libpng's IDAT size
constexpr std::size_t kDictionaryBytes = 32768;    // deflate's window
constexpr std::uint64_t kMinBandBytes = 2u << 20;  // a band's filtered bytes at the least
constexpr std::uint64_t kMaxBandBytes = 4u << 20;  // and at the most, on several threads
constexpr int kMemoryLevel = 8;                    // libpng's, zlib's default

constexpr std::uint64_t kMinSampledBytes = 1u << 20;  // pictures smaller keep libpng's strategy
constexpr int kSampleStrips = 4;                      // strips of rows tried for the strategy
constexpr std::size_t kStripBytes = 64u << 10;        // filtered bytes of one strip

std::uint64_t FilteredBytes(const PngImageDataShape& shape) {
  return static_cast<std::uint64_t>(shape.height) * (shape.row_bytes + 1);
}

// The bytes `data` deflates to at `level` with `strategy`.
std::size_t DeflatedSize(const std::vector<std::uint8_t>& data, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, kMemoryLevel, strategy) != Z_OK) throw std::bad_alloc();
  std::uint8_t sink[16384];
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = sink;
    z.avail_out = sizeof sink;
    result = deflate(&z, Z_FINISH);
  }
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

// The deflate strategy of the picture's stream. libpng's for filtered rows, Z_FILTERED (matches
// of at least five bytes), and unfiltered ones, the default; but for a picture of 1 MiB and more
// Z_RLE (runs of the byte before only) when it codes a sample of the picture, four strips of
// rows spread over it, no larger: on photographs it writes some 13 % less in under half the
// time (bench_png_deflate), while on text and flat drawings, where rows repeat further back, it
// writes up to 60 % more (bench/README.md).
int ChooseStrategy(const PngImageDataShape& shape, const PngRowPacker& pack) {
  if (!shape.adaptive) return Z_DEFAULT_STRATEGY;
  if (FilteredBytes(shape) < kMinSampledBytes) return Z_FILTERED;
  PngRowFilter filter(shape.row_bytes, shape.pixel_bytes, true);
  const int rows = static_cast<int>(std::clamp<std::size_t>(kStripBytes / filter.FilteredBytes(), 1, shape.height));
  std::vector<std::uint8_t> sample;
  std::vector<std::uint8_t> current(shape.row_bytes), above(shape.row_bytes);
  std::vector<std::uint32_t> scratch;
  for (int strip = 0; strip < kSampleStrips; ++strip) {
    const int first = static_cast<int>(static_cast<std::int64_t>(shape.height - rows) * strip / (kSampleStrips - 1));
    bool has_above = first > 0;
    if (has_above) pack(first - 1, above.data(), &scratch);
    for (int y = first; y < first + rows; ++y) {
      pack(y, current.data(), &scratch);
      const std::uint8_t* filtered = filter.Filter(current.data(), has_above ? above.data() : nullptr);
      sample.insert(sample.end(), filtered, filtered + filter.FilteredBytes());
      std::swap(current, above);
      has_above = true;
    }
  }
  return DeflatedSize(sample, shape.level, Z_RLE) <= DeflatedSize(sample, shape.level, Z_FILTERED) ? Z_RLE : Z_FILTERED;
}

// libpng's window for the picture: 32 KiB, narrowed for a picture of at most 16 KiB to the
// smallest that still holds it.
int WindowBits(const PngImageDataShape& shape) {
  int bits = 15;
  const std::uint64_t size = shape.row_bytes < 32768 && shape.height < 32768 ? FilteredBytes(shape) : ~0ull;
  if (size <= 16384) {
    std::uint64_t half = 1u << (bits - 1);
    while (size + 262 <= half) {
      half >>= 1;
      --bits;
    }
  }
  return bits;
}

// libpng's rewrite of the stream's first byte for a picture of at most 16 KiB of filtered rows:
// the window it names narrowed to the smallest power of two that still holds the picture, the
// check bits of the second byte made again.
void NarrowWindowField(std::uint64_t filtered_bytes, std::uint8_t* header) {
  if (filtered_bytes > 16384) return;
  unsigned cmf = header[0];
  if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) return;
  unsigned info = cmf >> 4;
  unsigned half = 1u << (info + 7);
  if (filtered_bytes > half) return;
  do {
    half >>= 1;
    --info;
  } while (info > 0 && filtered_bytes <= half);
  cmf = (cmf & 0x0f) | info << 4;
  header[0] = static_cast<std::uint8_t>(cmf);
  unsigned flags = header[1] & 0xe0u;
  flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
  header[1] = static_cast<std::uint8_t>(flags);
}

// Gathers the deflated bytes into IDAT chunks of kChunkBytes and writes each when full.
class ChunkWriter {
 public:
  // `filtered_bytes`: the stream's uncompressed size, for the first chunk's header rewrite.
  ChunkWriter(std::FILE* file, std::uint64_t filtered_bytes) : file_(file), filtered_bytes_(filtered_bytes) {}

  void Put(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const std::size_t take = std::min(size, kChunkBytes - used_);
      std::memcpy(buffer_ + used_, data, take);
      used_ += take;
      data += take;
      size -= take;
      if (used_ == kChunkBytes) Flush();
    }
  }

  // Writes what is gathered; false once any write has failed.
  bool Flush() {
    if (first_ && used_ >= 2) NarrowWindowField(filtered_bytes_, buffer_);
    first_ = false;
    if (used_ > 0 && ok_) {
      std::uint8_t head[8] = {static_cast<std::uint8_t>(used_ >> 24), static_cast<std::uint8_t>(used_ >> 16),
                              static_cast<std::uint8_t>(used_ >> 8), static_cast<std::uint8_t>(used_),
                              'I', 'D', 'A', 'T'};
      const uLong crc = crc32(crc32(0, head + 4, 4), buffer_, static_cast<uInt>(used_));
      const std::uint8_t tail[4] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                    static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
      ok_ = std::fwrite(head, 1, 8, file_) == 8 && std::fwrite(buffer_, 1, used_, file_) == used_ &&
            std::fwrite(tail, 1, 4, file_) == 4;
    }
    used_ = 0;
    return ok_;
  }

 private:
  std::FILE* file_;
  std::uint64_t filtered_bytes_;
  bool first_ = true;
  std::uint8_t buffer_[kChunkBytes];
  std::size_t used_ = 0;
  bool ok_ = true;
};

// Owner of a deflate stream.
struct Deflater {
  z_stream stream{};
  bool open = false;
  ~Deflater() {
    if (open) deflateEnd(&stream);
  }
};

// A band of rows [first, end). A picture in one band is written as a whole zlib stream straight
// to the chunk writer; otherwise each band's raw deflate goes to `out`, its Adler-32 to `adler`.
struct Band {
  int first = 0;
  int end = 0;
  std::vector<std::uint8_t> out;
  uLong adler = 1;
  Status status = Status::GenericError;
};

class BandCoder {
 public:
  BandCoder(const PngImageDataShape& shape, int strategy, const PngRowPacker& pack)
      : shape_(shape), strategy_(strategy), pack_(pack), filter_(shape.row_bytes, shape.pixel_bytes, shape.adaptive),
        rows_{std::vector<std::uint8_t>(shape.row_bytes), std::vector<std::uint8_t>(shape.row_bytes)} {}

  // Deflates `band`; `whole`: the band is the picture, written as one zlib stream to `sink`;
  // `last`: the band ends the stream.
  void Run(Band* band, bool whole, bool last, ChunkWriter* sink) {
    Deflater deflater;
    z_stream& z = deflater.stream;
    const int bits = whole ? WindowBits(shape_) : -15;
    if (deflateInit2(&z, shape_.level, Z_DEFLATED, bits, kMemoryLevel, strategy_) != Z_OK) {
      band->status = Status::OutOfMemory;
      return;
    }
    deflater.open = true;
    sink_ = whole ? sink : nullptr;
    out_ = &band->out;
    if (!whole) out_->reserve(static_cast<std::size_t>(band->end - band->first) * shape_.row_bytes / 2 + 4096);
    // The row above the band, unfiltered; and for a band after the first the dictionary.
    const std::uint8_t* previous = nullptr;
    if (band->first > 0) {
      previous = SetDictionary(band->first, &z);
      if (previous == nullptr) {
        band->status = Status::OutOfMemory;
        return;
      }
    }
    for (int y = band->first; y < band->end; ++y) {
      std::vector<std::uint8_t>& row = rows_[y % 2];
      pack_(y, row.data(), &scratch_);
      const std::uint8_t* filtered = filter_.Filter(row.data(), previous);
      if (!whole) band->adler = adler32(band->adler, filtered, static_cast<uInt>(filter_.FilteredBytes()));
      if (!Feed(&z, filtered, filter_.FilteredBytes(), Z_NO_FLUSH)) return;
      previous = row.data();
    }
    if (!Feed(&z, nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH)) return;
    band->status = Status::Ok;
  }

 private:
  // Gives `z` the last kDictionaryBytes of the filtered rows before `first`, as the band before
  // fed them; returns the unfiltered row `first - 1` (null when out of memory).
  const std::uint8_t* SetDictionary(int first, z_stream* z) {
    int from = first;
    std::size_t bytes = 0;
    while (from > 0 && bytes < kDictionaryBytes) {
      --from;
      bytes += filter_.FilteredBytes();
    }
    std::vector<std::uint8_t> filtered;
    filtered.reserve(bytes);
    const std::uint8_t* previous = nullptr;
    if (from > 0) {
      pack_(from - 1, rows_[(from - 1) % 2].data(), &scratch_);
      previous = rows_[(from - 1) % 2].data();
    }
    for (int y = from; y < first; ++y) {
      std::vector<std::uint8_t>& row = rows_[y % 2];
      pack_(y, row.data(), &scratch_);
      const std::uint8_t* f = filter_.Filter(row.data(), previous);
      filtered.insert(filtered.end(), f, f + filter_.FilteredBytes());
      previous = row.data();
    }
    const std::size_t keep = std::min(kDictionaryBytes, filtered.size());
    if (deflateSetDictionary(z, filtered.data() + filtered.size() - keep, static_cast<uInt>(keep)) != Z_OK) {
      return nullptr;
    }
    return previous;
  }

  // Deflates `size` bytes with `flush`, through the staging buffer to the sink or the band's
  // buffer.
  bool Feed(z_stream* z, const std::uint8_t* data, std::size_t size, int flush) {
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(size);
    for (;;) {
      z->next_out = staging_;
      z->avail_out = sizeof staging_;
      const int result = deflate(z, flush);
      const std::size_t made = sizeof staging_ - z->avail_out;
      if (sink_ != nullptr) {
        sink_->Put(staging_, made);
      } else {
        out_->insert(out_->end(), staging_, staging_ + made);
      }
      if (result == Z_STREAM_ERROR) return false;
      if (flush == Z_FINISH ? result == Z_STREAM_END : z->avail_in == 0 && z->avail_out != 0) return true;
    }
  }

  const PngImageDataShape& shape_;
  int strategy_;
  const PngRowPacker& pack_;
  PngRowFilter filter_;
  std::vector<std::uint8_t> rows_[2];
  std::vector<std::uint32_t> scratch_;
  ChunkWriter* sink_ = nullptr;
  std::vector<std::uint8_t>* out_ = nullptr;
  std::uint8_t staging_[16384];
};

void CodeBand(const PngImageDataShape& shape, int strategy, const PngRowPacker& pack, Band* band, bool whole,
              bool last, ChunkWriter* sink) {
  try {
    auto coder = std::make_unique<BandCoder>(shape, strategy, pack);
    coder->Run(band, whole, last, sink);
  } catch (const std::bad_alloc&) {
    band->status = Status::OutOfMemory;
  }
}

// zlib's two header bytes for a 32 KiB window at `level` and `strategy`.
void PutStreamHeader(int level, int strategy, ChunkWriter* sink) {
  unsigned header = (Z_DEFLATED + ((15 - 8) << 4)) << 8;
  const unsigned level_flags = strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  header |= level_flags << 6;
  header += 31 - header % 31;
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
  sink->Put(bytes, 2);
}

}  // namespace

int PngBandCount(const PngImageDataShape& shape, int threads) {
  const std::uint64_t bytes = FilteredBytes(shape);
  const std::uint64_t by_size = bytes / kMinBandBytes;
  if (threads <= 1 || by_size <= 1) return 1;
  const std::uint64_t rows = static_cast<std::uint64_t>(shape.height);
  const std::uint64_t wanted = std::max<std::uint64_t>(std::min<std::uint64_t>(threads, by_size),
                                                       (bytes + kMaxBandBytes - 1) / kMaxBandBytes);
  return static_cast<int>(std::min(wanted, rows));
}

Status WritePngImageData(const PngImageDataShape& shape, int threads, const PngRowPacker& pack, std::FILE* file) {
  if (shape.height <= 0 || shape.row_bytes == 0) return Status::InvalidParameter;
  const int count = PngBandCount(shape, threads);
  std::unique_ptr<ChunkWriter> sink;
  int strategy = Z_FILTERED;
  try {
    sink = std::make_unique<ChunkWriter>(file, FilteredBytes(shape));
    strategy = ChooseStrategy(shape, pack);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  if (count == 1) {
    Band band;
    band.end = shape.height;
    CodeBand(shape, strategy, pack, &band, true, true, sink.get());
    if (band.status != Status::Ok) return band.status;
    return sink->Flush() ? Status::Ok : Status::Win32Error;
  }

  // Rounds of as many bands as threads: the first of a round on this thread, the others on
  // threads of their own (one the system refuses is coded here after the rest), all joined and
  // written before the next round, so that at most one round's output is held.
  PutStreamHeader(shape.level, strategy, sink.get());
  uLong adler = 1;
  const int per_round = std::min(count, std::max(1, threads));
  for (int round = 0; round < count; round += per_round) {
    const int end = std::min(count, round + per_round);
    std::vector<Band> bands;
    try {
      bands.resize(static_cast<std::size_t>(end - round));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    for (int b = round; b < end; ++b) {
      Band& band = bands[static_cast<std::size_t>(b - round)];
      band.first = static_cast<int>(static_cast<std::int64_t>(shape.height) * b / count);
      band.end = static_cast<int>(static_cast<std::int64_t>(shape.height) * (b + 1) / count);
    }
    {
      std::vector<std::jthread> workers;
      std::vector<bool> started(bands.size(), false);
      for (std::size_t i = 1; i < bands.size(); ++i) {
        try {
          workers.emplace_back(CodeBand, std::cref(shape), strategy, std::cref(pack), &bands[i], false,
                               round + static_cast<int>(i) + 1 == count, nullptr);
          started[i] = true;
        } catch (...) {
          break;
        }
      }
      CodeBand(shape, strategy, pack, &bands[0], false, round + 1 == count, nullptr);
      for (std::size_t i = 1; i < bands.size(); ++i) {
        if (!started[i]) CodeBand(shape, strategy, pack, &bands[i], false, round + static_cast<int>(i) + 1 == count, nullptr);
      }
    }  // the workers are joined here
    for (const Band& band : bands) {
      if (band.status != Status::Ok) return band.status;
      sink->Put(band.out.data(), band.out.size());
      const std::uint64_t bytes = static_cast<std::uint64_t>(band.end - band.first) * (shape.row_bytes + 1);
      adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(bytes));
    }
  }
  const std::uint8_t trailer[4] = {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                                   static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  sink->Put(trailer, 4);
  return sink->Flush() ? Status::Ok : Status::Win32Error;
}

}  // namespace codec
