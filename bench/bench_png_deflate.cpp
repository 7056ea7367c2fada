// The choices behind the PNG writer's image data, over the desktop's nature photographs (when
// installed) as 8-bit RGB rows, on one thread:
//   BM_PngFilter/F       rows filtered by F (0 none, 2 Up, 4 Paeth for every row, 5 libpng's
//                        adaptive choice, which the writer makes), then zlib level 3 with
//                        libpng's strategy: time of both and the bytes
//   BM_ZlibStrategy/S    the adaptively filtered rows through zlib level 3 with strategy S
//                        (1 Z_FILTERED, libpng's and the writer's; 0 Z_DEFAULT_STRATEGY; 3 Z_RLE)
//   BM_Libdeflate/L      the same rows through libdeflate at level L, one whole buffer each
//                        (what a libdeflate writer would need: no stream to cut in bands)
// Counters: "bytes" the compressed output of one pass; "MB/s" filtered bytes per second.
#include <benchmark/benchmark.h>

#include <libdeflate.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/png_row_filter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each photograph's rows as the PNG stores them: RGB, no filter yet.
const std::vector<std::vector<Bytes>>& PhotoRows() {
  static const std::vector<std::vector<Bytes>> photos = [] {
    std::vector<std::vector<Bytes>> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/backgrounds/mate/nature", error)) {
      if (entry.path().extension() != ".jpg") continue;
      std::unique_ptr<codec::Bitmap> b;
      if (codec::CreateBitmapFromFile(entry.path().c_str(), &b) != codec::Status::Ok) continue;
      if (b->Format() != codec::kPixelFormat24bppRGB) continue;
      std::vector<Bytes> rows;
      for (int y = 0; y < b->Height(); ++y) {
        const std::uint8_t* in = b->Row(y);
        Bytes row(static_cast<std::size_t>(b->Width()) * 3);
        for (std::size_t x = 0; x < row.size(); x += 3) {
          row[x] = in[x + 2];
          row[x + 1] = in[x + 1];
          row[x + 2] = in[x];
        }
        rows.push_back(std::move(row));
      }
      out.push_back(std::move(rows));
    }
    return out;
  }();
  return photos;
}

// One row filtered by a fixed filter type (0 none, 2 Up, 4 Paeth), the type byte first.
void FixedFilter(int type, const Bytes& row, const Bytes* up, Bytes* out) {
  out->resize(row.size() + 1);
  (*out)[0] = static_cast<std::uint8_t>(type);
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= 3 ? row[i - 3] : 0;
    const int b = up != nullptr ? (*up)[i] : 0;
    const int c = i >= 3 && up != nullptr ? (*up)[i - 3] : 0;
    int predicted = 0;
    if (type == 2) predicted = b;
    if (type == 4) {
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    (*out)[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
  }
}

// The photograph's rows filtered (type 5: adaptively, as the writer does), concatenated.
Bytes Filtered(const std::vector<Bytes>& rows, int type) {
  Bytes out;
  codec::PngRowFilter adaptive(rows[0].size(), 3, true);
  Bytes one;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const Bytes* up = y > 0 ? &rows[y - 1] : nullptr;
    if (type == 5) {
      const std::uint8_t* f = adaptive.Filter(rows[y].data(), up != nullptr ? up->data() : nullptr);
      out.insert(out.end(), f, f + adaptive.FilteredBytes());
    } else {
      FixedFilter(type, rows[y], up, &one);
      out.insert(out.end(), one.begin(), one.end());
    }
  }
  return out;
}

std::size_t ZlibSize(const Bytes& data, int strategy, Bytes* scratch) {
  z_stream z{};
  deflateInit2(&z, 3, Z_DEFLATED, 15, 8, strategy);
  scratch->resize(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = scratch->data();
  z.avail_out = static_cast<uInt>(scratch->size());
  deflate(&z, Z_FINISH);
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

const std::vector<Bytes>& AdaptiveSets() {
  static const std::vector<Bytes> sets = [] {
    std::vector<Bytes> out;
    for (const auto& rows : PhotoRows()) out.push_back(Filtered(rows, 5));
    return out;
  }();
  return sets;
}

void Finish(benchmark::State& state, double bytes, double raw) {
  state.counters["bytes"] = bytes;
  state.counters["MB/s"] = benchmark::Counter(raw / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PngFilter(benchmark::State& state) {
  if (PhotoRows().empty()) return state.SkipWithError("no photographs");
  const int type = static_cast<int>(state.range(0));
  double bytes = 0, raw = 0;
  Bytes scratch;
  for (auto _ : state) {
    bytes = raw = 0;
    for (const auto& rows : PhotoRows()) {
      const Bytes filtered = Filtered(rows, type);
      raw += static_cast<double>(filtered.size());
      bytes += static_cast<double>(ZlibSize(filtered, Z_FILTERED, &scratch));
    }
  }
  Finish(state, bytes, raw);
}

void BM_ZlibStrategy(benchmark::State& state) {
  if (AdaptiveSets().empty()) return state.SkipWithError("no photographs");
  double bytes = 0, raw = 0;
  Bytes scratch;
  for (auto _ : state) {
    bytes = raw = 0;
    for (const Bytes& data : AdaptiveSets()) {
      raw += static_cast<double>(data.size());
      bytes += static_cast<double>(ZlibSize(data, static_cast<int>(state.range(0)), &scratch));
    }
  }
  Finish(state, bytes, raw);
}

void BM_Libdeflate(benchmark::State& state) {
  if (AdaptiveSets().empty()) return state.SkipWithError("no photographs");
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(static_cast<int>(state.range(0)));
  double bytes = 0, raw = 0;
  Bytes scratch;
  for (auto _ : state) {
    bytes = raw = 0;
    for (const Bytes& data : AdaptiveSets()) {
      raw += static_cast<double>(data.size());
      scratch.resize(libdeflate_zlib_compress_bound(compressor, data.size()));
      bytes += static_cast<double>(
          libdeflate_zlib_compress(compressor, data.data(), data.size(), scratch.data(), scratch.size()));
    }
  }
  libdeflate_free_compressor(compressor);
  Finish(state, bytes, raw);
}

BENCHMARK(BM_PngFilter)->Arg(0)->Arg(2)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibStrategy)->Arg(Z_FILTERED)->Arg(Z_DEFAULT_STRATEGY)->Arg(Z_RLE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libdeflate)->Arg(1)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
