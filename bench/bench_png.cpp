// PNG writing and the folder search's PNG check over the desktop's nature photographs (when
// installed), as 8-bit RGB:
//   BM_PngEncode/T       EncodePng's writer with its image data in bands for T threads (0: as
//                        EncodePng decides, the process's cores shared out)
//   BM_LibpngEncode      libpng's own writer at the same level and filters, row by row: what
//                        the encoder did before it filtered and deflated the rows itself
//   BM_PngCheck          ProbePng: the image data inflated and checked, rows not unfiltered
//   BM_LibpngRowCheck    every row read through libpng into one buffer (the check before)
//   BM_PngDecode         DecodePng, the whole picture
// Counters: "bytes" the output of one pass over the set; "MB/s" raw pixel bytes per second.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/format_codecs.h"

namespace {

using Pictures = std::vector<std::unique_ptr<codec::Bitmap>>;
using Bytes = std::vector<std::uint8_t>;

// Compares the codec's PNG writer, check and decoder with plain libpng loops over one shared set
// of pictures. Photos decodes the set once and Files encodes it once into memory; both are built
// on first use and kept for the whole process. The benchmarks call them in the guard before their
// timed loop, so that loading stays out of the measured time. Each iteration is one pass over the
// whole set, and Finish turns the passes into a rate.
const Pictures& Photos() {
  static const Pictures photos = [] {
    Pictures out;
    std::error_code error;
    // With the error_code overload a missing folder gives an empty loop instead of an exception;
    // the set is then empty and the benchmarks skip themselves.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/backgrounds/mate/nature", error)) {
      if (entry.path().extension() != ".jpg") continue;
      std::unique_ptr<codec::Bitmap> b;
      if (codec::CreateBitmapFromFile(entry.path().c_str(), &b) == codec::Status::Ok) out.push_back(std::move(b));
    }
    return out;
  }();
  return photos;
}

// Counts three bytes per pixel whatever the bitmap's own format: 2560 x 1600 gives 12,288,000.
// Starting from 3.0 keeps the product in double, out of reach of int overflow.
double RawBytes(const Pictures& pictures) {
  double raw = 0;
  for (const auto& p : pictures) raw += 3.0 * p->Width() * p->Height();
  return raw;
}

Bytes EncodeToMemory(const codec::Bitmap& bitmap, int threads) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  const codec::Status status = codec::EncodePngWithLevel(bitmap, 3, file, threads);
  // open_memstream settles buffer and size only on a flush or close, so the close must come before
  // the copy below. The buffer then belongs to the caller, hence the free. A failed encode returns
  // an empty vector.
  std::fclose(file);
  Bytes out;
  if (status == codec::Status::Ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

const std::vector<Bytes>& Files() {
  static const std::vector<Bytes> files = [] {
    std::vector<Bytes> out;
    for (const auto& p : Photos()) out.push_back(EncodeToMemory(*p, 1));
    return out;
  }();
  return files;
}

void Finish(benchmark::State& state, double bytes) {
  state.counters["bytes"] = bytes;
  // The value is the raw size of one pass; the flag makes the library multiply it by the
  // iterations and divide by the time. A 300 MB set at 0.5 s a pass shows 600. Encoders and
  // readers share this measure, so their rates compare directly.
  state.counters["MB/s"] = benchmark::Counter(RawBytes(Photos()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PngEncode(benchmark::State& state) {
  if (Photos().empty()) return state.SkipWithError("no photographs");
  double bytes = 0;
  for (auto _ : state) {
    // Restarted on every pass, so the counter holds the output of one pass and not the sum over
    // all iterations.
    bytes = 0;
    for (const auto& p : Photos()) bytes += static_cast<double>(EncodeToMemory(*p, static_cast<int>(state.range(0))).size());
  }
  Finish(state, bytes);
}

void BM_LibpngEncode(benchmark::State& state) {
  if (Photos().empty()) return state.SkipWithError("no photographs");
  double bytes = 0;
  std::vector<std::uint8_t> row;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& p : Photos()) {
      char* buffer = nullptr;
      std::size_t size = 0;
      std::FILE* file = open_memstream(&buffer, &size);
      png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop info = png_create_info_struct(png);
      // libpng's default error handler jumps back here, so each picture's new png struct needs its
      // own setjmp before the first call that can fail. The jump skips destructors: create no C++
      // object that owns something between here and the destroy call.
      if (setjmp(png_jmpbuf(png))) {
        state.SkipWithError("libpng failed");
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::free(buffer);
        return;
      }
      png_init_io(png, file);
      png_set_compression_level(png, 3);
      png_set_IHDR(png, info, static_cast<png_uint_32>(p->Width()), static_cast<png_uint_32>(p->Height()), 8,
                   PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      // The bitmap's rows hold blue first while the file stores RGB, so libpng swaps the bytes as
      // it writes.
      png_set_bgr(png);
      for (int y = 0; y < p->Height(); ++y) png_write_row(png, p->Row(y));
      png_write_end(png, info);
      png_destroy_write_struct(&png, &info);
      std::fclose(file);
      bytes += static_cast<double>(size);
      std::free(buffer);
    }
  }
  Finish(state, bytes);
}

void BM_PngCheck(benchmark::State& state) {
  if (Photos().empty() || Files().empty()) return state.SkipWithError("no photographs");
  for (auto _ : state) {
    for (const Bytes& f : Files()) {
      if (codec::ProbePng(f.data(), f.size()) != codec::Status::Ok) state.SkipWithError("check failed");
    }
  }
  // A check has no output, so "bytes" is 0; the rate still counts raw pixels, not the compressed
  // bytes read.
  Finish(state, 0);
}

// A read position in one encoded file, made anew for each file. pos never passes the file's size,
// so the subtraction in the read callback cannot wrap.
struct Reader {
  const Bytes* file;
  std::size_t pos;
};

void BM_LibpngRowCheck(benchmark::State& state) {
  if (Photos().empty() || Files().empty()) return state.SkipWithError("no photographs");
  std::vector<std::uint8_t> row;
  for (auto _ : state) {
    for (const Bytes& f : Files()) {
      Reader reader{&f, 0};
      png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop info = png_create_info_struct(png);
      if (setjmp(png_jmpbuf(png))) {
        state.SkipWithError("libpng failed");
        png_destroy_read_struct(&png, &info, nullptr);
        return;
      }
      png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, std::size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        // With 4 bytes left and 8 asked for, 8 > 4 ends the read: png_error does not return but
        // jumps to the setjmp above, so the copy is not reached.
        if (n > r->file->size() - r->pos) png_error(p, "eof");
        std::memcpy(data, r->file->data() + r->pos, n);
        r->pos += n;
      });
      png_read_info(png, info);
      png_set_bgr(png);
      const int passes = png_set_interlace_handling(png);
      // Must follow the transformation calls and precede png_get_rowbytes, which then reports the
      // row size as delivered.
      png_read_update_info(png, info);
      row.resize(png_get_rowbytes(png, info));
      const png_uint_32 height = png_get_image_height(png, info);
      for (int pass = 0; pass < passes; ++pass) {
        // Each row overwrites the last, since the pixels are thrown away. A file without
        // interlacing takes one pass, an interlaced one seven.
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
      }
      png_read_end(png, info);
      png_destroy_read_struct(&png, &info, nullptr);
    }
  }
  Finish(state, 0);
}

void BM_PngDecode(benchmark::State& state) {
  if (Photos().empty() || Files().empty()) return state.SkipWithError("no photographs");
  for (auto _ : state) {
    for (const Bytes& f : Files()) {
      // The bitmap is released at the end of each turn, so the time includes allocating and
      // freeing the pixels.
      std::unique_ptr<codec::Bitmap> b;
      if (codec::DecodePng(f.data(), f.size(), &b) != codec::Status::Ok) state.SkipWithError("decode failed");
    }
  }
  Finish(state, 0);
}

// Real time, because the library by default counts only the calling thread's CPU time and would
// miss work done on other threads.
BENCHMARK(BM_PngEncode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngRowCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
